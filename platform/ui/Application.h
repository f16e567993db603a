#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ViewController;
class Window;

// The running application: its state and the delegate's life-cycle calls, the
// key window, the screen and device facts screens ask for, URL opening and
// notification registration (recorded, with scriptable answers), and the log
// of presented screens that tests read.
class Application {
 public:
  enum class State { Active, Inactive, Background };
  enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
  // A set of orientations, as screens state which they support.
  using OrientationMask = unsigned;
  static constexpr OrientationMask maskOf(Orientation o) { return 1u << static_cast<unsigned>(o); }
  static constexpr OrientationMask kPortraitOnly = 1u << static_cast<unsigned>(Orientation::Portrait);
  static constexpr OrientationMask kAllOrientations = 0xF;
  static constexpr OrientationMask kAllButUpsideDown =
      kAllOrientations & ~(1u << static_cast<unsigned>(Orientation::PortraitUpsideDown));

  static constexpr const char* DidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
  static constexpr const char* WillResignActiveNotification = "ApplicationWillResignActiveNotification";
  static constexpr const char* DidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
  static constexpr const char* WillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
  static constexpr const char* DidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
  static constexpr const char* WillTerminateNotification = "ApplicationWillTerminateNotification";

  // The launch option that holds the push payload the application was started for.
  static constexpr const char* LaunchOptionsRemoteNotificationKey = "remoteNotification";

  static Application& shared();

  State state() const { return state_; }
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  // The process entry's calls, in the phone's order.
  bool launch();  // with no launch options
  bool launch(const nlohmann::json& options);
  void resignActive();
  void enterBackground();
  void enterForeground();
  void becomeActive();
  void terminate();

  // Opening URLs: recorded; the answer of canOpenURL is scriptable (by default
  // http, https, tel, telprompt, sms, mailto and maps open, and the
  // application's own schemes). An address of one of the application's own
  // schemes comes back to it through handleURL, from the main queue, as the
  // system hands it over.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  void setURLOpener(std::function<bool(const std::string&)> canOpen) { canOpen_ = std::move(canOpen); }
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // The URL schemes the application declares (lower case, without ":").
  void setOwnURLSchemes(std::vector<std::string> schemes) { ownSchemes_ = std::move(schemes); }
  bool isOwnURL(const std::string& url) const;
  // What the application handed to the system other than an address to open
  // (a copied text, a sent message, a saved contact), each said as a person
  // would read it ("copied ..."); the text presentation shows it below the screen.
  void noteHandedOver(std::string description) { handedOver_.push_back(std::move(description)); }
  const std::vector<std::string>& handedOver() const { return handedOver_; }
  // Hands a URL to the delegate as if another application had opened it.
  bool handleURL(const std::string& url);  // with no options
  bool handleURL(const std::string& url, const nlohmann::json& options);
  // Hands an activity to the delegate as the system does: it is continued
  // only when the delegate says it will continue activities of its type.
  bool continueUserActivity(const UserActivity& activity);

  void registerForRemoteNotifications(std::vector<std::string> types);
  const std::vector<std::string>& registeredNotificationTypes() const { return notificationTypes_; }
  bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
  int64_t iconBadgeNumber() const { return badge_; }
  void setIconBadgeNumber(int64_t badge) { badge_ = badge; }

  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }
  std::shared_ptr<ViewController> rootViewController() const;

  // The screen: phone-sized (375 x 667, scale 2) or pad-sized (768 x 1024) by the
  // device idiom, unless set; orientation and safe-area insets are settable.
  Size screenSize() const;
  float screenScale() const { return scale_; }
  void setScreen(Size size, float scale = 2);
  bool isPad() const;
  std::string systemVersion() const;
  // The major part of the system version, e.g. 17 for "17.0".
  int systemMajorVersion() const;
  // The device's orientation.
  Orientation orientation() const { return orientation_; }
  void setOrientation(Orientation orientation) { orientation_ = orientation; }
  // The orientation the interface is drawn in: the device's when the screen
  // shown supports it, else the first one the screen supports (portrait first).
  Orientation interfaceOrientation() const;
  // The light or dark style colours are drawn in; below version 13 always light.
  InterfaceStyle userInterfaceStyle() const;
  void setUserInterfaceStyle(InterfaceStyle style) { style_ = style; }
  const EdgeInsets& safeAreaInsets() const { return safeArea_; }
  void setSafeAreaInsets(EdgeInsets insets) { safeArea_ = insets; }

  // Every screen presented modally, in order (alerts included).
  void recordPresented(const std::shared_ptr<ViewController>& screen);
  const std::vector<std::shared_ptr<ViewController>>& presentedLog() const { return presented_; }

  // Back to a fresh state (tests): no delegate, window, records or focus.
  void reset();

 private:
  void post(const char* name);

  State state_ = State::Inactive;
  std::shared_ptr<ApplicationDelegate> delegate_;
  std::weak_ptr<Window> keyWindow_;
  std::function<bool(const std::string&)> canOpen_;
  std::vector<std::string> openedURLs_;
  std::vector<std::string> ownSchemes_;
  std::vector<std::string> handedOver_;
  std::vector<std::string> notificationTypes_;
  bool registeredForRemote_ = false;
  int64_t badge_ = 0;
  std::optional<Size> screenSize_;
  float scale_ = 2;
  Orientation orientation_ = Orientation::Portrait;
  InterfaceStyle style_ = InterfaceStyle::Light;
  EdgeInsets safeArea_;
  std::vector<std::shared_ptr<ViewController>> presented_;
};

}  // namespace kestrova
