#pragma once

#include "detail/GeocodeAddressDelegate.h"
#include "platform/services/MapView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrova {

// One listing's address on a map with a pin, and a sheet that hands it on to
// a map application (Waze, Google Maps, Apple Maps). Coordinates of (0, 0)
// mean unknown: the screen geocodes the address and shows the pin when the
// answer comes. While they are unknown the map applications get the address
// as a search; no pin is ever put at (0, 0).
class MapViewController : public ViewController, public GeocodeAddressDelegate, public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Map";
  static constexpr double kRegionMeters = 1000;

  MapViewController(std::string address, double latitude, double longitude, int32_t listingDbId,
                    std::string dbDisplayName);

  void getCoordinatesAndSetMapView();
  void setMapView();
  // The map-application sheet.
  void launchMapURL();
  // Opens the application a sheet button names.
  void openMapApplication(const std::string& buttonTitle);
  // What each button opens; none for a button that opens nothing.
  std::string wazeURL() const;
  std::string googleMapsURL() const;
  std::string appleMapsURL() const;

  const std::string& fullAddress() const { return fullAddress_; }
  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  bool coordinatesKnown() const { return latitude_ != 0 || longitude_ != 0; }
  const std::shared_ptr<MapView>& mapView() const { return mapView_; }
  const std::shared_ptr<BarButtonItem>& launchWebSiteButton() const { return launchWebSiteButton_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  void geocodeRequestDone(const Done& answer) override;
  void geocodeRequestFailed(const Failed& answer) override;

 private:
  std::string fullAddress_;
  double latitude_;
  double longitude_;
  int32_t listingDbId_;
  std::string dbDisplayName_;
  SafeAreaLayout safeArea_;
  std::shared_ptr<MapView> mapView_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<BarButtonItem> launchWebSiteButton_;
};

}  // namespace kestrova
