#pragma once

#include "ads/AdClientBannerController.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {

// The smart-banner file: the JSON advert document of the ad server, or the
// registry's default copy while no usable live file exists. Chooses the file
// and loads the banner and pop-up controllers from it. Reading (read()) may
// run on the parse queue; loading the controllers (apply()) runs on the main
// thread.
class SmartBannerFile {
 public:
  static constexpr int32_t kMinSupportedVersion = 3000;
  static constexpr int32_t kMaxSupportedVersion = 3000;

  enum class Outcome {
    Loaded,              // both controllers hold the file's adverts
    NoDocument,          // neither file could be read; the controllers keep what they hold
    UnsupportedVersion,  // the chosen file's version is out of range; nothing changed
  };

  // What a file holds for the controllers: its adverts made, not yet loaded.
  struct Contents {
    Outcome outcome = Outcome::NoDocument;
    int32_t version = 0;
    AdClientBannerController::AdvertList banners;
    AdClientBannerController::AdvertList popups;
  };

  // Reads `liveFile`, or the default copy when the live file is missing or is
  // not a JSON object (an empty `defaultCopy` means there is none), and makes
  // the adverts of "BANNERAD" and of "POPUP". Touches no controller.
  static Contents read(const std::filesystem::path& liveFile, const std::filesystem::path& defaultCopy);
  // Whether the contents are the adverts of a usable file; a file of a
  // version out of range is logged.
  static bool isLoaded(const Contents& contents);
  // Loads the banners into `banners` and then the pop-ups into `popups`
  // when the file was loaded; otherwise the controllers keep what they hold.
  static Outcome apply(Contents contents, AdClientBannerController& banners, AdClientBannerController& popups);
  // read() and apply() in one.
  static Outcome load(const std::filesystem::path& liveFile, const std::filesystem::path& defaultCopy,
                      AdClientBannerController& banners, AdClientBannerController& popups);

  // The document in `file` when it exists and parses as a JSON object.
  static std::optional<nlohmann::json> readDocument(const std::filesystem::path& file);
  // Keeps the document just parsed from the bytes written to `file`, so the
  // next readDocument of that very file (or of the file it is renamed to)
  // takes it instead of parsing the same bytes again. One is kept.
  static void rememberParsed(const std::filesystem::path& file, nlohmann::json document);
  // Whether load() would take its adverts from this document: a JSON object
  // whose "DATA" has a "VERSION" in the supported range.
  static bool isUsable(const nlohmann::json& document);
};

}  // namespace kestrova
