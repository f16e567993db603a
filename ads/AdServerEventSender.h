#pragma once

#include "ads/AdvertEventSender.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kestrova {

// Reports advert events ("bannerclick" under /banners) and push-message
// events ("notifyaction" under /messages) to the ad server as they happen.
// Each is one form POST with the common fields, the event's fields and the
// location fields of the moment; replies are ignored and nothing is retried.
// Used on the main thread.
class AdServerEventSender : public AdvertEventSender {
 public:
  // The location fields to add (none without a fix).
  using LocationFields = std::function<FormFields()>;

  AdServerEventSender(int32_t bannerVersion, LocationFields locationFields,
                      HttpTransport& transport = HttpTransport::shared());

  // "adType" (the advert's type), "bannerID" (unsigned), "action", "clickDate".
  // An advert without an id sends nothing.
  void sendAdvertEvent(const AdClientAdvert& advert, const std::string& action) override;
  // "adType" "PUSH_NOTIFICATION", "messageID", "action", "actionDate". An
  // empty message id sends nothing.
  void sendPushMessageEvent(const std::string& messageId, const std::string& action);

 private:
  void post(const char* basePath, const char* path, FormFields eventFields);

  int32_t bannerVersion_;
  LocationFields locationFields_;
  HttpTransport& transport_;
};

}  // namespace kestrova
