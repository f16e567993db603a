// LumoPages feed: any bytes read as a header and as the stored file of the
// current section, then the queries a list screen makes over what was read.
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesHeaderFile.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using kestrova::FileLocations;
using kestrova::LumoPagesController;

// A header naming the one section "Fuzz", stored with its tag, so that no
// controller ever downloads anything.
void prepareRoot() {
  // The lambda runs once per process, so later inputs reuse the folders and files it wrote.
  static bool prepared = [] {
    kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
    // The process id keeps fuzzing processes that run side by side from sharing one root.
    const auto root = std::filesystem::temp_directory_path() / ("kestrova-fuzz-feed-" + std::to_string(::getpid()));
    FileLocations::setRoot(root);
    FileLocations::createFolder(LumoPagesController::getLumoPagesJSONDirectoryPath());
    FileLocations::writeAtomically(
        LumoPagesController::getLumoPagesJSONHeaderFilePath(),
        R"({"data":{"version":1150,"eTag":"t","magazineSections":[{"name":"Fuzz","url":"https://f.test/s"}]}})");
    // The stored tag is the same "t" that the header gives as its eTag.
    FileLocations::writeAtomically(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "t");
    FileLocations::createFolder(*LumoPagesController::getLumoPagesJSONDirectoryPath("Fuzz"));
    return true;
  }();
  (void)prepared;
}

void queryEverything(LumoPagesController& controller) {
  // Every query below runs once under each of the two location ids.
  for (const char* location : {"L00000000", "L1"}) {
    controller.filterLumoPagesForLocation(std::string(location));
    for (const auto& filter : controller.getMasterFilters()) {
      // Setting the selected minimum one above the filter's minimum makes the selection differ
      // from the filter's full range before it is applied.
      filter->selectedMinValue = filter->minValue + 1;
      controller.filterLumoPagesToFilters({filter});
      controller.filterLumoPagesToFilters(filter->filterChildren);
    }
    // The typed texts are a plain letter, a leading space before a digit, a two-byte non-ASCII
    // sequence and spaces only.
    for (const char* typed : {"a", " 1", "\xC3\xA9", "   "}) controller.filterLumoPagesToMatchString(std::string(typed));
    for (int32_t viewed = 0; viewed <= 2; ++viewed) controller.filterLumoPagesToViewed(viewed);
    for (int32_t sort = 0; sort <= 5; ++sort) controller.sortLumoPagesBySortType(sort);
  }
  // Passing std::nullopt for the location comes before the items are walked below.
  controller.filterLumoPagesForLocation(std::nullopt);
  for (int64_t i = 0; i < controller.getLumoPagesCount(); ++i) {
    const auto info = controller.getLumoPagesInfoAtIndex(i);
    LumoPagesController::getDescForFilterTags(*info, true);
    // parent runs up to the size itself, one past the last tagged parent filter.
    for (int32_t parent = 0; parent <= static_cast<int32_t>(info->taggedParentLumoPagesFilters.size()); ++parent) {
      LumoPagesController::getParentAndChildrenDescForTaggedFilters(*info, parent);
    }
    info->getImageURLStringForImageNum(0, 320, 240);
    info->getIconURLString(40, 40);
  }
  controller.getLumoPagesInfoListForQuillaryListingDbId(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareRoot();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The raw bytes are parsed as a header first, and the result is ignored.
  kestrova::LumoPagesHeaderFile::parse(bytes);

  // The same bytes are then written as the section's stored file, before the controller is created
  // and reads it.
  FileLocations::writeAtomically(*LumoPagesController::getLumoPagesJSONFilePath("Fuzz"), bytes);
  auto controller = LumoPagesController::createWithSection("Fuzz");
  controller->readLumoPagesJSONFile();
  queryEverything(*controller);
  return 0;
}
