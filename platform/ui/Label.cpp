/*
 * Label's link taps and sizing: a tap is matched to a link by its address, and size comes from the
 * text measurer.
 */
#include "platform/ui/Label.h"

#include "platform/ui/TextMeasurer.h"

namespace kestrova {

// The first link whose address matches wins; a missing handler still counts the tap as handled.
bool Label::tapLink(const std::string& url) {
  for (const auto& link : links_) {
    if (link.url == url) {
      if (linkHandler_) linkHandler_(url);
      return true;
    }
  }
  return false;
}

Size Label::sizeThatFits(Size available) const {
  return TextMeasurer::size(text_, font_, available.width, numberOfLines_);
}

}  // namespace kestrova
