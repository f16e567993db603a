/*
 * Chooses a smart-banner document, checks its version and fills the banner and pop-up controllers
 * from it in two steps: read builds Contents without touching a controller, and apply moves the
 * advert lists into them. readDocument is the only way to a document; it first takes one that
 * rememberParsed left for the same file stamp, so bytes just parsed are not parsed again. The
 * single remembered document lives in a function-static slot guarded by its own mutex.
 */
#include "ads/SmartBannerFile.h"

#include "ads/AdClientBannerController.h"
#include "ads/SmartBannerFields.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/FileStamp.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace kestrova {
namespace {

// The last document parsed from a file's bytes, by the stamp of that file.
struct ParsedDocument {
  std::mutex mutex;
  std::optional<FileStamp> stamp;
  nlohmann::json document;
};

ParsedDocument& lastParsed() {
  static ParsedDocument parsed;
  return parsed;
}

// The remembered document when it was parsed from this version of `file`; taken, not copied.
std::optional<nlohmann::json> takeParsed(const std::filesystem::path& file) {
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  ParsedDocument& parsed = lastParsed();
  std::lock_guard lock(parsed.mutex);
  // A file without a stamp never matches; a match clears the stamp, so the moved-out document is
  // taken once and a later read parses the file again.
  if (!stamp || parsed.stamp != stamp) return std::nullopt;
  parsed.stamp.reset();
  return std::move(parsed.document);
}

int32_t version(const nlohmann::json& document) {
  return SmartBannerFields::integer(SmartBannerFields::member(document, "DATA"), "VERSION");
}

}  // namespace

void SmartBannerFile::rememberParsed(const std::filesystem::path& file, nlohmann::json document) {
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  ParsedDocument& parsed = lastParsed();
  // The displaced document is moved here and destroyed only after the lock is released, keeping a
  // large destruction out of the locked section.
  nlohmann::json replaced;
  {
    std::lock_guard lock(parsed.mutex);
    parsed.stamp = stamp;
    replaced = std::exchange(parsed.document, std::move(document));
  }
}

std::optional<nlohmann::json> SmartBannerFile::readDocument(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code form makes a missing or unreadable path a plain false instead of an exception;
  // an empty path counts as no file.
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  if (std::optional<nlohmann::json> parsed = takeParsed(file)) return parsed;
  std::string bytes;
  if (!FileLocations::readFile(file, bytes)) return std::nullopt;
  nlohmann::json document = JsonText::parse(bytes);
  // Only a JSON object is accepted from the bytes; any other parse result is logged and treated as
  // no document.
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

SmartBannerFile::Contents SmartBannerFile::read(const std::filesystem::path& liveFile,
                                                const std::filesystem::path& defaultCopy) {
  Contents contents;
  std::optional<nlohmann::json> document = readDocument(liveFile);
  // The default copy is tried only when the live file gives no document; a live object of an
  // unsupported version is still the one chosen and reported.
  if (!document) document = readDocument(defaultCopy);
  if (!document) return contents;

  // The version is kept even for an unusable file so isLoaded can log it; a document without DATA
  // or VERSION reads 0, and a text "3000" reads 3000.
  contents.version = version(*document);
  if (!isUsable(*document)) {
    contents.outcome = Outcome::UnsupportedVersion;
    return contents;
  }
  const nlohmann::json& data = SmartBannerFields::member(*document, "DATA");
  const std::string baseURL = SmartBannerFields::text(data, "BASE_URL");
  const std::string quillaryURL = SmartBannerFields::text(data, "QUILLARY_URL");
  contents.banners =
      AdClientBannerController::createAdverts('b', SmartBannerFields::member(data, "BANNERAD"), baseURL, quillaryURL);
  contents.popups =
      AdClientBannerController::createAdverts('p', SmartBannerFields::member(data, "POPUP"), baseURL, quillaryURL);
  contents.outcome = Outcome::Loaded;
  return contents;
}

bool SmartBannerFile::isLoaded(const Contents& contents) {
  if (contents.outcome == Outcome::UnsupportedVersion) {
    Log::info("Ignoring smart-banner file of version {}", contents.version);
  }
  return contents.outcome == Outcome::Loaded;
}

SmartBannerFile::Outcome SmartBannerFile::apply(Contents contents, AdClientBannerController& banners,
                                                AdClientBannerController& popups) {
  // Not loaded: the lists go away with contents and the controllers are left untouched.
  if (!isLoaded(contents)) return contents.outcome;
  banners.readAdverts(std::move(contents.banners));
  popups.readAdverts(std::move(contents.popups));
  return Outcome::Loaded;
}

SmartBannerFile::Outcome SmartBannerFile::load(const std::filesystem::path& liveFile,
                                               const std::filesystem::path& defaultCopy,
                                               AdClientBannerController& banners, AdClientBannerController& popups) {
  return apply(read(liveFile, defaultCopy), banners, popups);
}

}  // namespace kestrova
