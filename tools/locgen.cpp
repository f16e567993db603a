// kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT] [--smart-replace] [--popups P]
//                 [--expires YYYY-MM-DD]
// Writes a generated location of N listings (default 1000, seed 1) into FOLDER;
// the seed also picks the location's own range of listing ids. NAME is the database name in its header (default "generated<seed>"), TEXT
// its English display name (default "Generated <N>"). The location is
// released today and expires on the given day, a year from today unless told.
// --smart-replace gives it a Smart Replace table of common spelling variants.
// With --popups, FOLDER is an installed location's folder
// (<data>/databases/NAME/data) and the location gets P pop-up adverts, as the
// ad server sends them: added to the ad client's stored smart-banner file of
// <data> (made with the location's own banners when missing), their pictures
// in its image folder.

#include "engine/DefaultSmartBannerFile.h"
#include "engine/ListingDB.h"
#include "testkit/LocationBuilder.h"
#include "testkit/PngWriter.h"
#include "testkit/SmartBannerFileBuilder.h"
#include "tools/ToolUsage.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

const kestrova::tools::ToolUsage kUsage(
    "kestrova-locgen",
    "usage: kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT] [--smart-replace]\n"
    "                       [--popups P] [--expires YYYY-MM-DD]\n"
    "Writes a generated location of N listings (default 1000, at most 666666, seed 1) into FOLDER;\n"
    "locations of different seeds share no listing id.\n");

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

// The stored smart-banner file there, or a new one with the location's own banners.
nlohmann::json storedOrNewDocument(const fs::path& file, const fs::path& location) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (document.is_object() && document["DATA"].is_object()) return document;
  kestrova::test::SmartBannerFileBuilder fresh;
  document = fresh.json();
  if (auto db = kestrova::ListingDB::open(location)) {
    const nlohmann::json banners = kestrova::DefaultSmartBannerFile::bannerDataForDatabase(*db);
    if (banners.is_array()) document["DATA"]["BANNERAD"] = banners;
  }
  return document;
}

// The adverts name the location by its database name, the name of its folder.
void writePopups(const fs::path& location, unsigned long long count) {
  fs::path folder = fs::absolute(location).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  const fs::path databases = folder.parent_path().parent_path();
  if (folder.filename() != "data" || databases.filename() != "databases") {
    throw std::runtime_error("--popups needs an installed location's folder (<data>/databases/NAME/data)");
  }
  const std::string name = folder.parent_path().filename().string();
  const fs::path data = databases.parent_path();
  const fs::path file = data / "SmartBannerJsonFiles" / "3000" / "banners";
  nlohmann::json document = storedOrNewDocument(file, folder);
  for (unsigned long long k = 1; k <= count; ++k) {
    const std::string picture = "popup-" + name + "-" + std::to_string(k) + ".png";
    kestrova::test::PngWriter::writeTo(data / "images" / picture, 320, 480);
    document["DATA"]["POPUP"].push_back(
        kestrova::test::SmartBannerFileBuilder::advert(static_cast<int>(9000 + k), "POPUP")
            .set("LINK", "https://www.example.com/offers/" + name + "/" + std::to_string(k))
            .categories({name})
            .image("R_0320_0480", picture)
            .json());
  }
  fs::create_directories(file.parent_path());
  std::ofstream(file) << document.dump(2);
}

// Digits only: no sign, no blanks, nothing after.
bool parseNumber(const std::string& text, unsigned long long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  using kestrova::tools::ToolUsage;
  std::string folder;
  unsigned long long count = 1000, seed = 1, popups = 0;
  std::string name;
  std::string display;
  const int32_t released = today();
  int32_t expires = released + 365;
  bool smartReplace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (ToolUsage::isHelp(option)) return kUsage.help();
    if (!ToolUsage::isOption(option)) {
      if (!folder.empty()) return kUsage.mistake("more than one FOLDER: " + option);
      folder = option;
      continue;
    }
    if (option == "--smart-replace") {
      smartReplace = true;
      continue;
    }
    unsigned long long* number = option == "--count"    ? &count
                                 : option == "--seed"   ? &seed
                                 : option == "--popups" ? &popups
                                                        : nullptr;
    if (!number && option != "--expires" && option != "--name" && option != "--display") {
      return kUsage.unknownOption(option);
    }
    if (i + 1 >= argc) return kUsage.missingValue(option);
    const std::string value = argv[++i];
    if (option == "--expires") {
      const auto day = parseDay(value);
      if (!day) return kUsage.badValue(option, value);
      expires = *day;
    } else if (option == "--name") {
      name = value;
    } else if (option == "--display") {
      display = value;
    } else if (!parseNumber(value, *number) ||
               (number == &count && count > kestrova::test::LocationBuilder::kMaxGeneratedListings)) {
      return kUsage.badValue(option, value);
    }
  }
  if (folder.empty()) return kUsage.mistake("no FOLDER given");
  try {
    auto builder = kestrova::test::LocationBuilder::generated(count, static_cast<uint32_t>(seed));
    if (!name.empty()) builder.name(name);
    if (!display.empty()) builder.displayName(display);
    builder.validDays(std::min(released, expires), expires);
    if (smartReplace) builder.commonSmartReplaceRules();
    builder.build(folder);
    if (popups > 0) writePopups(folder, popups);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-locgen: cannot write %s: %s\n", folder.c_str(), e.what());
    return 1;
  }
  std::printf("wrote %llu listings to %s\n", count, folder.c_str());
  return 0;
}
