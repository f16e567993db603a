#include "feed/LumoPagesController.h"
#include "feed/LumoPagesSectionCache.h"
#include "platform/foundation/ParseQueue.h"
#include "testkit/LumoPagesFeedTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr int64_t kFeedClockStart = 1'700'000'000;  // the fake clock's start

class LumoPagesListingLinksTest : public test::LumoPagesFeedTest {
 protected:
  void SetUp() override {
    LumoPagesFeedTest::SetUp();
    storeHeader(LumoPagesHeaderBuilder()
                    .magazine("Dining", "https://feed.example.test/dining")
                    .classifieds("Tricky", "https://feed.example.test/tricky"));
    storeSection("Dining", LumoPagesSectionBuilder::sample("Dining"));
    storeSection("Tricky",
                 LumoPagesSectionBuilder("Tricky")
                     .item(LumoPagesItemBuilder(1).title("Plain").link2("quillary", 101).at("L00000000"))
                     // The first copy names another listing: the item is that copy, so not listed.
                     .item(LumoPagesItemBuilder(2).title("Moved").link2("quillary", 555).at("L1").at(
                         "L2", {{"links2", LumoPagesItemBuilder::links2("quillary", 101)}}))
                     // The first copy is over: the second one stands for the item.
                     .item(LumoPagesItemBuilder(3).title("Renewed").link2("quillary", 101).at(
                         "L1", {{"startDate", kFeedClockStart - 100}, {"endDate", kFeedClockStart - 10}}).at("L2"))
                     .item(LumoPagesItemBuilder(4).title("Leading").link2("quillary", "101 and more").at("L00000000"))
                     .item(LumoPagesItemBuilder(5).title("Negative").link2("quillary", "-101").at("L00000000"))
                     .item(LumoPagesItemBuilder(6).title("Later").link2("quillary", 101).dates(kFeedClockStart + 60, 0).at("L1")));
    controller_ = makeController();
  }

  // The items the narrowed current section gives for the listing, by id.
  std::vector<int32_t> throughTheSection(const std::string& section, int32_t listingDbId) {
    auto reader = makeController();
    reader->setSection(section);
    settleParsing();
    reader->filterLumoPagesForLocation(std::nullopt);
    return ids(reader->getLumoPagesInfoListForQuillaryListingDbId(listingDbId));
  }
  std::vector<int32_t> throughTheIndex(const std::string& section, int32_t listingDbId) {
    return ids(lookUp(section, listingDbId));
  }
  // The lookup once the section is parsed: a first one may hand it to the parse queue.
  std::vector<LumoPagesInfoPtr> lookUp(const std::string& section, int32_t listingDbId) {
    if (auto found = controller_->getLumoPagesInfoListForQuillaryListingDbIdInSection(section, listingDbId)) {
      return *found;
    }
    settleParsing();
    auto found = controller_->getLumoPagesInfoListForQuillaryListingDbIdInSection(section, listingDbId);
    EXPECT_TRUE(found) << section << " is parsed and still not looked at";
    return found ? *found : std::vector<LumoPagesInfoPtr>();
  }
  static std::vector<int32_t> ids(const std::vector<LumoPagesInfoPtr>& items) {
    std::vector<int32_t> out;
    for (const auto& item : items) out.push_back(item->lumoPagesId);
    return out;
  }

  std::shared_ptr<LumoPagesController> controller_;
};

TEST_F(LumoPagesListingLinksTest, TheIndexGivesWhatTheNarrowedSectionGives) {
  EXPECT_EQ(throughTheSection("Tricky", 101), throughTheIndex("Tricky", 101));
  std::vector<int32_t> expected = {1, 3, 4};
  std::vector<int32_t> found = throughTheIndex("Tricky", 101);
  EXPECT_EQ(std::set<int32_t>(found.begin(), found.end()), std::set<int32_t>(expected.begin(), expected.end()));
  EXPECT_EQ(throughTheIndex("Tricky", 555), (std::vector<int32_t>{2}));
  EXPECT_TRUE(throughTheIndex("Tricky", -101).empty());
  // Every listing the sample section links to.
  for (const int32_t listing : {0, 1, 42, 100, 101, 1001, 5550001, 900000}) {
    EXPECT_EQ(throughTheSection("Dining", listing), throughTheIndex("Dining", listing)) << listing;
  }
  // Nothing for a section the header does not name, or one never stored.
  EXPECT_TRUE(throughTheIndex("Elsewhere", 101).empty());
}

TEST_F(LumoPagesListingLinksTest, TheLookupLeavesTheControllerAndTheCachedFileAlone) {
  controller_->setSection("Dining");
  settleParsing();
  const auto before = controller_->getLumoPagesCount();
  auto found = lookUp("Tricky", 101);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(controller_->getCurrentSectionName(), "Dining");
  EXPECT_EQ(controller_->getLumoPagesCount(), before);
  const auto plain = [](const std::vector<LumoPagesInfoPtr>& items) {
    for (const auto& item : items) {
      if (item->lumoPagesId == 1) return item;
    }
    return LumoPagesInfoPtr();
  };
  ASSERT_TRUE(plain(found));
  plain(found)->title = "Changed by a reader";
  auto again = lookUp("Tricky", 101);
  ASSERT_TRUE(plain(again));
  EXPECT_EQ(plain(again)->title, "Plain");
  EXPECT_TRUE(again.front()->taggedParentLumoPagesFilters.empty());
}

// The lookup never reads or parses on the main thread: a section whose
// stored file is not parsed yet gives none, is parsed on the parse queue and
// reported as read; asked again, it is looked up.
TEST_F(LumoPagesListingLinksTest, ASectionNotParsedYetIsReadOnTheParseQueueAndReported) {
  delegate().events.clear();
  // The queue is held, so the second ask comes while the first read waits.
  std::promise<void> open;
  ParseQueue::shared().addOperation([gate = open.get_future().share()](const Operation&) { gate.wait(); });
  EXPECT_FALSE(controller_->getLumoPagesInfoListForQuillaryListingDbIdInSection("Tricky", 101));
  EXPECT_FALSE(controller_->getLumoPagesInfoListForQuillaryListingDbIdInSection("Tricky", 101));
  EXPECT_EQ(ParseQueue::shared().operationCount(), 2u);  // the gate and one read: asked once
  open.set_value();
  EXPECT_TRUE(delegate().events.empty());
  settleParsing();
  EXPECT_EQ(delegate().events, (std::vector<std::string>{"read:Tricky"}));
  const auto found = controller_->getLumoPagesInfoListForQuillaryListingDbIdInSection("Tricky", 101);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 3u);
  // A newer version of the file is read anew.
  storeSection("Tricky", LumoPagesSectionBuilder("Tricky").item(
                             LumoPagesItemBuilder(7).title("New").link2("quillary", 101).at("L00000000")));
  EXPECT_FALSE(controller_->getLumoPagesInfoListForQuillaryListingDbIdInSection("Tricky", 101));
  settleParsing();
  EXPECT_EQ(throughTheIndex("Tricky", 101), (std::vector<int32_t>{7}));
}

// What has nothing to parse answers at once, with no items and no read.
TEST_F(LumoPagesListingLinksTest, NothingToParseGivesNoItemsAtOnce) {
  storeSection("Broken", "{not json");
  std::filesystem::remove(*LumoPagesController::getLumoPagesJSONFilePath("Dining"));
  ASSERT_TRUE(std::filesystem::create_directory(*LumoPagesController::getLumoPagesJSONFilePath("Dining")));
  storeHeader(LumoPagesHeaderBuilder()
                  .magazine("Dining", "https://feed.example.test/dining")
                  .classifieds("Broken", "https://feed.example.test/broken")
                  .classifieds("Unstored", "https://feed.example.test/unstored"));
  auto reader = makeController();
  settleParsing();
  // A file that does not read is parsed once like any other.
  EXPECT_FALSE(reader->getLumoPagesInfoListForQuillaryListingDbIdInSection("Broken", 101));
  settleParsing();
  for (const std::string section : {"Dining", "Unstored", "Broken", "Elsewhere"}) {
    const auto found = reader->getLumoPagesInfoListForQuillaryListingDbIdInSection(section, 101);
    ASSERT_TRUE(found) << section;
    EXPECT_TRUE(found->empty()) << section;
  }
  EXPECT_EQ(ParseQueue::shared().operationCount(), 0u);
}

}  // namespace
}  // namespace kestrova
