// kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT]
// Writes a generated location of N listings (default 1000, seed 1) into FOLDER;
// NAME is the database name in its header (default "generated<seed>"), TEXT
// its English display name (default "Generated <N>").

#include "testkit/LocationBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int usage() {
  std::fprintf(stderr, "usage: kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT]\n");
  return 2;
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
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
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
    builder.build(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-locgen: cannot write %s: %s\n", argv[1], e.what());
    return 1;
  }
  std::printf("wrote %llu listings to %s\n", count, argv[1]);
  return 0;
}
