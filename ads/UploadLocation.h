#pragma once

#include "engine/AdClient.h"
#include "platform/net/HttpTransport.h"

#include <memory>

namespace kestrova {

// Reports the ad client's last location fix to the ad server
// (/clientlocation/location). The reply is ignored; nothing is retried.
// Used on the main thread.
class UploadLocation {
 public:
  // Reads the fix of `adClient` (the shared client when none is given).
  explicit UploadLocation(std::shared_ptr<AdClient> adClient = nullptr,
                          HttpTransport& transport = HttpTransport::shared());

  // Posts the device fields and the location fields. Does nothing while the
  // ad client has no fix.
  void uploadLocationToServer();

 private:
  std::shared_ptr<AdClient> adClient_;
  HttpTransport& transport_;
};

}  // namespace kestrova
