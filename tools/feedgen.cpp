// kestrova-feedgen FOLDER --location NAME [--location NAME ...] [--seed S] [--now SECONDS]
// Writes a demo LumoPages feed into FOLDER for the locations given by their
// database names: a magazine section, two classifieds sections and a
// notifications section, dated around now (or SECONDS since 1970).
// kestrova-devserver --feed FOLDER serves it.

#include "testkit/LumoPagesFeedFolder.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

namespace {

int usage() {
  std::fprintf(stderr, "usage: kestrova-feedgen FOLDER --location NAME [--location NAME ...] [--seed S] [--now SECONDS]\n");
  return 2;
}

bool parseNumber(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::vector<std::string> locations;
  long long seed = 1;
  long long now = static_cast<long long>(std::time(nullptr));
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return usage();
    const std::string option = argv[i];
    if (option == "--location" && argv[i + 1][0] != '\0') {
      locations.emplace_back(argv[i + 1]);
    } else if (!((option == "--seed" && parseNumber(argv[i + 1], seed)) ||
                 (option == "--now" && parseNumber(argv[i + 1], now)))) {
      return usage();
    }
  }
  if (locations.empty()) return usage();
  try {
    kestrova::test::LumoPagesFeedFolder::write(argv[1], locations, now, static_cast<uint32_t>(seed));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-feedgen: cannot write %s: %s\n", argv[1], e.what());
    return 1;
  }
  std::printf("wrote a feed for %zu location(s) to %s\n", locations.size(), argv[1]);
  return 0;
}
