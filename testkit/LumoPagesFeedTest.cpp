#include "testkit/LumoPagesFeedTest.h"

#include "platform/foundation/FileLocations.h"

namespace kestrova::test {

void LumoPagesFeedTest::SetUp() {
  PlatformTest::SetUp();
  delegate_ = std::make_shared<RecordingLumoPagesDelegate>();
}

void LumoPagesFeedTest::TearDown() {
  delegate_.reset();
  PlatformTest::TearDown();
}

void LumoPagesFeedTest::storeHeader(const LumoPagesHeaderBuilder& header, bool withTag) {
  const auto folder = LumoPagesController::getLumoPagesJSONDirectoryPath();
  ASSERT_TRUE(FileLocations::createFolder(folder));
  ASSERT_TRUE(FileLocations::writeAtomically(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text()));
  const auto document = header.document();
  if (withTag && document["data"].contains("eTag")) {
    ASSERT_TRUE(FileLocations::writeAtomically(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt),
                                               document["data"]["eTag"].get<std::string>()));
  }
}

void LumoPagesFeedTest::storeSection(const std::string& name, const std::string& text) {
  const auto folder = LumoPagesController::getLumoPagesJSONDirectoryPath(name);
  ASSERT_TRUE(folder);
  ASSERT_TRUE(FileLocations::createFolder(*folder));
  ASSERT_TRUE(FileLocations::writeAtomically(*LumoPagesController::getLumoPagesJSONFilePath(name), text));
}

void LumoPagesFeedTest::storeSection(const std::string& name, const LumoPagesSectionBuilder& section) {
  storeSection(name, section.text());
}

std::optional<std::string> LumoPagesFeedTest::storedFile(const std::filesystem::path& file) {
  std::string bytes;
  if (!FileLocations::readFile(file, bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> LumoPagesFeedTest::storedSection(const std::string& name) {
  const auto file = LumoPagesController::getLumoPagesJSONFilePath(name);
  return file ? storedFile(*file) : std::nullopt;
}

std::optional<std::string> LumoPagesFeedTest::storedSectionTag(const std::string& name) {
  const auto file = LumoPagesController::getLumoPagesEtagFilePath(name);
  return file ? storedFile(*file) : std::nullopt;
}

std::shared_ptr<LumoPagesController> LumoPagesFeedTest::makeController() {
  auto controller = LumoPagesController::create();
  controller->setDelegate(delegate_);
  return controller;
}

bool LumoPagesFeedTest::settle(const LumoPagesController& controller) {
  return waitFor([&] { return controller.getDownloadsInProgress() == 0; });
}

}  // namespace kestrova::test
