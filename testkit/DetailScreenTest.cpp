/*
 * Sets the detail-screen environment up and down and offers helpers that build listings, write
 * locations and feeds to their expected paths, open a registry and show a detail screen. SetUp
 * installs global services and TearDown removes them. The showing and answering helpers drain the
 * main loop before returning, so the test sees settled state.
 */
#include "testkit/DetailScreenTest.h"

#include "ads/TrackerDatabase.h"
#include "detail/DetailViewController.h"
#include "detail/ListingDbIdsDetailViewData.h"
#include "detail/ListingFetchWords.h"
#include "feed/LumoPagesController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/services/MapSnapshotter.h"
#include "platform/services/StoreReview.h"
#include "testkit/ListingFetchFixture.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/RecordingAdClient.h"

namespace kestrova::test {

void DetailScreenTest::SetUp() {
  // The base fixture is set up first and torn down last, around these services.
  ShellScreenTest::SetUp();
  RecordingAdClient::install();
  ListingFetchWords::install(ListingFetchWords::make(ListingFetchFixture::kFirstWord, ListingFetchFixture::kSecondWord));
  // Only the advertising identifier of the current device is changed.
  DeviceInfo device = Device::current();
  device.advertisingIdentifier = ListingFetchFixture::kDeviceUuid;
  Device::set(device);
  geocoder_ = std::make_shared<Geocoder>();
  Geocoder::install(geocoder_);
  // Held snapshots wait until releaseSnapshot renders them, oldest first.
  MapSnapshotter::setHeld(true);
  StoreReview::reset();
  TrackerDatabase::install(TrackerDatabase::create());
}

void DetailScreenTest::TearDown() {
  // Released snapshots and queued main-loop work finish before the services they may use are
  // uninstalled.
  MapSnapshotter::setHeld(false);
  MapSnapshotter::waitUntilIdle();
  drain();
  Geocoder::install(nullptr);
  TrackerDatabase::install(nullptr);
  ListingFetchWords::install(std::nullopt);
  Device::set(DeviceInfo());
  ContactsDBController::install(nullptr);
  registry_.reset();
  AdClient::installFactory(nullptr);
  ShellScreenTest::TearDown();
}

BuiltListing DetailScreenTest::listing(int32_t id, std::string last, std::string first) {
  BuiltListing l;
  l.listingDbId = id;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  return l;
}

BuiltListing::Phone DetailScreenTest::phone(uint64_t number, std::string type, bool whatsApp) {
  BuiltListing::Phone p;
  p.number = number;
  p.type = std::move(type);
  p.whatsApp = whatsApp;
  return p;
}

void DetailScreenTest::installLocation(const std::string& name, LocationBuilder builder) {
  // The builder takes the name before it writes to the registry's path for that name.
  builder.name(name).build(ContactsDBController::getFilePath(name));
}

void DetailScreenTest::storeFeed(const LumoPagesHeaderBuilder& header,
                                 const std::vector<LumoPagesSectionBuilder>& sections) {
  // ASSERT_TRUE returns from this helper at the first failure, leaving later files unwritten.
  ASSERT_TRUE(FileLocations::createFolder(LumoPagesController::getLumoPagesJSONDirectoryPath()));
  ASSERT_TRUE(FileLocations::writeAtomically(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text()));
  // The entity tag is the header's eTag, or "tag" when it has none.
  ASSERT_TRUE(FileLocations::writeAtomically(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt),
                                             header.document()["data"].value("eTag", "tag")));
  for (const auto& section : sections) {
    const std::string name = section.document()["data"].value("sectionName", std::string());
    ASSERT_TRUE(FileLocations::createFolder(*LumoPagesController::getLumoPagesJSONDirectoryPath(name)));
    ASSERT_TRUE(FileLocations::writeAtomically(*LumoPagesController::getLumoPagesJSONFilePath(name), section.text()));
  }
}

std::shared_ptr<ContactsDBController> DetailScreenTest::registry() {
  // Each call makes a new registry and installs it in place of the previous one.
  registry_ = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry_);
  return registry_;
}

std::shared_ptr<ContactsDBController> DetailScreenTest::installAndOpen(const std::string& name,
                                                                     LocationBuilder builder) {
  installLocation(name, std::move(builder));
  auto made = registry();
  made->createListingIdToDatabaseIndex(true);
  const auto failure = made->openDatabase(made->getIndexForDatabaseName(name));
  // The message is streamed only when the check fails, that is when failure holds a value.
  EXPECT_FALSE(failure) << *failure;
  return made;
}

std::shared_ptr<DetailViewController> DetailScreenTest::showListing(int32_t listingId) {
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({static_cast<uint32_t>(listingId)});
  return showDetail(adapter);
}

std::shared_ptr<DetailViewController> DetailScreenTest::showDetail(std::shared_ptr<DetailViewData> adapter) {
  auto stack = show(std::make_shared<ViewController>("RootScreen"));
  auto screen = std::make_shared<DetailViewController>(std::move(adapter));
  // Pushed without animation, then drained so work queued by the push has run before the test
  // looks.
  stack->push(screen, false);
  drain();
  return screen;
}

bool DetailScreenTest::answerGeocoding(double latitude, double longitude) {
  Placemark place;
  place.location = LocationFix{latitude, longitude, 10, std::nullopt};
  const bool answered = geocoder_->answerNext({place});
  drain();
  return answered;
}

bool DetailScreenTest::releaseSnapshot() {
  // False when no snapshot was held; otherwise it waits for the snapshotter to go idle and drains,
  // so the answer has been handled.
  if (!MapSnapshotter::releaseNext()) return false;
  MapSnapshotter::waitUntilIdle();
  drain();
  return true;
}

}  // namespace kestrova::test
