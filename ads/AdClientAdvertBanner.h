#pragma once

#include "ads/AdClientAdvert.h"

#include <string>

namespace kestrova {

// A banner advert: an advert that may also carry a two-line text banner.
// The colours are passed to the banner page as they stand in the file.
class AdClientAdvertBanner : public AdClientAdvert {
 public:
  // The advert's attributes, then the five keys of its "TEXT" object; without
  // that object all five stay empty.
  void setValuesFromDict(const nlohmann::json& advert) override;

  std::string lineOneText;
  std::string lineTwoText;
  std::string backgroundColor;
  std::string lineOneColor;
  std::string lineTwoColor;
};

}  // namespace kestrova
