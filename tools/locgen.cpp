// kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT]
//                 [--expires YYYY-MM-DD]
// Writes a generated location of N listings (default 1000, seed 1) into FOLDER;
// NAME is the database name in its header (default "generated<seed>"), TEXT
// its English display name (default "Generated <N>"). The location is
// released today and expires on the given day, a year from today unless told.

#include "testkit/LocationBuilder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT] "
               "[--expires YYYY-MM-DD]\n");
  return 2;
}

// Days from 1970-01-01 of a valid date written YYYY-MM-DD.
std::optional<int32_t> parseDay(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  char end = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &end) != 3) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  if (!date.ok()) return std::nullopt;
  return static_cast<int32_t>(std::chrono::sys_days{date}.time_since_epoch().count());
}

int32_t today() {
  const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int32_t>(now.time_since_epoch().count());
}

bool parseNumber(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  unsigned long long count = 1000, seed = 1;
  std::string name;
  std::string display;
  const int32_t released = today();
  int32_t expires = released + 365;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    if (option == "--expires") {
      const auto day = parseDay(argv[i + 1]);
      if (!day) return usage();
      expires = *day;
      continue;
    }
    if (option == "--name") {
      name = argv[i + 1];
      continue;
    }
    if (option == "--display") {
      display = argv[i + 1];
      continue;
    }
    unsigned long long* target = option == "--count" ? &count : option == "--seed" ? &seed : nullptr;
    if (!target || !parseNumber(argv[i + 1], *target)) return usage();
  }
  try {
    auto builder = kestrova::test::LocationBuilder::generated(count, static_cast<uint32_t>(seed));
    if (!name.empty()) builder.name(name);
    if (!display.empty()) builder.displayName(display);
    builder.validDays(std::min(released, expires), expires);
    builder.build(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-locgen: cannot write %s: %s\n", argv[1], e.what());
    return 1;
  }
  std::printf("wrote %llu listings to %s\n", count, argv[1]);
  return 0;
}
