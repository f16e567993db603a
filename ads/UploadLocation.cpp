/*
 * Posts the ad client's location to the ad server's /clientlocation location action as a form: the
 * device fields first, then one field per member of the location parameters.
 */
#include "ads/UploadLocation.h"

#include "ads/AdServerFields.h"
#include "platform/foundation/JsonText.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

namespace kestrova {

UploadLocation::UploadLocation(std::shared_ptr<AdClient> adClient, HttpTransport& transport)
    : adClient_(adClient ? std::move(adClient) : AdClient::sharedAdClient()), transport_(transport) {}

void UploadLocation::uploadLocationToServer() {
  // A missing client and a client without a fix both end here before any field is built.
  if (!adClient_ || !adClient_->getCurrentLocation()) return;
  FormFields fields = AdServerFields::deviceUpload();
  const nlohmann::json location = adClient_->getLocationParams();
  if (location.is_object()) {
    for (const auto& [name, value] : location.items()) {
      // String values go unquoted; numbers and other values go as JsonText::dump text.
      fields.emplace_back(name, value.is_string() ? value.get<std::string>() : JsonText::dump(value));
    }
  }
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::AdServer).url("/clientlocation"), transport_);
  client.postForm("location", fields, HttpCallbacks{});
}

}  // namespace kestrova
