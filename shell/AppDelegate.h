#pragma once

#include "ads/AdClientAppDelegate.h"
#include "platform/foundation/CookieStorage.h"
#include "platform/ui/UserActivity.h"
#include "shell/AppDelegateState.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class HomeViewController;
class ViewController;

// The application's delegate. Over the ad library's base (which runs first
// in every call but entering the foreground), it runs the launch sequence:
// the window, the analytics service and crash reporter, the Google sign-in
// client, the "aid" cookie, the root (a slide-out container with the menu's
// stack behind the home screen's stack), the shell's state, the version
// bookkeeping and the "open_app" usage event. It records pushed message ids,
// routes application links ("quillary://details?id=..",
// "quillary://magazine_details?..") to the front screen and universal links
// to the detail screen, and keeps the (empty) object store saved at
// termination. Main thread only.
class AppDelegate : public AdClientAppDelegate, public AppDelegateState {
 public:
  // What the version bookkeeping does at a launch.
  enum class VersionStep { Nothing, StoreVersion, ExcludeFromBackupAndStoreVersion };

  static constexpr const char* kCookieName = "aid";
  static constexpr const char* kObjectStoreFile = "quillary.sqlite";
  static constexpr double kBackupExclusionBelowVersion = 2.23;
  // The application's two Google sign-in client identifiers (public values).
  static constexpr const char* kGoogleClientID =
      "480126935172-k2b9q7m4x1c8v5n3j6h0d4s7f2g9a1e5.apps.googleusercontent.com";
  static constexpr const char* kGoogleServerClientID =
      "480126935172-p8t3w6y1r4u7i0o2l5z9x3c6v8b1n4m7.apps.googleusercontent.com";

  // `transport` carries the device-token upload of the base.
  explicit AppDelegate(HttpTransport& transport = HttpTransport::shared());

  bool didFinishLaunching(Application& app, const nlohmann::json& options) override;
  void willEnterForeground(Application& app) override;
  void willTerminate(Application& app) override;
  bool openURL(Application& app, const std::string& url, const nlohmann::json& options) override;
  bool willContinueUserActivity(Application& app, const std::string& activityType) override;
  bool continueUserActivity(Application& app, const UserActivity& activity) override;
  void addMessageFromRemoteNotification(const nlohmann::json& payload, bool appWasInUse) override;

  // "quillary://details?id=N" opens listing N, "quillary://magazine_details?
  // sectionName=..&sectionType=T[&id=N]" a feed section (at item N) on the
  // front screen; anything else, a negative id or a section that does not
  // exist gives false.
  bool openQuillaryURL(const std::string& url);
  // Stores the "aid" cookie (the advertising identifier followed by "]") for
  // the product's web domain, replacing the one stored before.
  void loadHTTPCookies();
  static HttpCookie aidCookie();
  // Makes sure the object store exists; nothing is ever put in it, so there
  // is nothing more to save.
  void saveContext();

  // The launch's version rule: nothing when the stored version is the
  // current one; backup exclusion of the data folders on a first launch or
  // after an update from a version below 2.23 (read in single precision);
  // and then the new version is stored.
  static VersionStep versionStep(const std::optional<std::string>& lastVersionRun, const std::string& currentVersion);

  const std::shared_ptr<HomeViewController>& homeViewController() const { return home_; }

 private:
  void buildRoot(Application& app);
  static void configureSignIn();
  void bookkeepVersion();
  void enlargeBarsOnPad(const Application& app);
  std::shared_ptr<ViewController> frontScreen() const;

  std::shared_ptr<HomeViewController> home_;
};

}  // namespace kestrova
