/*
 * Declares the callbacks an application makes for launch, activation and backgrounding,
 * termination, opened URLs, continued user activities and remote or local notifications. Each
 * virtual has a default body, so a subclass overrides only what it needs. The defaults return true
 * for launching and false for the other boolean calls.
 */
#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/UserActivity.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

class Application;

// The application's life-cycle and notification calls. Every method is optional.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application& app, const nlohmann::json& options) { return true; }
  virtual void willResignActive(Application& app) {}
  virtual void didEnterBackground(Application& app) {}
  virtual void willEnterForeground(Application& app) {}
  virtual void didBecomeActive(Application& app) {}
  virtual void willTerminate(Application& app) {}
  virtual bool openURL(Application& app, const std::string& url, const nlohmann::json& options) { return false; }
  // Whether the application will continue an activity of that type, and continuing it.
  virtual bool willContinueUserActivity(Application& app, const std::string& activityType) { return false; }
  virtual bool continueUserActivity(Application& app, const UserActivity& activity) { return false; }
  // The token is handed over as raw bytes; any text form of it is for the override to make.
  virtual void didRegisterForRemoteNotifications(Application& app, const std::vector<uint8_t>& deviceToken) {}
  virtual void didFailToRegisterForRemoteNotifications(Application& app, const Error& error) {}
  virtual void didReceiveRemoteNotification(Application& app, const nlohmann::json& payload) {}
  virtual void didReceiveLocalNotification(Application& app, const nlohmann::json& notification) {}
};

}  // namespace kestrova
