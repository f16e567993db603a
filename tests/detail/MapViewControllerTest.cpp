/*
 * Tests the map screen and the geocoding request behind it. showMap pushes a MapViewController for
 * a fixed multi-line address onto a new stack. When both coordinates are 0 they count as unknown
 * and the address is geocoded; any other pair shows the pin at once. The tests follow the fake
 * geocoder's answers, the alert shown when geocoding fails, and the URLs opened for each map
 * application, which use the coordinates when known and the address as a search otherwise.
 */
#include "detail/MapViewController.h"

#include "detail/GeocodeAddress.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/WebSites.h"
#include "testkit/DetailScreenTest.h"

namespace kestrova {
namespace {

class MapViewControllerTest : public test::DetailScreenTest {
 protected:
  // The address holds a line break, a comma and &, so the tests can see how each URL escapes them.
  // The listing id defaults to 7.
  std::shared_ptr<MapViewController> showMap(double latitude, double longitude, int32_t id = 7) {
    auto stack = show(std::make_shared<ViewController>("RootScreen"));
    auto screen = std::make_shared<MapViewController>("12 Main St\nSpringfield, IL & Co", latitude, longitude, id,
                                                      "Test Town");
    stack->push(screen, false);
    drain();
    return screen;
  }
  // Returns the most recently presented screen if it is an alert, or null otherwise.
  static std::shared_ptr<AlertController> lastAlert() {
    const auto& log = Application::shared().presentedLog();
    return log.empty() ? nullptr : std::dynamic_pointer_cast<AlertController>(log.back());
  }
  // Returns the URL opened by choosing the titled button, or "(nothing)" when no new URL was
  // opened.
  std::string openedWith(MapViewController& screen, const std::string& title) {
    const size_t before = Application::shared().openedURLs().size();
    screen.openMapApplication(title);
    const auto& opened = Application::shared().openedURLs();
    return opened.size() > before ? opened.back() : std::string("(nothing)");
  }
};

TEST_F(MapViewControllerTest, KnownCoordinatesShowThePinAtOnce) {
  auto screen = showMap(0, -89.65);  // a latitude of 0 is a position like any other
  EXPECT_TRUE(geocoder().pendingAddresses().empty());
  ASSERT_TRUE(screen->mapView()->region());
  // Known coordinates set a region of 1000 latitudinal meters around the pin.
  EXPECT_EQ(screen->mapView()->region()->latitudinalMeters, 1000);
  ASSERT_EQ(screen->mapView()->annotations().size(), 1u);
  EXPECT_EQ(screen->mapView()->annotations()[0].title, "12 Main St\nSpringfield, IL & Co");
  EXPECT_EQ(screen->title(), "Map");
}

TEST_F(MapViewControllerTest, UnknownCoordinatesAreGeocodedAndOtherListingsAnswersIgnored) {
  auto screen = showMap(0, 0);
  EXPECT_TRUE(screen->mapView()->annotations().empty());
  ASSERT_EQ(geocoder().pendingAddresses(), (std::vector<std::string>{"12 Main St\nSpringfield, IL & Co"}));
  screen->geocodeRequestDone({1, 2, 99});  // for another listing
  EXPECT_FALSE(screen->coordinatesKnown());
  // Only the answer for this screen's own listing fills in the coordinates and places the pin.
  ASSERT_TRUE(answerGeocoding(39.5, -89.5));
  EXPECT_EQ(screen->latitude(), 39.5);
  ASSERT_EQ(screen->mapView()->annotations().size(), 1u);
  EXPECT_EQ(screen->mapView()->annotations()[0].coordinate, (MapCoordinate{39.5, -89.5}));
}

TEST_F(MapViewControllerTest, FailedGeocodingTellsTheUserAndPutsNoPin) {
  auto screen = showMap(0, 0);
  // An empty answer means no placemark: the screen shows the mapping error alert and places no
  // pin.
  ASSERT_TRUE(geocoder().answerNext({}));
  drain();
  auto alert = lastAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Mapping Error");
  EXPECT_EQ(alert->message(), "Unable to map address at this time.");
  EXPECT_TRUE(screen->mapView()->annotations().empty());
}

TEST_F(MapViewControllerTest, MapApplicationsGetCoordinatesOrTheAddressAsASearch) {
  auto screen = showMap(39.78, -89.65);
  screen->launchMapURL();
  auto sheet = lastAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Mapping Apps");
  ASSERT_EQ(sheet->buttons().size(), 4u);  // all three even when none is installed
  EXPECT_EQ(sheet->buttons()[0].title, "Waze");

  // With an opener that refuses every URL, the apps count as not installed. Waze falls back to its
  // store page, and Google Maps to the web map searching the percent-encoded address, with %0A for
  // the line break.
  Application::shared().setURLOpener([](const std::string&) { return false; });
  EXPECT_EQ(openedWith(*screen, "Waze"), "https://apps.apple.com/us/app/id323229106");
  EXPECT_EQ(openedWith(*screen, "Google Maps"),
            "https://maps.google.com/maps?q=12%20Main%20St%0ASpringfield%2C%20IL%20%26%20Co");
  // A configured web map host replaces the default host. Installing null afterwards restores the
  // default for the next checks.
  WebSites::Hosts hosts;
  hosts.webMapHost = "maps.example";  // the configured web map
  WebSites::install(std::make_shared<WebSites>(hosts));
  EXPECT_EQ(openedWith(*screen, "Google Maps").rfind("https://maps.example/maps?q=12%20Main%20St", 0), 0u);
  WebSites::install(nullptr);
  // With an opener that accepts, each app gets its own scheme with the coordinates at six
  // decimals. Google Maps still searches the address, with + for spaces and the line break turned
  // into a space.
  Application::shared().setURLOpener([](const std::string&) { return true; });
  EXPECT_EQ(openedWith(*screen, "Waze"), "waze://?ll=39.780000,-89.650000&navigate=yes");
  EXPECT_EQ(openedWith(*screen, "Google Maps"),
            "comgooglemaps://?q=12+Main+St+Springfield%2C+IL+%26+Co&zoom=15&views=traffic");
  EXPECT_EQ(openedWith(*screen, "Apple Maps").rfind("maps://?ll=39.780000,-89.650000&q=12%20Main", 0), 0u);
  // Cancel opens nothing.
  EXPECT_EQ(openedWith(*screen, "Cancel"), "(nothing)");

  // With unknown coordinates, Waze and Apple Maps search the percent-encoded address instead.
  auto unknown = showMap(0, 0);
  EXPECT_EQ(openedWith(*unknown, "Waze"), "waze://?q=12%20Main%20St%0ASpringfield%2C%20IL%20%26%20Co&navigate=yes");
  EXPECT_EQ(openedWith(*unknown, "Apple Maps"), "maps://?q=12%20Main%20St%0ASpringfield%2C%20IL%20%26%20Co");
}

// Geocode delegate that records each success and each failure in order.
class Answers : public GeocodeAddressDelegate {
 public:
  void geocodeRequestDone(const Done& a) override { done.push_back(a); }
  void geocodeRequestFailed(const Failed& a) override { failed.push_back(a); }
  std::vector<Done> done;
  std::vector<Failed> failed;
};

// Three requests are answered in order: coordinates for id 1, an empty answer for id 2, and a
// placemark with only a locality for id 3. Only the first succeeds, and each request answers once
// with its own id. A failure message names the address.
TEST_F(MapViewControllerTest, GeocodeAddressAnswersWithTheListingIdOnce) {
  auto answers = std::make_shared<Answers>();
  for (int32_t id : {1, 2, 3}) {
    auto request = GeocodeAddress::make();
    request->setDelegate(answers);
    request->getCoordinates("Somewhere " + std::to_string(id), id);
  }
  ASSERT_TRUE(answerGeocoding(10, 20));
  ASSERT_TRUE(geocoder().answerNext({}));
  Placemark noLocation;
  noLocation.locality = "Nowhere";
  ASSERT_TRUE(geocoder().answerNext({noLocation}));
  drain();
  ASSERT_EQ(answers->done.size(), 1u);
  EXPECT_EQ(answers->done[0].listingId, 1);
  EXPECT_EQ(answers->done[0].longitude, 20);
  ASSERT_EQ(answers->failed.size(), 2u);
  EXPECT_EQ(answers->failed[0].errorMessage, "Unable to get coordinates for address Somewhere 2");
  EXPECT_EQ(answers->failed[1].listingId, 3);
}

}  // namespace
}  // namespace kestrova
