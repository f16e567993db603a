/*
 * Implements the shared application object: life-cycle transitions that call the delegate and post
 * notifications, URL opening with recorded and scriptable answers, and screen, device and
 * orientation facts. Every transition method checks the current state first and returns early when
 * it has nothing to do, so repeated calls do not repeat callbacks. becomeActive runs
 * enterForeground first when in the background, and enterBackground runs resignActive first, so
 * the delegate always hears the steps in the phone's order. reset puts every field back to its
 * default value for the next test.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace kestrova {
namespace {

// Lower-cases the text before the first colon: "Mailto:a@b" gives "mailto". No colon, or a colon
// at the start, gives an empty scheme.
std::string schemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  // Cast to unsigned char, because std::tolower on a negative char value is undefined.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

Application& Application::shared() {
  static Application app;
  return app;
}

void Application::post(const char* name) { NotificationCenter::defaultCenter().post(name, this); }

bool Application::launch() { return launch(nlohmann::json::object()); }

bool Application::launch(const nlohmann::json& options) {
  // Starts from Inactive whatever the earlier state, so becomeActive below always reaches Active
  // and posts.
  state_ = State::Inactive;
  // Without a delegate, launching counts as a success.
  const bool result = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
  post(DidFinishLaunchingNotification);
  becomeActive();
  return result;
}

void Application::resignActive() {
  // Only an active application resigns; from Inactive or Background this is a no-op.
  if (state_ != State::Active) return;
  if (delegate_) delegate_->willResignActive(*this);
  post(WillResignActiveNotification);
  state_ = State::Inactive;
}

void Application::enterBackground() {
  // From Active this first sends willResignActive, then the background calls; repeated calls stay
  // silent.
  resignActive();
  if (state_ == State::Background) return;
  state_ = State::Background;
  if (delegate_) delegate_->didEnterBackground(*this);
  post(DidEnterBackgroundNotification);
}

void Application::enterForeground() {
  // Leaves the application Inactive; becomeActive is what makes it Active.
  if (state_ != State::Background) return;
  if (delegate_) delegate_->willEnterForeground(*this);
  post(WillEnterForegroundNotification);
  state_ = State::Inactive;
}

void Application::becomeActive() {
  if (state_ == State::Background) enterForeground();
  if (state_ == State::Active) return;
  state_ = State::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  post(DidBecomeActiveNotification);
}

void Application::terminate() {
  // Terminating notifies the delegate and observers but leaves the state as it was.
  if (delegate_) delegate_->willTerminate(*this);
  post(WillTerminateNotification);
}

bool Application::isOwnURL(const std::string& url) const {
  const std::string scheme = schemeOf(url);
  // A URL with no scheme is never one of the application's own.
  return !scheme.empty() && std::find(ownSchemes_.begin(), ownSchemes_.end(), scheme) != ownSchemes_.end();
}

bool Application::canOpenURL(const std::string& url) const {
  // A scripted opener decides every answer, including the application's own schemes.
  if (canOpen_) return canOpen_(url);
  if (isOwnURL(url)) return true;
  static const char* const known[] = {"http", "https", "tel", "telprompt", "sms", "mailto", "maps"};
  const std::string scheme = schemeOf(url);
  for (const char* k : known) {
    if (scheme == k) return true;
  }
  return false;
}

bool Application::openURL(const std::string& url) {
  // Every URL is recorded before it is checked, so refused ones also appear in openedURLs.
  openedURLs_.push_back(url);
  if (isOwnURL(url)) {
    // Later, not inside the caller: the system delivers it on a later turn of the loop.
    RunLoop::main().post([url] { Application::shared().handleURL(url); });
    return true;
  }
  // For any other address, the result is the canOpenURL answer.
  return canOpenURL(url);
}

bool Application::handleURL(const std::string& url) { return handleURL(url, nlohmann::json::object()); }

bool Application::handleURL(const std::string& url, const nlohmann::json& options) {
  // With no delegate, the URL is not handled.
  return delegate_ ? delegate_->openURL(*this, url, options) : false;
}

bool Application::continueUserActivity(const UserActivity& activity) {
  // The delegate must accept the activity's type first; otherwise continueUserActivity is never
  // called.
  if (!delegate_ || !delegate_->willContinueUserActivity(*this, activity.activityType)) return false;
  return delegate_->continueUserActivity(*this, activity);
}

void Application::registerForRemoteNotifications(std::vector<std::string> types) {
  notificationTypes_ = std::move(types);
  registeredForRemote_ = true;
}

std::shared_ptr<ViewController> Application::rootViewController() const {
  auto window = keyWindow();
  return window ? window->rootViewController() : nullptr;
}

Size Application::screenSize() const {
  if (screenSize_) return *screenSize_;
  return isPad() ? Size{768, 1024} : Size{375, 667};
}

void Application::setScreen(Size size, float scale) {
  screenSize_ = size;
  scale_ = scale;
}

bool Application::isPad() const { return Device::isPad(); }

std::string Application::systemVersion() const { return Device::current().systemVersion; }

// atoi reads the leading digits: "17.0" gives 17, and a version that does not start with a number
// gives 0.
int Application::systemMajorVersion() const { return std::atoi(systemVersion().c_str()); }

Application::Orientation Application::interfaceOrientation() const {
  auto window = keyWindow();
  if (!window) return orientation_;
  // The screen that fills the window: the root, or the last full-screen presentation.
  std::shared_ptr<ViewController> shown;
  // Takes the first screen, and then the last full-screen one after it. For root, full-screen A,
  // then an alert over the current context, the result is A.
  for (const auto& screen : window->presentationStack()) {
    if (!shown || screen->modalPresentationStyle() == ViewController::PresentationStyle::FullScreen) shown = screen;
  }
  // With no screens in the window, every orientation counts as supported.
  const OrientationMask supported = shown ? shown->supportedInterfaceOrientations() : kAllOrientations;
  if (supported & maskOf(orientation_)) return orientation_;
  for (auto o : {Orientation::Portrait, Orientation::LandscapeLeft, Orientation::LandscapeRight,
                 Orientation::PortraitUpsideDown}) {
    if (supported & maskOf(o)) return o;
  }
  // When the screen supports no orientation (mask 0), the device orientation is kept.
  return orientation_;
}

InterfaceStyle Application::userInterfaceStyle() const {
  return systemMajorVersion() >= 13 ? style_ : InterfaceStyle::Light;
}

void Application::recordPresented(const std::shared_ptr<ViewController>& screen) { presented_.push_back(screen); }

void Application::reset() {
  // Focus is given up before the keyboard is reset, so no responder is left editing.
  if (auto first = View::firstResponder()) first->resignFirstResponder();
  Keyboard::reset();
  NavigationBar::resetAppearance();
  state_ = State::Inactive;
  delegate_.reset();
  keyWindow_.reset();
  canOpen_ = nullptr;
  openedURLs_.clear();
  ownSchemes_.clear();
  handedOver_.clear();
  notificationTypes_.clear();
  registeredForRemote_ = false;
  badge_ = 0;
  screenSize_.reset();
  scale_ = 2;
  orientation_ = Orientation::Portrait;
  style_ = InterfaceStyle::Light;
  safeArea_ = {};
  presented_.clear();
}

}  // namespace kestrova
