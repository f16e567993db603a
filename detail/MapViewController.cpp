/*
 * Runs the map screen of one listing. On load it either shows the known coordinates or asks
 * GeocodeAddress for them, and the delegate answers fill them in and place the pin. The bar button
 * opens an action sheet whose buttons call openMapApplication, which picks one of three URL
 * builders. Handlers capture weak pointers to the screen, and shared_from_this requires the screen
 * to be owned by a shared_ptr.
 */
#include "detail/MapViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "detail/GeocodeAddress.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/MenuButton.h"
#include "shell/WebSites.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

constexpr const char* kWazeStorePage = "https://apps.apple.com/us/app/id323229106";

// Percent-encodes a query value (every byte outside A-Z a-z 0-9 - . _ ~).
std::string encoded(const std::string& text) { return HttpClient::formEncode({{"q", text}}).substr(2); }

// The address as a "+"-joined query: each word percent-encoded.
std::string plusJoined(const std::string& address) {
  // Splits on spaces and newlines only and skips empty words, so "12  Main St\nSpringfield" gives
  // "12+Main+St+Springfield". A tab stays inside its word and is encoded.
  std::string out, word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!out.empty()) out += '+';
    out += encoded(word);
    word.clear();
  };
  for (char c : address) {
    if (c == ' ' || c == '\n') {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

}  // namespace

MapViewController::MapViewController(std::string address, double latitude, double longitude, int32_t listingDbId,
                                     std::string dbDisplayName)
    : ViewController("MapViewController"),
      LinkForwardingScreen(kScreenName),
      fullAddress_(std::move(address)),
      latitude_(latitude),
      longitude_(longitude),
      listingDbId_(listingDbId),
      dbDisplayName_(std::move(dbDisplayName)) {}

void MapViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  // The map starts at full screen size; viewWillLayoutSubviews later fits it to the view's bounds.
  mapView_ = std::make_shared<MapView>(Rect(0, 0, screen.width, screen.height));
  menuButton_ = MenuButton::make(Rect(8, screen.height - 40, 32, 32));
  view()->addSubview(mapView_);
  view()->addSubview(menuButton_);
}

void MapViewController::viewDidLoad() {
  setTitle("Map");
  // Weak captures keep the button and control that own these handlers from keeping the screen
  // alive.
  std::weak_ptr<MapViewController> weak = std::static_pointer_cast<MapViewController>(shared_from_this());
  launchWebSiteButton_ = BarButtonItem::titled("Launch Map App", [weak](BarButtonItem&) {
    if (auto screen = weak.lock()) screen->launchMapURL();
  });
  navigationItem().setRightBarButtonItem(launchWebSiteButton_);
  menuButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto screen = weak.lock()) screen->revealSideMenu();
  });
  if (Application::shared().isPad()) {
    MenuButton::enlargeForPad(*menuButton_, 0, 0);
  }
  // Unknown (0, 0) coordinates start a geocode; the pin then appears in geocodeRequestDone.
  if (!coordinatesKnown()) {
    getCoordinatesAndSetMapView();
  } else {
    setMapView();
  }
}

void MapViewController::viewWillAppear(bool) {
  if (auto* navigation = navigationController()) {
    // Lets the slide-out container's pan gesture start on this screen's navigation bar.
    if (auto* container = slideOutContainer()) navigation->navigationBarView()->addGestureRecognizer(container->panGestureRecognizer());
  }
}

void MapViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "MapViewController");
  FirebaseAnalyticsTracker::updateUserProperty(1, "Quillary");
}

void MapViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  mapView_->setFrame(view()->bounds());
}

void MapViewController::getCoordinatesAndSetMapView() {
  auto request = GeocodeAddress::make();
  // listingDbId_ goes with the request so that geocodeRequestDone and geocodeRequestFailed can
  // match the answers to this listing.
  request->setDelegate(sharedAs<GeocodeAddressDelegate>());
  request->getCoordinates(fullAddress_, listingDbId_);
}

void MapViewController::setMapView() {
  // Keeps the pin off (0, 0), including when a geocode answers (0, 0). The region is kRegionMeters
  // on each side around the pin.
  if (!coordinatesKnown()) return;
  const MapCoordinate centre{latitude_, longitude_};
  mapView_->setRegion(MapRegion::around(centre, kRegionMeters, kRegionMeters));
  mapView_->addAnnotation(PointAnnotation{centre, fullAddress_});
}

void MapViewController::geocodeRequestDone(const Done& answer) {
  // Answers for other listings are ignored. If the view is not loaded yet, viewDidLoad will find
  // the coordinates known and call setMapView itself.
  if (answer.listingId != listingDbId_) return;
  latitude_ = answer.latitude;
  longitude_ = answer.longitude;
  if (isViewLoaded()) setMapView();
}

void MapViewController::geocodeRequestFailed(const Failed& answer) {
  if (answer.listingId != listingDbId_) return;
  Log::warning("Error getting coordinates from address for record {}", answer.listingId);
  auto alert = AlertController::alertView("Mapping Error", "Unable to map address at this time.", {}, "OK", {});
  alert->show();
}

void MapViewController::launchMapURL() {
  std::weak_ptr<MapViewController> weak = std::static_pointer_cast<MapViewController>(shared_from_this());
  auto sheet = AlertController::make("Mapping Apps", "", AlertController::Style::ActionSheet);
  for (const char* title : {"Waze", "Google Maps", "Apple Maps"}) {
    // Each title points to a string literal that lives for the whole program, so the handler may
    // keep the pointer.
    sheet->addButton(title, AlertController::ButtonStyle::Default, [weak, title](AlertController&, int) {
      if (auto screen = weak.lock()) screen->openMapApplication(title);
    });
  }
  sheet->addButton("Cancel", AlertController::ButtonStyle::Cancel);
  present(sheet, true);
}

std::string MapViewController::wazeURL() const {
  auto& app = Application::shared();
  // Without Waze installed, the button opens its store page instead.
  if (!app.canOpenURL("waze://")) return kWazeStorePage;
  // Six decimals: 40.7128, -74.006 gives "ll=40.712800,-74.006000".
  if (coordinatesKnown()) return fmt::format("waze://?ll={:.6f},{:.6f}&navigate=yes", latitude_, longitude_);
  return "waze://?q=" + encoded(fullAddress_) + "&navigate=yes";
}

std::string MapViewController::googleMapsURL() const {
  // The Google Maps application gets the "+"-joined address even when coordinates are known.
  // Without it, a web map page on webMapHost is opened.
  if (Application::shared().canOpenURL("comgooglemaps://")) {
    return "comgooglemaps://?q=" + plusJoined(fullAddress_) + "&zoom=15&views=traffic";
  }
  return fmt::format("https://{}/maps?q={}", WebSites::shared()->hosts().webMapHost, encoded(fullAddress_));
}

std::string MapViewController::appleMapsURL() const {
  // No installed check here; the maps scheme is opened directly.
  if (coordinatesKnown()) {
    return fmt::format("maps://?ll={:.6f},{:.6f}&q={}", latitude_, longitude_, encoded(fullAddress_));
  }
  return "maps://?q=" + encoded(fullAddress_);
}

void MapViewController::openMapApplication(const std::string& buttonTitle) {
  std::string url;
  if (buttonTitle == "Waze") {
    url = wazeURL();
  } else if (buttonTitle == "Google Maps") {
    url = googleMapsURL();
  } else if (buttonTitle == "Apple Maps") {
    url = appleMapsURL();
  }
  // An unknown title leaves the URL empty, so nothing is opened.
  if (!url.empty()) Application::shared().openURL(url);
}

}  // namespace kestrova
