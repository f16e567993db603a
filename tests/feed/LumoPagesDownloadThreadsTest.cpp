#include "feed/LumoPagesController.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/LumoPagesFeedTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrova {
namespace {

using test::LumoPagesFeedServer;
using test::LumoPagesHeaderBuilder;
using test::LumoPagesSectionBuilder;

class LumoPagesDownloadThreadsTest : public test::LumoPagesFeedTest {};

// Several controllers fetch the same files at once: each file is requested
// once at a time, every controller that asks meanwhile joins that request, and
// the transport's worker hands the reply to the main loop, where it is stored
// whole and read.
TEST_F(LumoPagesDownloadThreadsTest, ManyControllersDownloadTheSameSectionsAtOnce) {
  LumoPagesFeedServer server;
  const auto header = LumoPagesHeaderBuilder()
                          .magazine("Dining", server.sectionURL("Dining"))
                          .classifieds("Cars", server.sectionURL("Cars"))
                          .notifications("Inbox", server.sectionURL("Inbox"));
  server.answerHeader(LumoPagesFeedServer::ok(header.text()));
  const std::string dining = LumoPagesSectionBuilder::generated("Dining", 300).text();
  const std::string cars = LumoPagesSectionBuilder::generated("Cars", 200, 2).text();
  server.answerSection("Dining", LumoPagesFeedServer::ok(dining));
  server.answerSection("Cars", LumoPagesFeedServer::ok(cars).chunked());
  server.answerSection("Inbox", LumoPagesFeedServer::serverError());

  std::vector<std::shared_ptr<LumoPagesController>> controllers;
  for (int i = 0; i < 6; ++i) controllers.push_back(makeController());  // each asks for the header
  const auto settled = [&] {
    return waitFor([&] {
      return std::all_of(controllers.begin(), controllers.end(),
                         [](const auto& controller) { return controller->getDownloadsInProgress() == 0; });
    });
  };
  ASSERT_TRUE(settled());
  for (size_t i = 0; i < controllers.size(); ++i) {
    controllers[i]->setSection(i % 2 == 0 ? "Dining" : "Cars");
    controllers[i]->downloadLumoPagesJSONFilesForAllSections();
  }
  ASSERT_TRUE(settled());

  // One header request for the six; each section once for the header that
  // arrived, once more for the six explicit downloads.
  EXPECT_EQ(server.headerRequests().size(), 1u);
  EXPECT_EQ(server.sectionRequests("Dining").size(), 2u);
  EXPECT_EQ(server.sectionRequests("Cars").size(), 2u);
  EXPECT_EQ(server.sectionRequests("Inbox").size(), 2u);
  EXPECT_EQ(storedSection("Dining"), dining);
  EXPECT_EQ(storedSection("Cars"), cars);
  for (size_t i = 0; i < controllers.size(); ++i) {
    EXPECT_EQ(controllers[i]->getLumoPagesSections().size(), 3u) << i;
    EXPECT_EQ(controllers[i]->getMasterLumoPagesInfoList().size(), i % 2 == 0 ? 300u : 400u) << i;
  }
  // The failing section is reported to every controller whose header arrived
  // while its file was missing, and for every explicit download.
  const auto inboxTries = std::count(delegate().events.begin(), delegate().events.end(), "download:Inbox");
  EXPECT_GE(inboxTries, 6 + 1);
  EXPECT_LE(inboxTries, 6 + 6);
}

}  // namespace
}  // namespace kestrova
