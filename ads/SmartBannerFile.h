#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrova {

class AdClientBannerController;

// The smart-banner file: the JSON advert document of the ad server, or the
// registry's default copy while no usable live file exists. Chooses the file
// and loads the banner and pop-up controllers from it.
class SmartBannerFile {
 public:
  static constexpr int32_t kMinSupportedVersion = 3000;
  static constexpr int32_t kMaxSupportedVersion = 3000;

  enum class Outcome {
    Loaded,              // both controllers hold the file's adverts
    NoDocument,          // neither file could be read; the controllers keep what they hold
    UnsupportedVersion,  // the chosen file's version is out of range; nothing changed
  };

  // Reads `liveFile`, or the default copy when the live file is missing or is
  // not a JSON object (an empty `defaultCopy` means there is none), and loads
  // "BANNERAD" into `banners` and then "POPUP" into `popups`.
  static Outcome load(const std::filesystem::path& liveFile, const std::filesystem::path& defaultCopy,
                      AdClientBannerController& banners, AdClientBannerController& popups);

  // The document in `file` when it exists and parses as a JSON object.
  static std::optional<nlohmann::json> readDocument(const std::filesystem::path& file);
  // Whether load() would take its adverts from this document: a JSON object
  // whose "DATA" has a "VERSION" in the supported range.
  static bool isUsable(const nlohmann::json& document);
};

}  // namespace kestrova
