/*
 * Writes the feed's header, its entity tag and section files to the paths the feed controller's
 * path helpers give, and reads them back as raw text. Each write goes through
 * FileLocations::writeAtomically after the folder is created. A failing step stops the helper with
 * a gtest assertion. Reading returns nullopt when no path can be formed or the file cannot be
 * read.
 */
#include "testkit/LumoPagesStoredFeed.h"

#include "feed/LumoPagesController.h"
#include "platform/foundation/FileLocations.h"

#include <gtest/gtest.h>

namespace kestrova::test {

void LumoPagesStoredFeed::storeHeader(const LumoPagesHeaderBuilder& header, bool withTag) {
  const auto folder = LumoPagesController::getLumoPagesJSONDirectoryPath();
  // ASSERT_TRUE in a void function only returns from this helper; the calling test keeps running
  // unless it checks for fatal failures itself.
  ASSERT_TRUE(FileLocations::createFolder(folder));
  ASSERT_TRUE(FileLocations::writeAtomically(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text()));
  const auto document = header.document();
  // The tag file is written only when the header carries an "eTag", so a header built without one
  // leaves no tag file.
  if (withTag && document["data"].contains("eTag")) {
    // nullopt selects the header's tag file; storedSectionTag passes a section name for a
    // section's tag.
    ASSERT_TRUE(FileLocations::writeAtomically(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt),
                                               document["data"]["eTag"].get<std::string>()));
  }
}

void LumoPagesStoredFeed::storeSection(const std::string& name, const std::string& text) {
  const auto folder = LumoPagesController::getLumoPagesJSONDirectoryPath(name);
  // An empty optional from the path helper fails the test here, before the dereference below.
  ASSERT_TRUE(folder);
  ASSERT_TRUE(FileLocations::createFolder(*folder));
  ASSERT_TRUE(FileLocations::writeAtomically(*LumoPagesController::getLumoPagesJSONFilePath(name), text));
}

std::optional<std::string> LumoPagesStoredFeed::storedFile(const std::filesystem::path& file) {
  std::string bytes;
  if (!FileLocations::readFile(file, bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> LumoPagesStoredFeed::storedSection(const std::string& name) {
  const auto file = LumoPagesController::getLumoPagesJSONFilePath(name);
  return file ? storedFile(*file) : std::nullopt;
}

std::optional<std::string> LumoPagesStoredFeed::storedSectionTag(const std::string& name) {
  const auto file = LumoPagesController::getLumoPagesEtagFilePath(name);
  return file ? storedFile(*file) : std::nullopt;
}

}  // namespace kestrova::test
