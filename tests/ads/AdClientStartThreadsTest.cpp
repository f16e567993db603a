// The composition root builds the ad client and then the registry on the main
// thread; a search or caller-ID queue that opens a location afterwards gets the
// same client while the main thread goes on using it.
#include "ads/AdClientCore.h"
#include "engine/ContactsDBController.h"
#include "testkit/AdNetworkTest.h"
#include "testkit/LocationBuilder.h"
#include "testkit/SmartBannerFileBuilder.h"

#include <atomic>
#include <thread>

namespace kestrova {
namespace {

class AdClientStartThreadsTest : public test::AdNetworkTest {};

TEST_F(AdClientStartThreadsTest, QueuesOpeningLocationsGetTheClientTheRootBuilt) {
  test::LocationBuilder().name("alpha").listing("Smith", "Ann").build(ContactsDBController::getFilePath("alpha"));
  AdClientCore::Collaborators collaborators;
  collaborators.transport = &transport();
  collaborators.geocoder = std::make_shared<Geocoder>();
  AdClient::installFactory(AdClientCore::factory(collaborators));

  // The root's order: the ad client (whose start asks the registry for the
  // installed locations), then the registry.
  const auto client = AdClient::sharedAdClient();
  ASSERT_NE(client, nullptr);
  const auto registry = ContactsDBController::getController();
  ASSERT_EQ(registry->getAdClient(), client);

  std::atomic<int> opened{0};
  std::atomic<int> sameClient{0};
  std::thread queue([&] {
    for (int i = 0; i < 20; ++i) {
      auto copy = ContactsDBController::openDatabaseDirect(*registry, 0);
      if (!copy.db) continue;
      ++opened;
      if (copy.db->getAdClient() == client) ++sameClient;
    }
  });
  // The main thread keeps serving the adverts and the network replies meanwhile.
  waitFor([&] {
    client->filterBannersToCategory("alpha", true);
    client->getNextAdClientAdvert('b', -1, {});
    return opened.load() == 20;
  });
  queue.join();
  EXPECT_EQ(opened.load(), 20);
  EXPECT_EQ(sameClient.load(), 20);
  ASSERT_TRUE(waitForRequests(test::AdNetworkServer::kSmartBannerPath));
  EXPECT_EQ(fieldsOf(network().requestsTo(test::AdNetworkServer::kSmartBannerPath)[0]).at("categories"), "alpha");
}

// A stored file's rotations are made on the parse queue, with the client's
// own random source and the category its controllers are filtered to, while
// the main thread goes on filtering and picking adverts: once they are in,
// each current list holds what its category asks for.
TEST_F(AdClientStartThreadsTest, RotationsAreMadeOnTheParseQueueWhileTheMainThreadFiltersAndPicks) {
  test::SmartBannerFileBuilder file;
  for (int id = 1; id <= 2000; ++id) {
    file.banner(test::SmartBannerFileBuilder::advert(id).categories({id % 2 ? "alpha" : "beta"}));
    file.popup(test::SmartBannerFileBuilder::advert(10'000 + id, "POPUP").categories({id % 3 ? "alpha" : "beta"}));
  }
  ASSERT_TRUE(file.writeTo(AdClient::getSmartBannerJSONFilePath()));
  AdClientCore::Collaborators collaborators;
  collaborators.transport = &transport();
  collaborators.geocoder = std::make_shared<Geocoder>();
  collaborators.installedLocationNames = [] { return std::vector<std::string>{"alpha"}; };
  AdClient::installFactory(AdClientCore::factory(collaborators));
  const auto client = std::dynamic_pointer_cast<AdClientCore>(AdClient::sharedAdClient());
  ASSERT_NE(client, nullptr);
  int turn = 0;
  ASSERT_TRUE(waitFor([&] {
    client->filterBannersToCategory(++turn % 2 ? "alpha" : "beta", false);
    client->getNextAdClientAdvert('b', -1, {});
    client->getNextAdClientAdvert('p', -1, {});
    return client->getPopupController().getUniqueAdClientAdverts().size() == 2000;
  }));
  for (const char kind : {'b', 'p'}) {
    const auto& controller = kind == 'b' ? client->getBannerController() : client->getPopupController();
    const std::string category = controller.getCurrentFilterCategory();
    ASSERT_FALSE(category.empty());
    const auto current = controller.getCurrentAdClientAdverts();
    ASSERT_FALSE(current.empty());
    for (const auto& advert : current) EXPECT_TRUE(advert->matchesCategory(category)) << kind << " " << advert->advertId;
  }
}

}  // namespace
}  // namespace kestrova
