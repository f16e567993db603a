/*
 * Works out the geometry and HTML of a pop-up advert. Size keys such as "R_0320_0480" are split on
 * underscores into a width and a height, their ratio is compared with the wanted shape to choose
 * an image file, and page() wraps that file in a linked img tag sized by the frame's orientation.
 */
#include "ads/AdClientPopupPage.h"

#include "ads/AdClientAdvert.h"
#include "ads/AdClientLinks.h"
#include "platform/ui/HtmlTemplate.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace kestrova {
namespace {

struct KeySize {
  double width = 0;
  double height = 0;
};

// "R_0320_0480": the width and height pieces; a piece that is no number reads 0.
KeySize keySize(std::string_view key) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= key.size()) {
    const size_t end = key.find('_', start);
    // The last piece runs to the end of the key; a key without an underscore gives one piece, so
    // both numbers read 0.
    pieces.push_back(key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  auto number = [&](size_t index) {
    if (index >= pieces.size()) return 0.0;
    int64_t value = 0;
    // from_chars stops at the first non-digit and leaves value at 0 when no digit starts the
    // piece; "0320" reads 320.
    std::from_chars(pieces[index].data(), pieces[index].data() + pieces[index].size(), value);
    return static_cast<double>(value);
  };
  return KeySize{number(1), number(2)};
}

// A zero height gives shape 0 instead of dividing by zero.
double shape(double width, double height) { return height == 0 ? 0 : std::fabs(width / height); }

}  // namespace

Rect AdClientPopupPage::webViewMaxFrame(const Rect& viewFrame) {
  // Insets 25 on the left, right and top and ends at the view's bottom: a view of (0,0,375,667)
  // gives (25,25,325,642).
  return Rect(25, viewFrame.minY() + 25, viewFrame.width() - 50, viewFrame.height() - 25);
}

Rect AdClientPopupPage::closeButtonFrame(const Rect& webViewFrame) {
  // For the frame (25,25,325,642) the 35-point button lands at (333,3), about half outside the web
  // view's top right corner.
  return Rect(webViewFrame.minX() + webViewFrame.width() - 17, webViewFrame.minY() - 22, 35, 35);
}

std::string AdClientPopupPage::imageName(const AdClientAdvert& advert, Size size, Size fallback) {
  const double wanted = size.height != 0 ? shape(size.width, size.height) : shape(fallback.width, fallback.height);
  const std::string* best = nullptr;
  double bestDistance = 0;
  double bestWidthDistance = 0;
  for (const auto& [key, name] : advert.imageNames) {
    const KeySize keyed = keySize(key);
    const double distance = std::fabs(wanted - shape(keyed.width, keyed.height));
    const double widthDistance = std::fabs(size.width - keyed.width);
    // With a wanted size of 300 by 450 (shape 0.667), keys R_0320_0480 and R_0640_0960 share that
    // shape, so width distances 20 and 340 choose the first; on a full tie the earlier key stays.
    if (!best || distance < bestDistance || (distance == bestDistance && widthDistance < bestWidthDistance)) {
      best = &name;
      bestDistance = distance;
      bestWidthDistance = widthDistance;
    }
  }
  return best ? *best : std::string();
}

std::string AdClientPopupPage::page(std::string_view link, std::string_view imageName, const Rect& maxFrame) {
  const bool landscape = maxFrame.width() > maxFrame.height();
  const std::string width = landscape ? "auto" : "100%";
  const std::string height = landscape ? "100%" : "auto";
  // A link that is no page link leaves the href empty, so the picture links nowhere.
  const std::string href = AdClientLinks::isPageLink(link) ? HtmlTemplate::escape(link) : std::string();
  return "<meta name=\"viewport\" content=\"width=" + width +
         ", initial-scale=1\"><body id=\"1\" style=\"margin:0;padding:0;width:100%;height:100%;"
         "background-color:#ffffff\"><a href=\"" +
         href + "\"><img src=\"" + HtmlTemplate::escape(imageName) + "\" style=\"margin:0;padding:0;width:" + width +
         ";height:" + height + "\" align=\"middle\" alt=\"Red dot\"></a></body>";
}

}  // namespace kestrova
