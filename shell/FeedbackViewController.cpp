/*
 * Builds a feedback form and posts the message, contact details and a device description to the
 * help-desk server. loadView creates the views in code. viewDidLoad styles them, lays them out for
 * a pad, and wires up delegates, buttons and a tap that hides the keyboard. Keyboard observers are
 * added on appearing and removed on disappearing; they inset the form so the active input stays
 * visible. Submitting checks the required fields, shows the spinner, disables the button and
 * posts. The reply reaches sent through a weak pointer, and sent shows an alert only while the
 * screen is showing.
 */
#include "shell/FeedbackViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/AsciiText.h"
#include "platform/foundation/Device.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardFormScroll.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/AppSettings.h"
#include "shell/MenuButton.h"
#include "shell/UserDefaultsKeys.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

constexpr float kHeadingHeight = 40;
constexpr float kButtonHeight = 44;

}  // namespace

// The base's weak pointer is locked only so it can be cast. The result is empty when no shared_ptr
// owns the screen.
std::weak_ptr<FeedbackViewController> FeedbackViewController::weakSelf() {
  return std::static_pointer_cast<FeedbackViewController>(weak_from_this().lock());
}

FeedbackViewController::FeedbackViewController()
    : ViewController("FeedbackViewController"), LinkForwardingScreen(kScreenName) {}

// The advertising identifier is sent uppercased, and a missing device token is written as
// "(null)".
std::string FeedbackViewController::deviceDescription() {
  const DeviceInfo device = Device::current();
  const auto token = AppSettings().text(UserDefaultsKeys::kDeviceToken);
  return fmt::format(
      "<html><body>IOS Device: {}<br>IOS Device Type: {}<br>OS Version: {}<br>App Name: {}<br>App Version: {}<br>"
      "Advertiser Id: {}<br>Device Token: {}</body></html>",
      device.model, device.machineName, device.systemVersion, device.displayName, device.shortVersion,
      asciiUppercased(device.advertisingIdentifier), token.value_or("(null)"));
}

std::string FeedbackViewController::subjectFor(const std::string& subjectText) {
  // An empty subject gives "Feedback", and "Bug" gives "Feedback: Bug".
  return subjectText.empty() ? "Feedback" : "Feedback: " + subjectText;
}

// The layout resource: a heading with the menu button over it, the form in
// a scroll view (five labelled inputs), and the send button at the bottom.
void FeedbackViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  headingLabel_ = std::make_shared<Label>(Rect(0, 0, screen.width, kHeadingHeight), "Tell us what you think");
  menuButton_ = MenuButton::make(Rect(8, 4, 32, 32));
  // The form fills the space between the heading and the button. On a screen 568 points high that
  // is 568 - 40 - 44 = 484.
  feedbackScrollView_ = std::make_shared<ScrollView>(
      Rect(0, kHeadingHeight, screen.width, screen.height - kHeadingHeight - kButtonHeight));
  submitButton_ =
      Button::make(Button::Type::System, Rect(0, screen.height - kButtonHeight, screen.width, kButtonHeight));
  submitButton_->setTitle("Send Feedback");
  activityIndicator_ = std::make_shared<ActivityIndicator>(Rect(0, 0, 20, 20));

  const float inputX = 96;
  // Inputs start 96 points from the left and keep 10 on the right, so a 320-point screen gives
  // 214-wide inputs.
  const float inputWidth = screen.width - inputX - 10;
  auto label = [](float y, const char* text) { return std::make_shared<Label>(Rect(10, y, 80, 30), text); };
  // Each input is named by the caption beside it: its placeholder only says
  // whether it must be filled.
  auto field = [&](float y, const char* caption, const char* placeholder) {
    auto input = std::make_shared<TextField>(Rect(inputX, y, inputWidth, 30));
    input->setPlaceholder(placeholder);
    input->setAccessibilityLabel(caption);
    return input;
  };
  // Rows sit at y 10, 52, 184, 226 and 268. The message view is 120 high, so the row after it
  // starts at 52 + 120 + 12 = 184.
  subjectLabel_ = label(10, "Subject");
  subjectTextField_ = field(10, "Subject", "Optional");
  messageLabel_ = label(52, "Message");
  messageTextView_ = std::make_shared<TextView>(Rect(inputX, 52, inputWidth, 120));
  messageTextView_->setAccessibilityLabel("Message");
  nameLabel_ = label(184, "Name");
  nameTextField_ = field(184, "Name", "Required");
  emailLabel_ = label(226, "Email");
  emailTextField_ = field(226, "Email", "Required");
  emailTextField_->setKeyboardType(TextField::KeyboardType::Email);
  phoneLabel_ = label(268, "Phone");
  phoneTextField_ = field(268, "Phone", "Optional");
  phoneTextField_->setKeyboardType(TextField::KeyboardType::Phone);
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
           subjectLabel_, subjectTextField_, messageLabel_, messageTextView_, nameLabel_, nameTextField_, emailLabel_,
           emailTextField_, phoneLabel_, phoneTextField_}) {
    feedbackScrollView_->addSubview(v);
  }
  // Subviews added later are drawn above earlier ones, so the spinner, added last, appears over
  // the form and the button.
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{headingLabel_, feedbackScrollView_, submitButton_,
                                                                    menuButton_, activityIndicator_}) {
    view()->addSubview(v);
  }
}

void FeedbackViewController::viewDidLoad() {
  setTitle("Quillary Feedback");
  styleViews();
  if (Application::shared().isPad()) layOutForPad();
  activeTextField_ = nullptr;
  activeTextView_ = nullptr;
  const Rect spinner = activityIndicator_->frame();
  // The spinner keeps its origin and is doubled to 40 by 40.
  activityIndicator_->setFrame(Rect(spinner.minX(), spinner.minY(), spinner.width() * 2, spinner.height() * 2));

  for (const auto& field : {subjectTextField_, nameTextField_, emailTextField_, phoneTextField_}) {
    field->setDelegate(sharedAs<TextFieldDelegate>());
  }
  messageTextView_->setDelegate(sharedAs<TextViewDelegate>());
  submitButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { submitButtonPressed(); });
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  // A tap anywhere on the form ends editing, which dismisses the keyboard.
  feedbackScrollView_->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { hideKeyboard(); }));
}

void FeedbackViewController::styleViews() {
  const bool pad = Application::shared().isPad();
  const FontsAndColors& theme = fontsAndColors_;
  // From version 13 the message view follows the dark style, its border the system gray.
  const bool dynamic = Application::shared().systemMajorVersion() >= 13;
  messageTextView_->setBackgroundColor(dynamic ? Color::dynamic(Color::white(), Color::black()) : Color::white());
  messageTextView_->setBorderWidth(0.5f);
  const Color border = dynamic ? SystemColors::gray() : Color::gray();
  // Only the border's alpha is changed, to 0.5; its gray channels are kept.
  messageTextView_->setBorderColor(Color::rgb(border.red, border.green, border.blue, 0.5f));
  messageTextView_->setCornerRadius(6);
  for (const auto& label : {subjectLabel_, messageLabel_, nameLabel_, emailLabel_, phoneLabel_}) {
    label->setFont(FontsAndColors::font(theme.fontName(), pad ? 34 : 17));
    label->setTextColor(theme.mediumBlueColor());
  }
  const Font inputFont = FontsAndColors::font(theme.fontName(), pad ? 28 : 14);
  for (const auto& field : {subjectTextField_, nameTextField_, emailTextField_, phoneTextField_}) {
    field->setFont(inputFont);
    field->setTextColor(theme.grayTextColor());
  }
  messageTextView_->setFont(inputFont);
  messageTextView_->setTextColor(theme.grayTextColor());
  view()->setBackgroundColor(theme.lightBlueColor());
  feedbackScrollView_->setBackgroundColor(theme.lightBlueColor());
  headingLabel_->setBackgroundColor(theme.lightBlueColor());
  headingLabel_->setAlignment(Label::Alignment::Center);
  headingLabel_->setFont(FontsAndColors::font(theme.semiBoldFontName(), pad ? 40 : 20));
  headingLabel_->setTextColor(theme.darkBlueColor());
  submitButton_->setTitleFont(FontsAndColors::font(theme.semiBoldFontName(), pad ? 34 : 17));
  submitButton_->setTitleColor(theme.mediumBlueColor());
}

// On a pad the labels double, and each input sits right of its label, as
// wide as the form allows and twice as high, with 12 points between rows.
void FeedbackViewController::layOutForPad() {
  const std::pair<std::shared_ptr<Label>, std::shared_ptr<View>> rows[] = {{subjectLabel_, subjectTextField_},
                                                                           {messageLabel_, messageTextView_},
                                                                           {nameLabel_, nameTextField_},
                                                                           {emailLabel_, emailTextField_},
                                                                           {phoneLabel_, phoneTextField_}};
  const float formWidth = feedbackScrollView_->frame().width();
  // Rows are restacked from the subject label's y, so every later row moves down by the growth of
  // the rows above it.
  float y = subjectLabel_->frame().minY();
  for (const auto& [label, input] : rows) {
    const Rect l = label->frame();
    label->setFrame(Rect(l.minX(), y, l.width() * 2, l.height() * 2));
    const Rect in = input->frame();
    const Rect placed = label->frame();
    // For example, on a 768-wide form an 80 by 30 label at x 10 becomes 160 by 60. Its input then
    // starts at 176, is 768 - 160 - 22 = 586 wide and 60 high, and the next row starts 72 points
    // lower.
    input->setFrame(Rect(placed.maxX() + 6, placed.minY(), formWidth - placed.width() - 22, in.height() * 2));
    y = input->frame().maxY() + 12;
  }
  MenuButton::enlargeForPad(*menuButton_, 0, 0);
}

void FeedbackViewController::viewWillAppear(bool) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The handlers capture the raw this and act only while the weak pointer still locks, so a
  // notification after the screen is gone does nothing.
  center.addObserver(this, Keyboard::DidShowNotification, nullptr, [this, weak](const Notification& notification) {
    if (weak.lock()) keyboardWasShown(notification);
  });
  center.addObserver(this, Keyboard::WillHideNotification, nullptr, [this, weak](const Notification&) {
    if (weak.lock()) keyboardWillHide();
  });
  // Adds the container's pan so the side menu can be dragged open from this screen.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  // Lets sent show its alert and stop the spinner while the screen is visible.
  showAlerts_ = true;
}

void FeedbackViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "FeedbackViewController");
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
  float height = 0;
  // The content height is the sum of the form views' heights, whatever their positions. On a phone
  // the ten form views give 5 × 30 + 4 × 30 + 120 = 390.
  for (const auto& subview : feedbackScrollView_->subviews()) height += subview->frame().height();
  feedbackScrollView_->setContentSize(Size{feedbackScrollView_->frame().width(), height});
}

void FeedbackViewController::viewWillDisappear(bool) {
  // Removing both observers matches the registrations made in viewWillAppear, so each appearance
  // adds them once.
  NotificationCenter::defaultCenter().removeObserver(this, Keyboard::DidShowNotification);
  NotificationCenter::defaultCenter().removeObserver(this, Keyboard::WillHideNotification);
  // A reply that arrives after this point re-enables the button but shows no alert and leaves the
  // spinner running.
  showAlerts_ = false;
}

void FeedbackViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const Rect frame = view()->frame();
  const Rect scroll = feedbackScrollView_->frame();
  const float top = headingLabel_->frame().maxY();
  // The form is refitted between the heading and the button for the view's current height.
  feedbackScrollView_->setFrame(
      Rect(scroll.minX(), top, scroll.width(),
           frame.height() - headingLabel_->frame().height() - submitButton_->frame().height()));
  const Rect button = submitButton_->frame();
  // Keeps the send button pinned to the bottom edge of the view.
  submitButton_->setFrame(Rect(button.minX(), frame.height() - button.height(), button.width(), button.height()));
}

void FeedbackViewController::keyboardWasShown(const Notification& notification) {
  const float keyboardHeight = KeyboardFormScroll::keyboardHeight(notification);
  KeyboardFormScroll::setBottomInset(*feedbackScrollView_, keyboardHeight);
  // A text field being edited takes precedence over the message view.
  View* active = activeTextField_ ? activeTextField_ : activeTextView_;
  if (active) KeyboardFormScroll::reveal(*view(), *feedbackScrollView_, keyboardHeight, *active, active->frame().minY());
}

// Removes the keyboard inset so the form again reaches the send button.
void FeedbackViewController::keyboardWillHide() { KeyboardFormScroll::setBottomInset(*feedbackScrollView_, 0); }

void FeedbackViewController::textFieldDidBeginEditing(TextField& field) { activeTextField_ = &field; }

void FeedbackViewController::textFieldDidEndEditing(TextField& field) {
  activeTextField_ = nullptr;
  field.resignFirstResponder();
}

bool FeedbackViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  return true;
}

void FeedbackViewController::textViewDidBeginEditing(TextView& textView) { activeTextView_ = &textView; }

void FeedbackViewController::textViewDidEndEditing(TextView& textView) {
  activeTextView_ = nullptr;
  textView.resignFirstResponder();
}

void FeedbackViewController::hideKeyboard() {
  for (const auto& input : std::initializer_list<std::shared_ptr<View>>{
           subjectTextField_, messageTextView_, nameTextField_, emailTextField_, phoneTextField_}) {
    // Ends editing on every input, so whichever one is active resigns.
    input->endEditing();
  }
}

bool FeedbackViewController::hasRequiredFields() const {
  // Subject and phone may be empty. Text made only of spaces counts as filled.
  return !messageTextView_->text().empty() && !nameTextField_->text().empty() && !emailTextField_->text().empty();
}

FormFields FeedbackViewController::formFields() const {
  return {{"message", messageTextView_->text()}, {"device", deviceDescription()},
          {"name", nameTextField_->text()},      {"phone", phoneTextField_->text()},
          {"email", emailTextField_->text()},    {"subject", subjectFor(subjectTextField_->text())}};
}

void FeedbackViewController::submitButtonPressed() {
  // Taps while a post is in flight are ignored, as well as disabling the button.
  if (sending_) return;
  if (!hasRequiredFields()) {
    auto alert = AlertController::make(kMissingTitle, kMissingMessage);
    alert->addButton("OK", AlertController::ButtonStyle::Cancel);
    alert->show();
    return;
  }
  FirebaseAnalyticsTracker::logCommunicationEvent("Feedback", "Submit", "", "");
  activityIndicator_->centerIn(view()->bounds());
  activityIndicator_->startAnimating();
  sending_ = true;
  submitButton_->setEnabled(false);

  // Held weakly, so a reply after the screen is freed does nothing.
  auto weak = weakSelf();
  HttpCallbacks callbacks;
  callbacks.success = [weak](const HttpResponse&) {
    if (auto self = weak.lock()) self->sent(true);
  };
  callbacks.failure = [weak](const HttpResponse&, const Error&) {
    if (auto self = weak.lock()) self->sent(false);
  };
  HttpClient(ServerConfiguration::shared()->address(ServerRole::HelpDesk).url())
      .postForm(kPath, formFields(), std::move(callbacks));
}

void FeedbackViewController::sent(bool succeeded) {
  // The sending state is cleared even when no alert will be shown, so the form can be submitted
  // again when it reappears.
  sending_ = false;
  submitButton_->setEnabled(true);
  if (!showAlerts_) return;
  activityIndicator_->stopAnimating();
  auto alert = AlertController::make(succeeded ? "Success" : "Error", succeeded ? kSuccessMessage : kFailureMessage);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // OK pops the screen only after a success, and only while this screen is still on top of its
  // stack.
  alert->addButton("OK", AlertController::ButtonStyle::Cancel, [weak, succeeded](AlertController&, int) {
    auto self = weak.lock();
    if (!succeeded || !self) return;
    auto* stack = self->navigationController();
    if (stack && stack->topViewController() == self) stack->pop(true);
  });
  alert->show();
}

}  // namespace kestrova
