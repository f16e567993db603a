/*
 * Reads the stored device token, joins it to the ad server's device fields and, when the ad
 * client's application data has one, the user level, then posts the form to the ad server's
 * /clientlocation register action with empty callbacks.
 */
#include "ads/UploadDeviceToken.h"

#include "ads/AdServerFields.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

namespace kestrova {

UploadDeviceToken::UploadDeviceToken(std::shared_ptr<AdClient> adClient, HttpTransport& transport)
    : adClient_(adClient ? std::move(adClient) : AdClient::sharedAdClient()), transport_(transport) {}

void UploadDeviceToken::uploadDeviceTokenToServer() {
  const std::optional<std::string> token = UserDefaults::standard().stringForKey(kDeviceTokenKey);
  // Without a stored token nothing is built or sent.
  if (!token) return;
  FormFields fields = AdServerFields::deviceUpload();
  fields.emplace_back("registrationCode", *token);
  if (adClient_) {
    const nlohmann::json appData = adClient_->getAppData({"UserLevel"});
    if (appData.is_object() && appData.contains("UserLevel")) {
      const nlohmann::json& level = appData["UserLevel"];
      // A string level goes as it is; any other JSON value goes as the text JsonText::dump makes
      // of it.
      fields.emplace_back("userLevel", level.is_string() ? level.get<std::string>() : JsonText::dump(level));
    }
  }
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::AdServer).url("/clientlocation"), transport_);
  client.postForm("register", fields, HttpCallbacks{});
}

}  // namespace kestrova
