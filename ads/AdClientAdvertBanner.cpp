/*
 * Reads a banner advert: first the shared advert attributes through the base class, then the five
 * text and colour strings of its nested "TEXT" object.
 */
#include "ads/AdClientAdvertBanner.h"

#include "ads/SmartBannerFields.h"

namespace kestrova {

void AdClientAdvertBanner::setValuesFromDict(const nlohmann::json& advert) {
  AdClientAdvert::setValuesFromDict(advert);
  const nlohmann::json& text = SmartBannerFields::member(advert, "TEXT");
  lineOneText = SmartBannerFields::text(text, "LineOneText");
  lineTwoText = SmartBannerFields::text(text, "LineTwoText");
  lineOneColor = SmartBannerFields::text(text, "LineOneColor");
  lineTwoColor = SmartBannerFields::text(text, "LineTwoColor");
  backgroundColor = SmartBannerFields::text(text, "BackgroundColor");
}

}  // namespace kestrova
