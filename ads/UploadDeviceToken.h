#pragma once

#include "engine/AdClient.h"
#include "platform/net/HttpTransport.h"

#include <memory>

namespace kestrova {

// Registers the push device token with the ad server
// (/clientlocation/register). The reply is ignored; nothing is retried.
// Used on the main thread.
class UploadDeviceToken {
 public:
  // Where the application stores the token (upper-case hexadecimal text).
  static constexpr const char* kDeviceTokenKey = "DeviceToken";

  // Asks `adClient` (the shared client when none is given) for the user level.
  explicit UploadDeviceToken(std::shared_ptr<AdClient> adClient = nullptr,
                             HttpTransport& transport = HttpTransport::shared());

  // Posts the device fields, "registrationCode" and, when the application
  // data has one, "userLevel". Does nothing without a stored token.
  void uploadDeviceTokenToServer();

 private:
  std::shared_ptr<AdClient> adClient_;
  HttpTransport& transport_;
};

}  // namespace kestrova
