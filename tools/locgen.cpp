// kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT] [--smart-replace] [--popups P]
//                 [--expires YYYY-MM-DD]
// Writes a generated location of N listings (default 1000, seed 1) into FOLDER;
// NAME is the database name in its header (default "generated<seed>"), TEXT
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(stderr,
               "usage: kestrova-locgen FOLDER [--count N] [--seed S] [--name NAME] [--display TEXT] [--smart-replace] "
               "[--popups P] [--expires YYYY-MM-DD]\n");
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

bool parseNumber(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  unsigned long long count = 1000, seed = 1, popups = 0;
  std::string name;
  std::string display;
  const int32_t released = today();
  int32_t expires = released + 365;
  bool smartReplace = false;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--smart-replace") {
      smartReplace = true;
      --i;  // an option without a value
      continue;
    }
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
    unsigned long long* target = option == "--count"    ? &count
                                 : option == "--seed"   ? &seed
                                 : option == "--popups" ? &popups
                                                        : nullptr;
    if (!target || !parseNumber(argv[i + 1], *target)) return usage();
  }
  try {
    auto builder = kestrova::test::LocationBuilder::generated(count, static_cast<uint32_t>(seed));
    if (!name.empty()) builder.name(name);
    if (!display.empty()) builder.displayName(display);
    builder.validDays(std::min(released, expires), expires);
    if (smartReplace) builder.commonSmartReplaceRules();
    builder.build(argv[1]);
    if (popups > 0) writePopups(argv[1], popups);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-locgen: cannot write %s: %s\n", argv[1], e.what());
    return 1;
  }
  std::printf("wrote %llu listings to %s\n", count, argv[1]);
  return 0;
}
