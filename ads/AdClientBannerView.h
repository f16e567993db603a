#pragma once

#include "ads/AdClientBannerViewDelegate.h"
#include "platform/ui/Control.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class AdClient;
class AdClientAdvert;
class AdClientAdvertBanner;
class TapGestureRecognizer;
class Timer;
class WebView;

// The advert strip that screens put at their top and bottom. It shows one
// banner advert at a time in a web view (the advert's image for the strip's
// width, else a two-line text banner), rotates adverts on a timer while the
// screen shows it, avoids what its sibling strips show, counts each advert
// shown and tapped in the tracker store, and routes a tap: the application's
// own links to the system's link handling, links to own sites to the in-app
// browser, other links to the system. After a tap it sends touch-up-inside.
//
// Siblings and the delegate are held weakly: strips and screens point at each
// other. Main thread only.
class AdClientBannerView : public Control {
 public:
  static constexpr const char* LinkTitle = "Banner Link";
  // What a strip that shows a picture is read as.
  static constexpr const char* AccessibilityLabel = "Advert";
  static constexpr int32_t DefaultRotationSeconds = 10;

  // Made with its web view and tap recogniser, bound to the shared ad client.
  static std::shared_ptr<AdClientBannerView> make(Rect frame);
  explicit AdClientBannerView(Rect frame);
  // Stops the rotation: the timer goes with the strip.
  ~AdClientBannerView() override;

  // The built-in banner shown when there is no advert: id 0, no images.
  static std::shared_ptr<AdClientAdvertBanner> makeDefaultBanner();

  // Binds the strip to a client and its siblings, forgets what it counted and
  // takes (without drawing) the next advert not shown by a sibling.
  void initBannerValues(std::shared_ptr<AdClient> adClient,
                        const std::vector<std::shared_ptr<AdClientBannerView>>& siblings);
  void addSiblingAdClientBannerView(const std::shared_ptr<AdClientBannerView>& sibling);

  // Takes the next advert, preferring the one of `listingId` (-1: none), and draws it.
  void showNext(int64_t listingId = -1);
  void refreshCurrentBanner();
  // Starts (every `seconds`, 10 when below 1) or stops the rotation. A running
  // rotation keeps its interval.
  void rotateBannerAds(bool on, int32_t seconds);
  bool isRotating() const;

  std::shared_ptr<AdClientAdvertBanner> getCurrentAdClientAdvertBanner() const { return current_; }
  // The adverts the sibling strips show now, in sibling order.
  std::vector<std::shared_ptr<AdClientAdvert>> getSiblingAdClientAdvertBanners() const;

  // Also fits the web view to the new size.
  void setFrame(const Rect& frame);

  void setDelegate(std::weak_ptr<AdClientBannerViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<AdClientBannerViewDelegate> delegate() const { return delegate_.lock(); }

  // Counts in the tracker store's banner counters.
  static void addTracking(const AdClientAdvert& advert, int32_t shownIncrement, int32_t clickedIncrement);

  const std::shared_ptr<WebView>& webView() const { return webView_; }
  const std::shared_ptr<TapGestureRecognizer>& tapRecognizer() const { return tapRecognizer_; }
  // The id of the advert last counted as shown; -1 when none since binding.
  int32_t lastAdNum() const { return lastAdNum_.value_or(-1); }

  // What a tap on the strip does.
  void handleTap();

 protected:
  void layoutSubviews() override;

 private:
  void setUp();
  // The client's adverts were read again: the one shown may be gone or a
  // built-in stand-in, so the strip takes the next from the new list.
  void advertsRead();
  void setUpBanner();
  // Shows the advert's image; false when it has none for this width or the file is no picture.
  bool showImageBanner();
  void showTextBanner();
  void routeLink(const AdClientAdvertBanner& advert);

  std::shared_ptr<AdClient> adClient_;
  std::shared_ptr<WebView> webView_;
  std::shared_ptr<TapGestureRecognizer> tapRecognizer_;
  std::shared_ptr<Timer> itsTimer_;
  std::shared_ptr<AdClientAdvertBanner> current_;
  int64_t listingId_ = -1;       // the listing the screen last asked adverts for
  std::optional<int32_t> lastAdNum_;  // an advert may have the id -1, so "none" is its own state
  std::vector<std::weak_ptr<AdClientBannerView>> siblings_;
  std::weak_ptr<AdClientBannerViewDelegate> delegate_;
};

}  // namespace kestrova
