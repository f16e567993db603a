#include "app/CompositionRoot.h"
#include "engine/ContactsDBController.h"
#include "feed/LumoPagesController.h"
#include "platform/foundation/FileLocations.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LoopbackServer.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova {
namespace {

test::BuiltListing person(int32_t id, std::string last, std::string first, uint64_t phone) {
  test::BuiltListing l;
  l.listingDbId = id;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  test::BuiltListing::Phone p;
  p.number = phone;
  p.type = "Home";
  l.phones = {p};
  return l;
}

// A session over the real composition root: a listing found by its name
// leads to the listings it links to and to the feed item that names it.
class DetailLinksScriptTest : public test::CompositionRootFixture {};

TEST_F(DetailLinksScriptTest, ALinkedListingAndAFeedItemOpenFromTheDetailScreen) {
  FileLocations::setRoot(home);
  auto abbot = person(501, "Abbot", "Amy", 12175550501);
  abbot.links = {{1, 2}, {2, 1}};  // Barnes a similar business, Carter a related listing
  test::LocationBuilder()
      .name("testtown")
      .listing(abbot)
      .listing(person(502, "Barnes", "Ben", 12175550502))
      .listing(person(503, "Carter", "Cid", 12175550503))
      .build(ContactsDBController::getFilePath("testtown"));
  // The section's address on this machine, where nothing answers: the stored file is what shows.
  const auto header = test::LumoPagesHeaderBuilder().magazine(
      "Town Mag", "http://127.0.0.1:" + std::to_string(test::LoopbackServer::unusedPort()) + "/mag.json");
  const auto store = [](const std::filesystem::path& file, const std::string& text) {
    ASSERT_TRUE(FileLocations::createFolder(file.parent_path()));
    ASSERT_TRUE(FileLocations::writeAtomically(file, text));
  };
  store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
  store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), header.document()["data"].value("eTag", "tag"));
  store(*LumoPagesController::getLumoPagesJSONFilePath("Town Mag"),
        test::LumoPagesSectionBuilder("Town Mag")
            .item(test::LumoPagesItemBuilder(77).title("Spring sale").link2("quillary", 501).at("L00000000"))
            .text());

  launchToHome();

  // The feed row comes once the section is parsed off the main thread.
  std::string text = runScript("tap \"Search\"\ntype \"abbot\"\nwait 1\nrow 0\nwait \"View our ad in Town Mag\"\n");
  for (const char* line : {"AMY ABBOT", "#0 SIMILAR BUSINESS | Ben Barnes", "#4 View our ad in Town Mag",
                           "#6 Related Listing | Cid Carter"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  text = runScript("row 0\n");
  EXPECT_NE(text.find("[< Detail] == Detail =="), std::string::npos) << text;
  EXPECT_NE(text.find("BEN BARNES"), std::string::npos) << text;
  text = runScript("back\nrow 6\n");
  EXPECT_NE(text.find("CID CARTER"), std::string::npos) << text;
  EXPECT_NE(text.find("(217) 555-0503"), std::string::npos) << text;
  // The feed item opens its section's screen, which opens the item in the item viewer.
  text = runScript("back\nrow 4\nwait \"== Spring sale ==\"\n");  // the section is read off the main thread
  std::string shown = text.substr(text.rfind("$ row 4"));
  EXPECT_NE(shown.find("[< Lumo Pages] == Spring sale =="), std::string::npos) << shown;
  EXPECT_EQ(shown.find("AMY ABBOT"), std::string::npos) << shown;
  // Under it, the magazine screen with the item the listing names.
  text = runScript("back\n");
  shown = text.substr(text.rfind("$ back"));
  EXPECT_NE(shown.find("[< Detail]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("== Lumo Pages =="), std::string::npos) << shown;
  EXPECT_NE(shown.find("#0 Spring sale"), std::string::npos) << shown;
}

}  // namespace
}  // namespace kestrova
