/*
 * Tests SmartBannerFile::load, which reads the live banner file and falls back to a default copy
 * when the live file cannot be used, then fills the banner and popup controllers. The outcomes
 * covered are Loaded, NoDocument when neither file gives a document, and UnsupportedVersion when
 * the live file is a document of another version. After NoDocument and UnsupportedVersion the
 * controllers keep what they held. fileWith builds a file holding one banner and one popup.
 */
#include "ads/SmartBannerFile.h"

#include "ads/AdClientBannerController.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/NestedJson.h"
#include "testkit/PlatformTest.h"
#include "testkit/SmartBannerFileBuilder.h"

namespace kestrova {
namespace {

using test::SmartBannerFileBuilder;
using Outcome = SmartBannerFile::Outcome;

// Ids of the controller's unique adverts, in the order the controller holds them.
std::vector<int32_t> uniqueIds(const AdClientBannerController& controller) {
  std::vector<int32_t> result;
  for (const auto& advert : controller.getUniqueAdClientAdverts()) result.push_back(advert->advertId);
  return result;
}

class SmartBannerFileTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The live file and the default copy, both under version 3000.
    live_ = root() / "Documents" / "data" / "SmartBannerJsonFiles" / "3000" / "banners";
    defaultCopy_ = root() / "Documents" / "data" / "SmartBannerDatabasesDefaultJSONFiles" / "3000" / "databaseBanners";
  }

  static SmartBannerFileBuilder fileWith(int32_t bannerId, int32_t popupId) {
    SmartBannerFileBuilder file;
    file.banner(SmartBannerFileBuilder::advert(bannerId)).popup(SmartBannerFileBuilder::advert(popupId, "POPUP"));
    return file;
  }

  Outcome load() { return SmartBannerFile::load(live_, defaultCopy_, banners_, popups_); }

  std::filesystem::path live_;
  std::filesystem::path defaultCopy_;
  AdClientBannerController banners_{'b', [](uint32_t) { return 0u; }};
  AdClientBannerController popups_{'p', [](uint32_t) { return 0u; }};
};

TEST_F(SmartBannerFileTest, LiveFileLoadsBothKinds) {
  SmartBannerFileBuilder file = fileWith(1, 2);
  file.version("3000").baseURL("https://images.test/").quillaryURL("http://listing.test/listing");
  // A POPUP advert placed in the banner list reaches neither controller.
  file.banner(SmartBannerFileBuilder::advert(3, "POPUP"));  // wrong list: dropped
  ASSERT_TRUE(file.writeTo(live_));
  ASSERT_TRUE(fileWith(10, 20).writeTo(defaultCopy_));

  EXPECT_EQ(load(), Outcome::Loaded);
  EXPECT_EQ(uniqueIds(banners_), (std::vector<int32_t>{1}));
  EXPECT_EQ(uniqueIds(popups_), (std::vector<int32_t>{2}));
  const auto& popup = popups_.getUniqueAdClientAdverts().at(0);
  // The file's base address and listing address are copied onto each advert.
  EXPECT_EQ(popup->baseURL, "https://images.test/");
  EXPECT_EQ(popup->quillaryURL, "http://listing.test/listing");
}

TEST_F(SmartBannerFileTest, UnusableLiveFileFallsBackToTheDefaultCopy) {
  ASSERT_TRUE(fileWith(10, 20).writeTo(defaultCopy_));
  const std::string tooDeep = test::NestedJson::withNestedMember(fileWith(1, 2).json());
  // A missing file, empty text, cut-off JSON, an array at the top, a bare string and too-deep
  // nesting all count as unusable. Each sends load to the default copy.
  const char* unusable[] = {nullptr, "", "{\"DATA\": ", "[{\"DATA\": {}}]", "\"text\"", tooDeep.c_str()};
  for (const char* content : unusable) {
    // Removing the file each round makes the nullptr case a missing file.
    std::filesystem::remove(live_);
    if (content) {
      ASSERT_TRUE(FileLocations::createFolder(live_.parent_path()));
      ASSERT_TRUE(FileLocations::writeAtomically(live_, content));
    }
    EXPECT_EQ(load(), Outcome::Loaded) << (content ? std::string(content).substr(0, 40) : "missing");
    EXPECT_EQ(uniqueIds(banners_), (std::vector<int32_t>{10}));
    EXPECT_EQ(uniqueIds(popups_), (std::vector<int32_t>{20}));
  }
}

TEST_F(SmartBannerFileTest, NoUsableFileKeepsTheAdvertsHeld) {
  ASSERT_TRUE(fileWith(1, 2).writeTo(live_));
  ASSERT_EQ(load(), Outcome::Loaded);
  std::filesystem::remove(live_);

  // No live file and an empty default path give NoDocument.
  EXPECT_EQ(SmartBannerFile::load(live_, "", banners_, popups_), Outcome::NoDocument);
  ASSERT_TRUE(FileLocations::createFolder(defaultCopy_.parent_path()));
  ASSERT_TRUE(FileLocations::writeAtomically(defaultCopy_, "not json"));
  // A default copy that is not JSON also gives NoDocument, and the controllers keep adverts 1 and
  // 2.
  EXPECT_EQ(load(), Outcome::NoDocument);
  EXPECT_EQ(uniqueIds(banners_), (std::vector<int32_t>{1}));
  EXPECT_EQ(uniqueIds(popups_), (std::vector<int32_t>{2}));
}

TEST_F(SmartBannerFileTest, UnsupportedVersionKeepsTheAdvertsAndSkipsTheDefaultCopy) {
  ASSERT_TRUE(fileWith(1, 2).writeTo(live_));
  ASSERT_EQ(load(), Outcome::Loaded);
  ASSERT_TRUE(fileWith(10, 20).writeTo(defaultCopy_));

  // A number of another version, the text "3001" and null are all rejected; the version "3000" is
  // accepted as text.
  for (nlohmann::json version : {nlohmann::json(2000), nlohmann::json("3001"), nlohmann::json(nullptr)}) {
    SmartBannerFileBuilder file = fileWith(5, 6);
    file.version(version);
    ASSERT_TRUE(file.writeTo(live_));
    // The default copy holding 10 and 20 goes unused: a wrong version in the live file ends the
    // load without falling back.
    EXPECT_EQ(load(), Outcome::UnsupportedVersion) << version.dump();
    EXPECT_EQ(uniqueIds(banners_), (std::vector<int32_t>{1}));
    EXPECT_EQ(uniqueIds(popups_), (std::vector<int32_t>{2}));
  }

  // A "DATA" value that is not an object also counts as an unsupported version, not as no
  // document.
  ASSERT_TRUE(FileLocations::writeAtomically(live_, R"({"DATA": "3000"})"));
  EXPECT_EQ(load(), Outcome::UnsupportedVersion);
}

TEST_F(SmartBannerFileTest, MissingListsEmptyTheControllers) {
  ASSERT_TRUE(fileWith(1, 2).writeTo(live_));
  ASSERT_EQ(load(), Outcome::Loaded);
  // "BANNERAD" is an object rather than a list and the popup list is absent. The load still
  // succeeds, and both controllers end up empty.
  ASSERT_TRUE(FileLocations::writeAtomically(live_, R"({"DATA": {"VERSION": "3000", "BANNERAD": {"ID": 1}}})"));
  EXPECT_EQ(load(), Outcome::Loaded);
  EXPECT_TRUE(banners_.getUniqueAdClientAdverts().empty());
  EXPECT_TRUE(popups_.getUniqueAdClientAdverts().empty());
}

}  // namespace
}  // namespace kestrova
