#include "ads/SmartBannerFile.h"

#include "ads/AdClientBannerController.h"
#include "ads/SmartBannerFields.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

namespace kestrova {
namespace {

int32_t version(const nlohmann::json& document) {
  return SmartBannerFields::integer(SmartBannerFields::member(document, "DATA"), "VERSION");
}

}  // namespace

std::optional<nlohmann::json> SmartBannerFile::readDocument(const std::filesystem::path& file) {
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::string bytes;
  if (!FileLocations::readFile(file, bytes)) return std::nullopt;
  nlohmann::json document = JsonText::parse(bytes);
  if (!document.is_object()) {
    Log::warning("Smart-banner file {} is not a JSON object", file.string());
    return std::nullopt;
  }
  return document;
}

bool SmartBannerFile::isUsable(const nlohmann::json& document) {
  const int32_t fileVersion = version(document);
  return document.is_object() && fileVersion >= kMinSupportedVersion && fileVersion <= kMaxSupportedVersion;
}

SmartBannerFile::Outcome SmartBannerFile::load(const std::filesystem::path& liveFile,
                                               const std::filesystem::path& defaultCopy,
                                               AdClientBannerController& banners, AdClientBannerController& popups) {
  std::optional<nlohmann::json> document = readDocument(liveFile);
  if (!document) document = readDocument(defaultCopy);
  if (!document) return Outcome::NoDocument;

  if (!isUsable(*document)) {
    Log::info("Ignoring smart-banner file of version {}", version(*document));
    return Outcome::UnsupportedVersion;
  }

  const nlohmann::json& data = SmartBannerFields::member(*document, "DATA");
  std::string baseURL = SmartBannerFields::text(data, "BASE_URL");
  std::string quillaryURL = SmartBannerFields::text(data, "QUILLARY_URL");
  banners.readJSONBannerData(SmartBannerFields::member(data, "BANNERAD"), baseURL, quillaryURL);
  popups.readJSONBannerData(SmartBannerFields::member(data, "POPUP"), baseURL, quillaryURL);
  return Outcome::Loaded;
}

}  // namespace kestrova
