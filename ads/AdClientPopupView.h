#pragma once

#include "ads/AdClientPopupViewDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/WebViewNavigationDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrova {

class AdClient;
class AdClientAdvert;
class AdClientAdvertPopup;
class Button;
class Timer;
class WebView;

// A pop-up advert laid over a screen: the advert's best-fitting picture in a
// rounded web view with a close button. It counts the advert as viewed when
// the same advert is still on screen 2 seconds after its page loaded (or when
// it is closed after that load), reports a tap on the picture and opens its
// link with the system, and counts closings. The delegate is held weakly:
// the screen holds the view. Main thread only.
class AdClientPopupView : public View, public WebViewNavigationDelegate {
 public:
  static constexpr int CloseButtonTag = 10;
  static constexpr const char* CloseIconName = "close_icon_3.png";
  static constexpr double ViewCheckSeconds = 2.0;

  // Made and set up; an empty client means the shared one.
  static std::shared_ptr<AdClientPopupView> make(Rect frame, std::shared_ptr<AdClient> adClient = nullptr);
  explicit AdClientPopupView(Rect frame);

  // Takes the next pop-up advert (preferring the one of `listingId`, -1 for
  // none) and draws it. True when its picture is on disk and loading.
  bool showNext(int64_t listingId = -1);
  // Shows the advert at `index` of the client's current pop-up list; its id,
  // or -1 when the index is outside the list or the advert cannot be drawn.
  int32_t displayAdvertAtIndex(int32_t index);
  // -1 when there is no current advert.
  int32_t getCurrentAdvertId() const;
  int32_t getCurrentAdvertCount() const;
  int32_t getCurrentAdvertIndex() const;
  std::shared_ptr<AdClientAdvertPopup> getCurrentAdClientAdvertPopup() const { return current_; }

  // What the close button does: the view check, then one "dismissed", then the delegate.
  void closePopup();

  void setDelegate(std::weak_ptr<AdClientPopupViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Counts in the tracker store's pop-up counters.
  static void addTracking(const AdClientAdvert& advert, int32_t shownIncrement, int32_t clickedIncrement,
                          int32_t dismissedIncrement);

  const std::shared_ptr<WebView>& webView() const { return webView_; }
  const std::shared_ptr<Button>& closeButton() const { return closeButton_; }
  const Rect& webViewMaxFrame() const { return webViewMaxFrame_; }
  const Rect& closeButtonFrame() const { return closeButtonFrame_; }

  // A touch on the view's own background, beside the picture and the close
  // button, goes to the screen below.
  std::shared_ptr<View> hitTest(Point point) override;

  // The web view's navigation decisions and page loads.
  void decidePolicy(WebView& webView, const NavigationAction& action,
                    std::function<void(NavigationPolicy)> decisionHandler) override;
  void didFinishNavigation(WebView& webView) override;

 private:
  void setUp(std::shared_ptr<AdClient> adClient);
  bool setUpPopup();
  // Counts the view once when the tracked advert is still shown.
  void trackPopupViewed();
  void click(const std::string& url);

  std::shared_ptr<AdClient> adClient_;
  std::shared_ptr<AdClientAdvertPopup> current_;
  std::shared_ptr<AdClientAdvertPopup> startTracking_;
  std::shared_ptr<WebView> webView_;
  std::shared_ptr<Button> closeButton_;
  Rect webViewMaxFrame_;
  Rect closeButtonFrame_;
  std::shared_ptr<Timer> viewTrackerTimer_;
  std::weak_ptr<AdClientPopupViewDelegate> delegate_;
};

}  // namespace kestrova
