#pragma once

#include "engine/ContactsDBController.h"
#include "platform/services/Geocoder.h"
#include "testkit/LocationBuilder.h"
#include "testkit/ShellScreenTest.h"

#include <memory>
#include <string>

namespace kestrova {
class DetailViewController;
class DetailViewData;
}

namespace kestrova::test {

class LumoPagesHeaderBuilder;
class LumoPagesSectionBuilder;

// Fixture for the detail screens: the shell's screen fixture plus the
// recording ad client, the test's fetch words, the fixture's advertising
// identifier, a geocoder whose answers the test releases, held map
// snapshots, and a registry over locations the test installs.
class DetailScreenTest : public ShellScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A listing with an id and a name, and a phone, as the tests describe them.
  static BuiltListing listing(int32_t id, std::string last, std::string first);
  static BuiltListing::Phone phone(uint64_t number, std::string type, bool whatsApp = false);
  // Writes a location into the registry's databases folder under `name`.
  static void installLocation(const std::string& name, LocationBuilder builder);
  // Stores a feed as downloaded: the header (with its entity tag) and each
  // section's file.
  static void storeFeed(const LumoPagesHeaderBuilder& header, const std::vector<LumoPagesSectionBuilder>& sections);
  // A registry over what is installed now, made current for the test.
  std::shared_ptr<ContactsDBController> registry();
  // Installs the location, makes a registry with the listing-id index and
  // opens that location.
  std::shared_ptr<ContactsDBController> installAndOpen(const std::string& name, LocationBuilder builder);
  // The screen over the one listing id, shown.
  std::shared_ptr<DetailViewController> showListing(int32_t listingId);
  // The screen over `adapter`, pushed on a front stack and shown.
  std::shared_ptr<DetailViewController> showDetail(std::shared_ptr<DetailViewData> adapter);

  // What a detail screen logs as it reads a fetch that failed to reach the
  // server; it tells the failure in the same turn of the main loop, so a test
  // that has waited for this line looks at the alert at once.
  static constexpr const char* kFetchFailureLine = "Failure downloading JSON file with listing info";
  // How many lines logged hold `fragment`, repeats in a row (which the log
  // writes as a count) included.
  size_t linesWith(const std::string& fragment) const { return timesLogged(fragment); }

  Geocoder& geocoder() { return *geocoder_; }
  // Answers the oldest geocoding request with a position.
  bool answerGeocoding(double latitude, double longitude);
  // Renders the oldest held snapshot and waits until its answer has been handled.
  bool releaseSnapshot();

 private:
  std::shared_ptr<Geocoder> geocoder_;
  std::shared_ptr<ContactsDBController> registry_;
};

}  // namespace kestrova::test
