#pragma once

#include <string>

namespace kestrova {

class AdClientAdvert;

// Reports an advert event ("click", "view") to the ad server. The banner
// controller hands events of adverts that have an id to the sender it is given.
class AdvertEventSender {
 public:
  virtual ~AdvertEventSender() = default;
  virtual void sendAdvertEvent(const AdClientAdvert& advert, const std::string& action) = 0;
};

}  // namespace kestrova
