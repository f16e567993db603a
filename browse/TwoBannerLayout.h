#pragma once

namespace kestrova {

class View;

// The layout pass of a screen with a banner strip at its top, one at its
// bottom and its content between them: each strip whose size differs from the
// suggested banner size takes the suggested shape at its own width (the top
// strip keeping its top edge, the bottom strip its bottom edge); when the
// application keeps layouts clear of the safe area (system 11 or later) the
// bottom strip sits on the bottom safe-area edge; the content keeps its x and
// width and spans from the top strip's bottom to the bottom strip's top.
class TwoBannerLayout {
 public:
  static void apply(View& screenView, View& topBanner, View& bottomBanner, View& content);
};

}  // namespace kestrova
