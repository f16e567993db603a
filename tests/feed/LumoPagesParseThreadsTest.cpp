#include "feed/LumoPagesController.h"
#include "platform/foundation/ParseQueue.h"
#include "testkit/LumoPagesFeedTest.h"
#include "testkit/LumoPagesItemBuilder.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using test::LumoPagesSectionBuilder;

class LumoPagesParseThreadsTest : public test::LumoPagesFeedTest {};

// Two controllers ask for the same stored section while the parse queue is
// busy: neither call waits for the parse, the file is parsed once on the
// queue, and each controller is handed its own copy on the main thread, in
// the order asked.
TEST_F(LumoPagesParseThreadsTest, ReadsWaitForNoParseAndAreHandedBackInOrder) {
  storeHeader(LumoPagesHeaderBuilder().magazine("Dining", "https://feed.example.test/dining"));
  storeSection("Dining", LumoPagesSectionBuilder::generated("Dining", 300, 2));
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  ParseQueue::shared().addOperation([opened](const Operation&) { opened.wait(); });

  auto first = makeController();
  auto second = makeController();
  first->setSection("Dining");
  second->setSection("Dining");
  EXPECT_TRUE(first->getMasterLumoPagesInfoList().empty());
  EXPECT_EQ(first->getReadsInProgress(), 1);
  EXPECT_EQ(second->getReadsInProgress(), 1);
  EXPECT_TRUE(delegate().events.empty());

  std::vector<size_t> countsWhenReported;
  delegate().onFileRead = [&](const std::optional<std::string>&) {
    countsWhenReported.push_back(first->getMasterLumoPagesInfoList().size());
  };
  gate.set_value();
  ASSERT_TRUE(waitFor([&] { return first->getReadsInProgress() == 0 && second->getReadsInProgress() == 0; }));
  delegate().onFileRead = nullptr;

  EXPECT_EQ(delegate().events, (std::vector<std::string>{"read:Dining", "read:Dining"}));
  EXPECT_EQ(countsWhenReported, (std::vector<size_t>{600, 600}));  // the first was in before its report
  ASSERT_EQ(second->getMasterLumoPagesInfoList().size(), 600u);
  EXPECT_NE(first->getMasterLumoPagesInfoList()[0], second->getMasterLumoPagesInfoList()[0]);
  EXPECT_NE(first->getMasterFilters()[0], second->getMasterFilters()[0]);
}

// The main thread looks a listing up again and again while the parse queue
// parses and indexes the section: no lookup waits, and the items come once
// the section is reported read.
TEST_F(LumoPagesParseThreadsTest, ListingLookupsGoOnWhileTheQueueIndexesTheSection) {
  storeHeader(LumoPagesHeaderBuilder().magazine("Dining", "https://feed.example.test/dining"));
  storeSection("Dining", LumoPagesSectionBuilder::generated("Dining", 300, 2).item(
                             test::LumoPagesItemBuilder(9001).title("Offer").link2("quillary", 4242).at("L00000000")));
  auto controller = makeController();
  EXPECT_FALSE(controller->getLumoPagesInfoListForQuillaryListingDbIdInSection("Dining", 4242));
  ASSERT_TRUE(waitFor([&] {
    controller->getLumoPagesInfoListForQuillaryListingDbIdInSection("Dining", 4242);
    return !delegate().events.empty();
  }));
  EXPECT_EQ(delegate().events, (std::vector<std::string>{"read:Dining"}));
  const auto found = controller->getLumoPagesInfoListForQuillaryListingDbIdInSection("Dining", 4242);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front()->lumoPagesId, 9001);
}

}  // namespace
}  // namespace kestrova
