#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Where the feed keeps its files and where it fetches them from. The top
// folder is Documents/data/LumoPages/LumoPagesJSONFiles, holding the header
// ("LumoPagesHeader"), its entity tag ("etag") and one folder per section with
// the section file ("LumoPages") and its tag ("etag").
//
// Section names come from a server: one becomes a folder only when it is one
// plain path component, and the joined path must stay inside the top folder.
class LumoPagesFeedFiles {
 public:
  static std::filesystem::path topFolder();
  static std::filesystem::path headerFile() { return topFolder() / "LumoPagesHeader"; }
  static std::filesystem::path headerTagFile() { return topFolder() / "etag"; }
  // None for a name that may not become a folder.
  static std::optional<std::filesystem::path> sectionFolder(std::string_view sectionName);
  static std::optional<std::filesystem::path> sectionFile(std::string_view sectionName);
  // The same under a top folder the caller took once (topFolder()), for the
  // files of many sections.
  static std::optional<std::filesystem::path> sectionFolder(const std::filesystem::path& top,
                                                            std::string_view sectionName);
  static std::optional<std::filesystem::path> sectionFile(const std::filesystem::path& top,
                                                          std::string_view sectionName);
  static std::optional<std::filesystem::path> sectionTagFile(std::string_view sectionName);

  // The whole file as text; none when it cannot be read.
  static std::optional<std::string> read(const std::filesystem::path& file);
  // Makes the folder when missing and replaces the file whole (a temporary
  // file renamed into place). False when either step failed.
  static bool replace(const std::filesystem::path& file, std::string_view bytes);
  // Removes the temporary files that replacements cut short (the program
  // ended in the middle of one) left in the top folder and in every section's
  // folder, in one pass over those folders; a folder where a write is under
  // way keeps its own. How many it removed.
  static size_t removeUnfinishedWrites();
  // A tag that may go out as "If-None-Match": not empty, no control characters.
  static bool isSendableTag(std::string_view tag);

  // The header's address on the product web host.
  static std::string headerURLString(std::string_view path);
  // Where a section listed at `url` is fetched from (with the advertising
  // identifier): an https address as it stands, a plain http one on a
  // loopback host (URLComponents::isLoopbackHost) as it stands, any other
  // plain http one upgraded to https on the same host (logged); none for
  // anything else.
  static std::optional<std::string> sectionURL(std::string_view url);
  // The address with the advertising identifier added as "adid"; see
  // LumoPagesController::getSectionRequestURLString.
  static std::string withAdvertisingIdentifier(std::string_view url, std::string_view advertisingIdentifier);
};

}  // namespace kestrova
