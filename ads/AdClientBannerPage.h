#pragma once

#include "platform/ui/Geometry.h"

#include <string>
#include <string_view>

namespace kestrova {

class AdClientAdvertBanner;

// The pages a banner strip shows: the text banner filled into the page
// template "banner.html", and the image page. Every text that comes from the
// advert file is escaped; colours must be six hexadecimal digits.
class AdClientBannerPage {
 public:
  static constexpr const char* TemplateName = "banner";
  static constexpr const char* TemplateType = "html";
  static constexpr const char* DefaultBackgroundColor = "499DBD";
  static constexpr const char* DefaultLineColor = "FFFFFF";

  // The template with its placeholders filled for a web view of `size`
  // points: sizes truncated toward zero, the advert's colours and lines.
  static std::string textBanner(std::string_view pageTemplate, const AdClientAdvertBanner& advert, Size size);
  // A page that shows the image file `imageName`, found relative to the page's base address.
  static std::string imageBanner(std::string_view imageName);
  // The advert image size key for a strip of this width ("R_0480_0050" or "R_0320_0050").
  static std::string imageKey(float stripWidth);
  // The six hexadecimal digits of a colour written "499DBD" or "0xFFFFFF";
  // `fallback` for anything else.
  static std::string color(std::string_view text, std::string_view fallback);
};

}  // namespace kestrova
