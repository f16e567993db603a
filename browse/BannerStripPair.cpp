/*
 * Keeps a screen's two banner strips at its top and bottom edges, with the content between them.
 * The screen calls place while building its view, then bind and didAppear on each appearance,
 * stopRotating when it is covered, and layOut in each layout pass. appeared_ links place to
 * didAppear, so the strips redraw once after each placement. Each strip is bound with the other as
 * its sibling.
 */
#include "browse/BannerStripPair.h"

#include "engine/AdClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "shell/AppDelegateState.h"

#include <algorithm>

namespace kestrova {

BannerStripPair::BannerStripPair()
    : top_(AdClientBannerView::make(Rect())), bottom_(AdClientBannerView::make(Rect())) {}

Rect BannerStripPair::place(Size size) {
  const auto suggested = AdClient::getSuggestedBannerAdSize(size.width);
  // Scales the suggested shape to the full width: a suggested 320×50 at width 375 gives 375 ×
  // 0.15625 ≈ 58.6.
  const float height = size.width * static_cast<float>(suggested.height / suggested.width);
  top_->setFrame(Rect(0, 0, size.width, height));
  bottom_->setFrame(Rect(0, size.height - height, size.width, height));
  // Cleared so the next didAppear redraws both strips once.
  appeared_ = false;
  // The content sits between the strips; its height is clamped to zero when the two strips
  // together are taller than the view.
  return Rect(0, height, size.width, std::max(0.0f, size.height - 2 * height));
}

void BannerStripPair::setDelegate(const std::weak_ptr<AdClientBannerViewDelegate>& delegate) {
  top_->setDelegate(delegate);
  bottom_->setDelegate(delegate);
}

void BannerStripPair::bind(std::shared_ptr<AdClient> adClient) {
  // Each strip takes the other as its sibling, so both are bound before either shows an advert.
  top_->initBannerValues(adClient, {bottom_});
  bottom_->initBannerValues(adClient, {top_});
  for (const auto& strip : {top_, bottom_}) {
    strip->showNext();
    strip->rotateBannerAds(true, AdClientBannerView::DefaultRotationSeconds);
  }
}

void BannerStripPair::didAppear() {
  if (!appeared_) {
    top_->refreshCurrentBanner();
    bottom_->refreshCurrentBanner();
    appeared_ = true;
  }
  // Only the top strip's rotation restarts on every appearance; the bottom strip's rotation is
  // started by bind.
  top_->rotateBannerAds(true, AdClientBannerView::DefaultRotationSeconds);
}

void BannerStripPair::stopRotating() {
  top_->rotateBannerAds(false, AdClientBannerView::DefaultRotationSeconds);
  bottom_->rotateBannerAds(false, AdClientBannerView::DefaultRotationSeconds);
}

void BannerStripPair::layOut(View& screenView, View& content) {
  const Rect bounds = screenView.frame();
  const auto suggested = AdClient::getSuggestedBannerAdSize(bounds.width());
  const auto width = static_cast<float>(suggested.width);
  const auto height = static_cast<float>(suggested.height);
  const float ratio = height / width;
  const Rect top = top_->frame();
  // The comparison is against the suggested size, but the new shape keeps the strip's own width
  // and origin, scaled by the suggested ratio.
  if (top.width() != width || top.height() != height) {
    top_->setFrame(Rect(top.minX(), top.minY(), top.width(), top.width() * ratio));
  }
  const Rect bottom = bottom_->frame();
  if (bottom.width() != width || bottom.height() != height) {
    const float h = bottom.width() * ratio;
    // The bottom strip keeps its bottom edge: the new y is the old maxY less the new height.
    bottom_->setFrame(Rect(bottom.minX(), bottom.maxY() - h, bottom.width(), h));
  }
  // This overrides the edge kept above: the strip's bottom moves to the view's height less the
  // bottom safe-area inset.
  if (AppDelegateState::adjustsLayoutsForSafeAreas() && Application::shared().systemMajorVersion() >= 11) {
    const Rect b = bottom_->frame();
    const float inset = Application::shared().safeAreaInsets().bottom;
    bottom_->setFrame(Rect(b.minX(), bounds.height() - inset - b.height(), b.width(), b.height()));
  }
  const Rect c = content.frame();
  const float contentTop = top_->frame().maxY();
  const float contentBottom = bottom_->frame().minY();
  // Read after both strips are final, so the content follows any safe-area move; its height is
  // clamped to zero if the strips overlap.
  content.setFrame(Rect(c.minX(), contentTop, c.width(), std::max(0.0f, contentBottom - contentTop)));
}

}  // namespace kestrova
