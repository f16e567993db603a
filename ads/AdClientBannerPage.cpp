/*
 * Builds the HTML a banner strip loads. textBanner fills a page template's PH_ placeholders from
 * an advert and a size, and imageBanner wraps one image file in a full-size link. imageKey names
 * the image size for a strip width, and color checks colour text and falls back to a default.
 */
#include "ads/AdClientBannerPage.h"

#include "ads/AdClientAdvertBanner.h"
#include "engine/AdClient.h"
#include "platform/ui/HtmlTemplate.h"

#include <fmt/core.h>

#include <cctype>
#include <cmath>

namespace kestrova {
namespace {

// Truncates toward zero before printing, so 50 * 0.4 = 20.0 gives "20" and 23.45 gives "23", never
// a decimal point.
std::string whole(double value) { return std::to_string(static_cast<int64_t>(std::trunc(value))); }

}  // namespace

std::string AdClientBannerPage::textBanner(std::string_view pageTemplate, const AdClientAdvertBanner& advert,
                                           Size size) {
  // Pixel sizes are truncated: a 320.7 by 50 frame gives width 320 and half width 320 / 2 + 1 =
  // 161.
  const int64_t width = static_cast<int64_t>(std::trunc(size.width));
  const int64_t height = static_cast<int64_t>(std::trunc(size.height));
  // The line and font heights use the untruncated height: 50 gives line height 50 * 0.5 - 2 = 23
  // and font height 20.
  const double frameHeight = size.height;
  const HtmlTemplate::Values values = {
      {"PH_ROTATE_VALUE", "rotate_0"},
      {"PH_HALF_WIDTH", std::to_string(width / 2 + 1)},
      {"PH_HALF_HEIGHT", std::to_string(height / 2 + 1)},
      {"PH_WIDTH", std::to_string(width)},
      {"PH_HEIGHT", std::to_string(height)},
      {"PH_BACKGROUND_COLOR", color(advert.backgroundColor, DefaultBackgroundColor)},
      {"PH_LINE_HEIGHT", whole(frameHeight * 0.5 - 2)},
      {"PH_FONT_HEIGHT", whole(frameHeight * 0.4)},
      {"PH_LINE_ONE_COLOR", color(advert.lineOneColor, DefaultLineColor)},
      {"PH_LINE_ONE_TEXT", HtmlTemplate::escape(advert.lineOneText)},
      {"PH_LINE_TWO_COLOR", color(advert.lineTwoColor, DefaultLineColor)},
      {"PH_LINE_TWO_TEXT", HtmlTemplate::escape(advert.lineTwoText)},
  };
  return HtmlTemplate::fill(pageTemplate, values);
}

std::string AdClientBannerPage::imageBanner(std::string_view imageName) {
  return "<body id=\"1\" style=\"margin:0;padding:0;width:100%;height:100%;background-color:#ffffff\">"
         "<a href=\"\"><img src=\"" +
         HtmlTemplate::escape(imageName) +
         "\" style=\"margin:0;padding:0;width:100%;height:100%\" align=\"middle\" alt=\"Red dot\"></a></body>";
}

std::string AdClientBannerPage::imageKey(float stripWidth) {
  const AdClient::BannerSize size = AdClient::getSuggestedBannerAdSize(stripWidth);
  return fmt::format("R_{:04}_{:04}", static_cast<int>(size.width), static_cast<int>(size.height));
}

std::string AdClientBannerPage::color(std::string_view text, std::string_view fallback) {
  // Only an eight-character text loses its 0x prefix: "0xFFFFFF" becomes "FFFFFF", while "0xFFFF"
  // keeps its x and falls back. Letter case is kept as given.
  if (text.size() == 8 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) text.remove_prefix(2);
  if (text.size() != 6) return std::string(fallback);
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::string(fallback);
  }
  return std::string(text);
}

}  // namespace kestrova
