// kestrova-feedgen FOLDER --location NAME [--location NAME ...] [--seed S] [--now SECONDS] [--message-id N]
// Writes a demo LumoPages feed into FOLDER for the locations given by their
// database names: a magazine section, two classifieds sections and a
// notifications section, dated around now (or SECONDS since 1970). With
// --message-id the html notice is a pushed message of that id, which the
// home screen's in-app strip shows. kestrova-devserver --feed FOLDER serves it.

#include "testkit/LumoPagesFeedFolder.h"
#include "tools/ToolUsage.h"

#include <charconv>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace {

const kestrova::tools::ToolUsage kUsage(
    "kestrova-feedgen",
    "usage: kestrova-feedgen FOLDER --location NAME [--location NAME ...] [--seed S] [--now SECONDS]\n"
    "                        [--message-id N]\n"
    "Writes a demo LumoPages feed for the locations of those database names into FOLDER.\n");

// Digits only: no sign, no blanks, nothing after.
bool parseNumber(const std::string& text, long long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && text[0] != '+';
}

}  // namespace

int main(int argc, char** argv) {
  using kestrova::tools::ToolUsage;
  std::string folder;
  std::vector<std::string> locations;
  long long seed = 1;
  long long now = static_cast<long long>(std::time(nullptr));
  long long messageId = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (ToolUsage::isHelp(option)) return kUsage.help();
    if (!ToolUsage::isOption(option)) {
      if (!folder.empty()) return kUsage.mistake("more than one FOLDER: " + option);
      folder = option;
      continue;
    }
    if (option != "--location" && option != "--seed" && option != "--now" && option != "--message-id") {
      return kUsage.unknownOption(option);
    }
    if (i + 1 >= argc) return kUsage.missingValue(option);
    const std::string value = argv[++i];
    if (option == "--location" && !value.empty()) {
      locations.push_back(value);
    } else if (!((option == "--seed" && parseNumber(value, seed)) || (option == "--now" && parseNumber(value, now)) ||
                 (option == "--message-id" && parseNumber(value, messageId) && messageId >= 1 &&
                  messageId <= std::numeric_limits<int32_t>::max()))) {
      return kUsage.badValue(option, value);
    }
  }
  if (folder.empty()) return kUsage.mistake("no FOLDER given");
  if (locations.empty()) return kUsage.mistake("no --location given");
  try {
    kestrova::test::LumoPagesFeedFolder::write(folder, locations, now, static_cast<uint32_t>(seed),
                                               static_cast<int32_t>(messageId));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-feedgen: cannot write %s: %s\n", folder.c_str(), e.what());
    return 1;
  }
  std::printf("wrote a feed for %zu location(s) to %s\n", locations.size(), folder.c_str());
  return 0;
}
