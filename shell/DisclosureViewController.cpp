#include "shell/DisclosureViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/AppSettings.h"
#include "shell/LinkClickController.h"
#include "shell/MenuButton.h"
#include "shell/UserDefaultsKeys.h"

namespace kestrova {
namespace {

// From the accept button's top to the bottom of the view.
constexpr float kAcceptBottomMargin = 60;
// Shown when the bundle lacks the text, so the screen still explains itself.
constexpr const char* kMissingText =
    "<html><body><p>The disclosure text is missing from this installation.</p></body></html>";

}  // namespace

DisclosureViewController::DisclosureViewController() : ViewController("DisclosureViewController") {}

// The layout resource: the menu button at the top left, the accept button
// along the bottom; the web view is added above the accept button on load.
void DisclosureViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  menuButton_ = MenuButton::make(Rect(8, 8, 32, 32));
  acceptButton_ =
      Button::make(Button::Type::System, Rect(20, screen.height - kAcceptBottomMargin, screen.width - 40, 44));
  acceptButton_->setTitle("Accept");
  view()->addSubview(menuButton_);
  view()->addSubview(acceptButton_);
}

void DisclosureViewController::viewDidLoad() {
  setTitle("Disclosure");
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  acceptButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { acceptButtonAction(); });
  const bool pad = Application::shared().isPad();
  if (pad) {
    MenuButton::enlargeForPad(*menuButton_, 5, 8);
  }
  acceptButton_->setTitleFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 30 : 15));

  disclosureWebView_ = std::make_shared<WebView>(webViewFrame());
  view()->addSubview(disclosureWebView_);

  disclosureVersion_ = kDisclosureVersion;
  disclosureAccepted_ = true;
  if (AppSettings().disclosureAgreed() < disclosureVersion_) {
    disclosureAccepted_ = false;
    navigationItem().setHidesBackButton(true);
    menuButton_->setHidden(true);
  }

  auto text = Bundle::readResource("disclosure", "html");
  if (!text) Log::error("The resource disclosure.html is missing");
  disclosureWebView_->loadHTMLString(text ? *text : kMissingText, "");
}

void DisclosureViewController::viewWillAppear(bool) {
  if (disclosureAccepted_) {
    if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  } else {
    holdUntilAccepted(true);
  }
}

void DisclosureViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName("Disclosure", "DisclosureViewController");
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
}

void DisclosureViewController::viewWillDisappear(bool) { holdUntilAccepted(false); }

void DisclosureViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  // The accept button keeps its margin to the bottom of the view, as the
  // layout resource anchors it.
  const Rect accept = acceptButton_->frame();
  acceptButton_->setFrame(Rect(accept.minX(), view()->frame().height() - kAcceptBottomMargin, accept.width(),
                               accept.height()));
  if (disclosureWebView_) disclosureWebView_->setFrame(webViewFrame());
}

Rect DisclosureViewController::webViewFrame() {
  return Rect(0, 0, view()->frame().width(), acceptButton_->frame().minY());
}

// The swipe back leaves a screen as the back button does; it is held off
// while the disclosure waits for acceptance.
void DisclosureViewController::holdUntilAccepted(bool hold) {
  auto* stack = navigationController();
  if (!stack || hold == holdingSwipeBack_) return;
  if (hold) swipeBackWasEnabled_ = stack->isInteractivePopEnabled();
  stack->setInteractivePopEnabled(hold ? false : swipeBackWasEnabled_);
  holdingSwipeBack_ = hold;
}

void DisclosureViewController::acceptButtonAction() {
  AppSettings settings;
  settings.setInteger(UserDefaultsKeys::kDisclosureAgreed, disclosureVersion_);
  settings.synchronize();
  disclosureAccepted_ = true;
  navigationItem().setHidesBackButton(false);
  menuButton_->setHidden(false);
  holdUntilAccepted(false);
  if (auto* stack = navigationController()) stack->pop(true);
}

void DisclosureViewController::revealSideMenu() { LinkClickController::revealSideMenu(*this); }

}  // namespace kestrova
