#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// The page of the home screen's in-app notification strip: one block that
// scrolls the item's title and text upwards, endlessly. Made from a fixed
// template by plain replacement (the template's "width=100%%" stays as it
// is): every "50px" becomes the strip's height less 10 ("40.000000px" for a
// strip 50 high), "Line One" the title and "Line Two" the text, all in one
// pass. The title and text are HTML-escaped.
class NotificationStripPage {
 public:
  static const std::string& pageTemplate();
  static std::string html(std::string_view title, std::string_view info, float stripHeight);
};

}  // namespace kestrova
