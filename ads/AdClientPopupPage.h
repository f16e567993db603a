#pragma once

#include "platform/ui/Geometry.h"

#include <string>
#include <string_view>

namespace kestrova {

class AdClientAdvert;

// The arithmetic and the page of a pop-up advert: where its web view and
// close button go in the pop-up view, which of the advert's images fits the
// web view's shape best, and the page that shows that image.
class AdClientPopupPage {
 public:
  // The largest frame the web view may take in a pop-up view of `viewFrame`.
  static Rect webViewMaxFrame(const Rect& viewFrame);
  // The close button sits over the web view's top right corner.
  static Rect closeButtonFrame(const Rect& webViewFrame);

  // The image file name of the size key whose shape (width over height, in
  // floating point) is nearest to the shape of `size`; on equal shapes the
  // key nearest in width. When `size` has no height the shape of `fallback`
  // is used. Empty when the advert has no images.
  static std::string imageName(const AdClientAdvert& advert, Size size, Size fallback);

  // The page showing `imageName` (relative to the page's base address),
  // linked to `link` when that is a link an advert page may hold, and sized to
  // fit `maxFrame`: by height when it is wider than high, else by width.
  static std::string page(std::string_view link, std::string_view imageName, const Rect& maxFrame);
};

}  // namespace kestrova
