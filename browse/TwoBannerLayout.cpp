/*
 * Sizes two banners to the suggested ad size's aspect ratio, keeping each one's width, pins the
 * bottom banner to its bottom edge or above the bottom safe area, and stretches the content
 * between them.
 */
#include "browse/TwoBannerLayout.h"

#include "engine/AdClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "shell/AppDelegateState.h"

#include <algorithm>

namespace kestrova {

void TwoBannerLayout::apply(View& screenView, View& topBanner, View& bottomBanner, View& content) {
  const Rect bounds = screenView.frame();
  const auto suggested = AdClient::getSuggestedBannerAdSize(bounds.width());
  const auto width = static_cast<float>(suggested.width);
  const auto height = static_cast<float>(suggested.height);
  // With a suggested 320 x 50 the ratio is 0.15625, so a banner 375 wide becomes about 58.6 high.
  const float ratio = height / width;
  const Rect top = topBanner.frame();
  // Only a frame that differs from the suggested size changes; its origin and width stay.
  if (top.width() != width || top.height() != height) {
    topBanner.setFrame(Rect(top.minX(), top.minY(), top.width(), top.width() * ratio));
  }
  const Rect bottom = bottomBanner.frame();
  if (bottom.width() != width || bottom.height() != height) {
    const float h = bottom.width() * ratio;
    // The bottom edge stays put: the new top is the old bottom minus the new height.
    bottomBanner.setFrame(Rect(bottom.minX(), bottom.maxY() - h, bottom.width(), h));
  }
  if (AppDelegateState::adjustsLayoutsForSafeAreas() && Application::shared().systemMajorVersion() >= 11) {
    const Rect b = bottomBanner.frame();
    const float inset = Application::shared().safeAreaInsets().bottom;
    // With a screen 812 high, a bottom inset of 34 and a banner 50 high, the banner's top is 728.
    bottomBanner.setFrame(Rect(b.minX(), bounds.height() - inset - b.height(), b.width(), b.height()));
  }
  const Rect c = content.frame();
  const float contentTop = topBanner.frame().maxY();
  const float contentBottom = bottomBanner.frame().minY();
  // When the banners overlap, the content height is clamped to zero.
  content.setFrame(Rect(c.minX(), contentTop, c.width(), std::max(0.0f, contentBottom - contentTop)));
}

}  // namespace kestrova
