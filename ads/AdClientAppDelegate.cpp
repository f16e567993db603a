/*
 * Connects the application life cycle to the ad client, the tracker store and notifications.
 * Launch keeps the tracker, registers notification kinds, routes local notifications to the
 * delegate and holds back a launch push payload. The first activation replays that payload through
 * addMessageFromRemoteNotification, which picks how a push message is shown by its display kind
 * and reports it opened. Going to the background or terminating writes the banner and pop-up
 * counters and the beacon state.
 */
#include "ads/AdClientAppDelegate.h"

#include "ads/AdClientPushMessage.h"
#include "ads/TrackerDatabase.h"
#include "engine/AdClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/LocalNotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"

#include <cmath>

namespace kestrova {
namespace {

constexpr const char* OkTitle = "OK";

// A beacon notice is shown only while it is younger than its expiry.
bool isBeaconNoticeCurrent(const nlohmann::json& beaconInfo) {
  // A missing or non-integer notifExpire stays 0, and the notice then never expires.
  int64_t expiry = 0;
  if (auto it = beaconInfo.find("notifExpire"); it != beaconInfo.end() && it->is_number_integer()) {
    expiry = it->get<int64_t>();
  }
  std::optional<TimeInterval> scheduled;
  if (auto it = beaconInfo.find("notifDate"); it != beaconInfo.end()) {
    // The date is taken as a number of seconds or as whatever PropertyList::dateValue reads as a
    // date.
    scheduled = it->is_number() ? std::optional<TimeInterval>(it->get<double>()) : PropertyList::dateValue(*it);
  }
  if (expiry == 0 || !scheduled) return true;
  // Example: with expiry 3600, a notice scheduled 3599.7 seconds ago truncates to 3599 and is
  // current; one 3600.2 seconds ago truncates to 3600 and is dropped.
  return std::trunc(Clock::current() - *scheduled) < static_cast<double>(expiry);
}

// A local notification presented while the application runs goes to its delegate.
void deliverToApplicationDelegate(const LocalNotification& notification) {
  Application& app = Application::shared();
  // With no delegate set, the notification goes nowhere.
  if (auto delegate = app.delegate()) {
    delegate->didReceiveLocalNotification(
        app, {{"identifier", notification.identifier}, {"alertBody", notification.alertBody},
              {"userInfo", notification.userInfo}});
  }
}

}  // namespace

bool AdClientAppDelegate::didFinishLaunching(Application& app, const nlohmann::json& options) {
  sharedTracker_ = TrackerDatabase::sharedTracker();
  app.registerForRemoteNotifications({"badge", "sound", "alert"});
  LocalNotificationCenter::shared().setDeliveryHandler(deliverToApplicationDelegate);
  if (options.is_object()) {
    // Only an object of options is searched; the payload is kept rather than shown, and waits for
    // didBecomeActive.
    if (auto it = options.find(Application::LaunchOptionsRemoteNotificationKey); it != options.end()) {
      remoteNotifReceivedWhenAppNotInUse_ = true;
      remoteNotifInfo_ = *it;
    }
  }
  // The first use creates and starts the ad client.
  if (auto client = AdClient::sharedAdClient()) client->turnOnBeaconMonitoring();
  return true;
}

void AdClientAppDelegate::didBecomeActive(Application&) {
  if (!remoteNotifReceivedWhenAppNotInUse_) return;
  // The payload is moved out and the flag cleared before showing, so a later activation does not
  // show it again.
  const nlohmann::json payload = std::move(remoteNotifInfo_);
  remoteNotifReceivedWhenAppNotInUse_ = false;
  remoteNotifInfo_ = nullptr;
  addMessageFromRemoteNotification(payload, false);
}

void AdClientAppDelegate::didEnterBackground(Application&) { flushAdvertCountersAndBeacons(); }

void AdClientAppDelegate::willTerminate(Application&) { flushAdvertCountersAndBeacons(); }

void AdClientAppDelegate::flushAdvertCountersAndBeacons() {
  // Written counters leave memory, so a second flush in a row adds no rows.
  auto tracker = sharedTracker_ ? sharedTracker_ : TrackerDatabase::sharedTracker();
  tracker->insertAdvertDataIntoDatabase('b');
  tracker->insertAdvertDataIntoDatabase('p');
  if (auto client = AdClient::sharedAdClient()) client->saveBeaconInfo();
}

std::string AdClientAppDelegate::deviceTokenText(const std::vector<uint8_t>& deviceToken) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(deviceToken.size() * 2);
  for (uint8_t byte : deviceToken) {
    // High digit first: byte 0x3A becomes "3A", so a 32-byte token gives 64 characters.
    text += Digits[byte >> 4];
    text += Digits[byte & 0x0F];
  }
  return text;
}

void AdClientAppDelegate::didRegisterForRemoteNotifications(Application&, const std::vector<uint8_t>& deviceToken) {
  if (deviceToken.empty()) return;
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setString(DeviceTokenKey, deviceTokenText(deviceToken));
  defaults.synchronize();
  // The token is stored and synchronized before the upload, which is built with the current shared
  // client and the injected transport.
  UploadDeviceToken(AdClient::sharedAdClient(), transport_).uploadDeviceTokenToServer();
}

void AdClientAppDelegate::didReceiveRemoteNotification(Application& app, const nlohmann::json& payload) {
  // Whether the application was active is passed on for subclasses; the base shows the message the
  // same way either way.
  addMessageFromRemoteNotification(payload, app.state() == Application::State::Active);
}

void AdClientAppDelegate::addMessageFromRemoteNotification(const nlohmann::json& payload, bool) {
  using Display = AdClientPushMessage::Display;
  const AdClientPushMessage message = AdClientPushMessage::fromPayload(payload);
  auto client = AdClient::sharedAdClient();
  bool shown = true;
  // OwnLinkPage wraps the link in the bundled page and shows it in the client's web view, or
  // alerts when the page or client is missing. SystemLink opens the link and alerts if that fails.
  // Html needs a client. Alert only alerts.
  switch (message.display()) {
    case Display::OwnLinkPage: {
      auto page = Bundle::readResource(AdClientPushMessage::LinkPageName, AdClientPushMessage::LinkPageType);
      if (page && client) {
        client->displayAdClientWebViewHtml(AdClientPushMessage::linkPage(*page, message.link), message.title(),
                                           message.message(), message.notificationId);
      } else {
        showAlert(message.title(), message.message());
      }
      break;
    }
    case Display::SystemLink:
      if (!Application::shared().openURL(message.link)) showAlert(message.title(), message.message());
      break;
    case Display::Html:
      if (client) {
        client->displayAdClientWebViewHtml(message.html, message.title(), message.message(), message.notificationId);
      }
      break;
    case Display::Alert:
      showAlert(message.title(), message.message());
      break;
    case Display::Nothing:
      Log::warning("A push message without link, page or text was not shown");
      shown = false;
      break;
  }
  // Opened is reported for every kind but Nothing, even when an alert stood in for the page or
  // link; a message without a notification id is not reported.
  if (shown && client && !message.notificationId.empty()) {
    client->sendPushNotificationLiveTrackingToServer(message.notificationId, "opened");
  }
}

void AdClientAppDelegate::didReceiveLocalNotification(Application&, const nlohmann::json& notification) {
  if (!notification.is_object()) return;
  const nlohmann::json userInfo = notification.value("userInfo", nlohmann::json::object());
  // Only an expired beacon notice is dropped; a notification without a beaconInfo object is always
  // shown.
  if (userInfo.is_object() && userInfo.contains("beaconInfo") && userInfo["beaconInfo"].is_object() &&
      !isBeaconNoticeCurrent(userInfo["beaconInfo"])) {
    return;
  }
  auto body = notification.find("alertBody");
  // The body becomes the alert's title, with an empty message; a missing body gives an empty
  // title.
  showAlert(body != notification.end() && body->is_string() ? body->get<std::string>() : std::string(), "");
}

void AdClientAppDelegate::showAlert(const std::string& title, const std::string& message) {
  auto alert = AlertController::make(title, message);
  alert->addButton(OkTitle, AlertController::ButtonStyle::Cancel);
  alert->show();
}

}  // namespace kestrova
