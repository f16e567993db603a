/*
 * Runs the log-in screen. loadView builds the heading, the two log-in buttons, the menu button and
 * a hidden spinner, and viewDidLoad styles them and connects the buttons and the Google sign-in
 * client to this object. The own-account button pushes a LoginWebViewController. A Google sign-in
 * arrives in didSignIn, which hands the server auth code and the submitted session token to a
 * GoogleLoginAccess. Its requestComplete either shows an alert on failure, or sets
 * displayLoginAlertAndExit_ and runs checkLoginStatus. The status result comes back through
 * loginInfoRequestDone, and that flag decides whether it ends in an alert and a pop.
 */
#include "shell/LogInViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/GoogleLoginAccess.h"
#include "shell/LoginConfirmation.h"
#include "shell/LoginWebViewController.h"
#include "shell/MenuButton.h"
#include "shell/SafeAreaLayout.h"
#include "shell/SessionTokenStore.h"

namespace kestrova {

LogInViewController::LogInViewController() : ViewController("LogInViewController"), LinkForwardingScreen(kScreenName) {}

// The layout resource: the heading, the Google button and the own-account
// button down the middle, the menu button at the bottom left.
void LogInViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  // Widths keep even margins. On a 375-point screen the heading spans 20 to 355 and both buttons
  // 40 to 335. The own-account button starts at 164, 20 points below the Google button's bottom at
  // 144.
  titleLabel_ = std::make_shared<Label>(Rect(20, 40, screen.width - 40, 30), "Log in or register with Quillary");
  titleLabel_->setAlignment(Label::Alignment::Center);
  googleLoginButton_ = GoogleSignInButton::make(Rect(40, 100, screen.width - 80, 44));
  tarnwickLoginButton_ = Button::make(Button::Type::System, Rect(40, 164, screen.width - 80, 44));
  tarnwickLoginButton_->setTitle("Log in with a Quillary account");
  // Placed against the full screen height; viewWillLayoutSubviews later lifts it into the view
  // that is actually left.
  menuButton_ = MenuButton::make(Rect(8, screen.height - 40, 32, 32));
  // Left at the origin; LoginConfirmation::requestStatus centres it when a status check starts.
  activityIndicator_ = std::make_shared<ActivityIndicator>(Rect(0, 0, 20, 20));
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
           titleLabel_, googleLoginButton_, tarnwickLoginButton_, menuButton_, activityIndicator_}) {
    view()->addSubview(v);
  }
}

void LogInViewController::viewDidLoad() {
  setTitle("Login");
  view()->setBackgroundColor(fontsAndColors_.lightGrayBackgroundColor());
  // The returned token is not used here; didSignIn and the status check read it later through
  // submitted().
  SessionTokenStore().ensureSubmitted();
  // Until a Google code has been accepted, a finished status check neither alerts nor closes the
  // screen.
  displayLoginAlertAndExit_ = false;
  sideMenu_.forget();
  activityIndicator_->setHidden(true);
  // Must follow loadView, because it reads and resizes the frames made there.
  styleForDevice();
  tarnwickLoginButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { loginWithTarnwick(); });
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  GoogleSignIn& signIn = GoogleSignIn::sharedInstance();
  // The sign-in client reports to didSignIn on this object and presents its pages over this
  // controller.
  signIn.setDelegate(sharedAs<GoogleSignInDelegate>());
  signIn.setPresentingViewController(sharedAs<ViewController>());
}

void LogInViewController::styleForDevice() {
  const bool pad = Application::shared().isPad();
  titleLabel_->setFont(FontsAndColors::font(fontsAndColors_.boldFontName(), pad ? 40 : 20));
  titleLabel_->setTextColor(fontsAndColors_.darkBlueColor());
  tarnwickLoginButton_->setBackgroundColor(Color::white());
  tarnwickLoginButton_->setBorderWidth(1);
  tarnwickLoginButton_->setBorderColor(fontsAndColors_.lightGrayBackgroundColor());
  tarnwickLoginButton_->setTitleColor(fontsAndColors_.grayTextColor());
  tarnwickLoginButton_->setTitleFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 32 : 16));
  // Phones keep loadView's frames; only the pad doubles the button heights.
  if (!pad) return;
  const Rect google = googleLoginButton_->frame();
  // On the pad the Google button grows from 44 to 88 points tall, spanning 100 to 188. The
  // own-account button then moves to 218 (30 below) and also becomes 88 tall.
  googleLoginButton_->setFrame(Rect(google.minX(), google.minY(), google.width(), google.height() * 2));
  const Rect own = tarnwickLoginButton_->frame();
  tarnwickLoginButton_->setFrame(
      Rect(own.minX(), googleLoginButton_->frame().maxY() + 30, own.width(), own.height() * 2));
  MenuButton::enlargeForPad(*menuButton_, 8, 8);
}

void LogInViewController::viewWillAppear(bool) {
  auto* stack = navigationController();
  auto* container = slideOutContainer();
  // Lets the slide-out container's pan gesture start on the navigation bar; with no stack or no
  // container nothing is added.
  if (stack && container) stack->navigationBarView()->addGestureRecognizer(container->panGestureRecognizer());
}

void LogInViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "LoginViewController");
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
}

// The menu button sits at the bottom of the view: clear of the bottom safe
// area, and never below the view (which the navigation bar makes shorter
// than the screen the layout was made for).
void LogInViewController::viewWillLayoutSubviews() {
  const float inset = SafeAreaLayout::bottomInsetToClear();
  const Rect menu = menuButton_->frame();
  // For example, a 603-point-high view with no inset and a 32-point button gives 571. The 627 set
  // in loadView for a 667-point screen is below that, so the button moves up to 571.
  const float lowest = view()->frame().height() - inset - menu.height();
  // Keeps the loadView position only when there is no bottom inset and the button already sits at
  // or above the lowest allowed y.
  if (inset <= 0 && menu.minY() <= lowest) return;
  menuButton_->setFrame(Rect(menu.minX(), lowest, menu.width(), menu.height()));
}

void LogInViewController::loginWithTarnwick() {
  // Without a navigation stack the button does nothing.
  if (auto* stack = navigationController()) stack->push(std::make_shared<LoginWebViewController>(), true);
}

void LogInViewController::revealSideMenu() { sideMenu_.toggle(*this); }

// A null user still leads to a submission, just with no code; the error argument is not read.
void LogInViewController::didSignIn(GoogleSignIn&, const GoogleSignInUser* user, const Error*) {
  auto access = GoogleLoginAccess::make();
  access->setDelegate(sharedAs<GoogleLoginAccessDelegate>());
  access->submitGoogleAccessToken(user ? user->serverAuthCode : std::nullopt, SessionTokenStore().submitted());
}

void LogInViewController::requestComplete(const nlohmann::json& result) {
  // A refused code only logs and alerts. The flag stays as it was, so the screen remains open for
  // another try.
  if (GoogleLoginAccessDelegate::failedIn(result)) {
    Log::error("Failed to post Google Access Token: {}", GoogleLoginAccessDelegate::messageIn(result));
    AlertController::okAlert("", kGoogleLoginFailedMessage)->show();
    return;
  }
  // Set before the check so that loginInfoRequestDone later alerts and closes the screen.
  displayLoginAlertAndExit_ = true;
  checkLoginStatus();
}

void LogInViewController::checkLoginStatus() {
  // True means a request is pending, and its result arrives in loginInfoRequestDone.
  if (LoginConfirmation::requestStatus(sharedAs<LoginInfoDownloadDelegate>(), *activityIndicator_, view()->bounds())) {
    return;
  }
  // No submitted token: the status failure is reported and the screen closed only after a Google
  // code was accepted.
  if (!displayLoginAlertAndExit_) return;
  AlertController::okAlert("", LoginConfirmation::kStatusFailedMessage)->show();
  close();
}

void LogInViewController::loginInfoRequestDone(const nlohmann::json& result) {
  // finishStatus answers the flag; when it is false the screen stays open and nothing else
  // happens.
  if (!LoginConfirmation::finishStatus(result, displayLoginAlertAndExit_, *activityIndicator_)) return;
  // The side menu is shut before the pop so it does not stay open over the previous screen.
  sideMenu_.closeIfOpened(*this);
  close();
}

// Pops this screen, when it is still the top of its stack.
void LogInViewController::close() {
  auto* stack = navigationController();
  // Pops without animation, and only when this screen is on top; if the web log-in page was pushed
  // above it, nothing is popped.
  if (stack && stack->topViewController().get() == this) stack->pop(false);
}

}  // namespace kestrova
