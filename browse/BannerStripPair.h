#pragma once

#include "ads/AdClientBannerView.h"
#include "ads/AdClientBannerViewDelegate.h"

#include <memory>

namespace kestrova {

class AdClient;
class View;

// The two banner strips of a screen with one at its top and one at its
// bottom, each the other's only sibling: bound to a location's ad client at
// every appearance, redrawn at the first appearance after the screen's view
// loaded, rotating every 10 seconds while the screen shows, and laid out
// around the screen's content. Main thread only.
class BannerStripPair {
 public:
  BannerStripPair();

  // Places the strips across the top and the bottom of a screen view of
  // `size`, in the suggested banner shape, as the view is loaded; answers
  // the content's frame between them.
  Rect place(Size size);

  const std::shared_ptr<AdClientBannerView>& top() const { return top_; }
  const std::shared_ptr<AdClientBannerView>& bottom() const { return bottom_; }
  void setDelegate(const std::weak_ptr<AdClientBannerViewDelegate>& delegate);

  // Binds both strips to the client (none: no adverts), shows their next
  // adverts and starts their rotation.
  void bind(std::shared_ptr<AdClient> adClient);
  // The screen appeared: the first time the strips redraw their adverts.
  void didAppear();
  void stopRotating();

  // The layout pass: each strip whose size differs from the suggested banner
  // size takes the suggested shape at its own width (the top strip keeping
  // its top edge, the bottom strip its bottom edge); when the application
  // keeps layouts clear of the safe area (system 11 or later) the bottom
  // strip sits on the bottom safe-area edge; the content keeps its x and
  // width and spans from the top strip's bottom to the bottom strip's top.
  void layOut(View& screenView, View& content);

 private:
  std::shared_ptr<AdClientBannerView> top_;
  std::shared_ptr<AdClientBannerView> bottom_;
  bool appeared_ = false;  // since the strips were placed
};

}  // namespace kestrova
