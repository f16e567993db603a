#pragma once

#include "ads/UploadDeviceToken.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/ApplicationDelegate.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace kestrova {

class TrackerDatabase;

// The ad library's share of the application life cycle, the base of the
// application's own delegate (which calls each of these first). At launch it
// takes the tracker store, registers for notifications, keeps a push message
// that started the application until it is active, and starts the ad client
// with its beacon monitoring. Leaving the foreground or ending writes the
// advert counters and the beacon state. It stores and uploads the push token
// and shows push messages and local notifications (it installs the delivery
// of the local-notification centre to the application's delegate at launch).
// Main thread only.
class AdClientAppDelegate : public ApplicationDelegate {
 public:
  static constexpr const char* DeviceTokenKey = UploadDeviceToken::kDeviceTokenKey;

  // `transport` carries the device-token upload.
  explicit AdClientAppDelegate(HttpTransport& transport = HttpTransport::shared()) : transport_(transport) {}

  bool didFinishLaunching(Application& app, const nlohmann::json& options) override;
  void didBecomeActive(Application& app) override;
  void didEnterBackground(Application& app) override;
  void willTerminate(Application& app) override;
  void didRegisterForRemoteNotifications(Application& app, const std::vector<uint8_t>& deviceToken) override;
  void didReceiveRemoteNotification(Application& app, const nlohmann::json& payload) override;
  void didReceiveLocalNotification(Application& app, const nlohmann::json& notification) override;

  // Shows one push message and reports it "opened". The application's
  // delegate extends it, calling this first; the base shows the message the
  // same way whether or not the application was in use.
  virtual void addMessageFromRemoteNotification(const nlohmann::json& payload, bool appWasInUse);

  const std::shared_ptr<TrackerDatabase>& sharedTracker() const { return sharedTracker_; }
  void setSharedTracker(std::shared_ptr<TrackerDatabase> tracker) { sharedTracker_ = std::move(tracker); }
  // A push message came with the launch and waits for the first activation.
  bool hasLaunchMessage() const { return remoteNotifReceivedWhenAppNotInUse_; }

  // The token as the server receives it: two upper-case hexadecimal digits a byte.
  static std::string deviceTokenText(const std::vector<uint8_t>& deviceToken);

 private:
  void flushAdvertCountersAndBeacons();
  static void showAlert(const std::string& title, const std::string& message);

  HttpTransport& transport_;
  std::shared_ptr<TrackerDatabase> sharedTracker_;
  bool remoteNotifReceivedWhenAppNotInUse_ = false;
  nlohmann::json remoteNotifInfo_;
};

}  // namespace kestrova
