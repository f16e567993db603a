/*
 * Both kinds of event build their own fields and go through post(). It puts the common device
 * fields first, then the event's fields, then the location fields when a provider is set, and
 * sends one form POST to the ad server's configured address.
 */
#include "ads/AdServerEventSender.h"

#include "ads/AdClientAdvert.h"
#include "ads/AdServerFields.h"
#include "platform/foundation/Clock.h"
#include "platform/net/ServerConfiguration.h"

namespace kestrova {

AdServerEventSender::AdServerEventSender(int32_t bannerVersion, LocationFields locationFields, HttpTransport& transport)
    : bannerVersion_(bannerVersion), locationFields_(std::move(locationFields)), transport_(transport) {}

void AdServerEventSender::sendAdvertEvent(const AdClientAdvert& advert, const std::string& action) {
  // An id of 0 stands for no advert, so nothing is sent.
  if (advert.advertId == 0) return;
  post("/banners", "bannerclick",
       {{"adType", advert.type},
        {"bannerID", AdServerFields::unsignedId(advert.advertId)},
        {"action", action},
        {"clickDate", AdServerFields::wholeSeconds(Clock::current())}});
}

void AdServerEventSender::sendPushMessageEvent(const std::string& messageId, const std::string& action) {
  if (messageId.empty()) return;
  post("/messages", "notifyaction",
       {{"adType", "PUSH_NOTIFICATION"},
        {"messageID", messageId},
        {"action", action},
        {"actionDate", AdServerFields::wholeSeconds(Clock::current())}});
}

void AdServerEventSender::post(const char* basePath, const char* path, FormFields eventFields) {
  FormFields fields = AdServerFields::common(bannerVersion_);
  fields.insert(fields.end(), eventFields.begin(), eventFields.end());
  // An empty function adds nothing, and so does a provider that returns no fields.
  if (locationFields_) {
    FormFields location = locationFields_();
    fields.insert(fields.end(), location.begin(), location.end());
  }
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::AdServer).url(basePath), transport_);
  // The callbacks are empty, so the reply and any failure are dropped.
  client.postForm(path, fields, HttpCallbacks{});
}

}  // namespace kestrova
