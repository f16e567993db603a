/*
 * Tests the feedback form that posts to the help desk. It covers the required fields, the request
 * contents, how success and failure are shown, what happens when the screen goes before the reply,
 * keyboard handling and the pad layout. SetUp serves the help-desk role from a loopback server
 * that answers kPath with 200, shows a home screen and pushes a new form on the front stack
 * without animation. fill() sets all five inputs directly, and onTop() tells whether the form is
 * still the top screen. Replies arrive asynchronously, so tests wait with waitFor() for an alert
 * or for sending to end, then drain() before checking.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScreenDriver.h"
#include "shell/FeedbackViewController.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::LoopbackServer;
using test::PresentedAlerts;

class FeedbackViewControllerTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    // Requests for the help-desk role go to this server, so the form's request can be inspected.
    server_.serveRole(ServerRole::HelpDesk);
    // A 200 answer is the default; tests that need a failure or a delay answer the same path
    // again.
    server_.answer(FeedbackViewController::kPath, LoopbackServer::Reply::with(200, "ignored"));
    show(std::make_shared<ViewController>("HomeViewController"));
    screen_ = std::make_shared<FeedbackViewController>();
    frontStack()->push(screen_, false);
    drain();
  }
  void fill(const std::string& subject, const std::string& message, const std::string& name, const std::string& email,
            const std::string& phone) {
    screen_->subjectTextField()->setText(subject);
    screen_->messageTextView()->setText(message);
    screen_->nameTextField()->setText(name);
    screen_->emailTextField()->setText(email);
    screen_->phoneTextField()->setText(phone);
  }
  bool onTop() const { return frontStack()->topViewController() == screen_; }

  LoopbackServer server_;
  std::shared_ptr<FeedbackViewController> screen_;
};

TEST_F(FeedbackViewControllerTest, RequiredFieldsTable) {
  struct Case {
    const char* message;
    const char* name;
    const char* email;
    bool sends;
  };
  // Message, name and email are required and are only checked for being non-empty: blanks count as
  // a message, and the address is not validated.
  const Case cases[] = {
      {"", "Ann", "ann@example.com", false},
      {"Hello", "", "ann@example.com", false},
      {"Hello", "Ann", "", false},
      {"", "", "", false},
      {"   ", "Ann", "not an address", true},  // blanks are a message; the address is not checked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.message) + "|" + c.name + "|" + c.email);
    fill("", c.message, c.name, c.email, "");
    EXPECT_EQ(screen_->hasRequiredFields(), c.sends);
    // Counting alerts before the tap shows that each refused row adds exactly one Missing
    // Information alert.
    const size_t before = PresentedAlerts::all().size();
    ASSERT_TRUE(screen_->submitButton()->tap());
    if (c.sends) {
      // A sending row skips the alert checks. It is the last row, so it is the only one that
      // reaches the server.
      EXPECT_TRUE(screen_->isSending());
      continue;
    }
    ASSERT_EQ(PresentedAlerts::all().size(), before + 1);
    EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "Missing Information");
    EXPECT_EQ(PresentedAlerts::last()->message(), FeedbackViewController::kMissingMessage);
    ASSERT_TRUE(PresentedAlerts::last()->press("OK"));
    EXPECT_TRUE(onTop());
  }
  // Waits for that send to finish, so exactly one request has arrived.
  ASSERT_TRUE(waitFor([&] { return !screen_->isSending(); }));
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(FeedbackViewControllerTest, TheHelpDeskReceivesTheFormAndTheDeviceAndSuccessCloses) {
  // Every device field is set so the device description can be matched exactly.
  DeviceInfo device;
  device.model = "iPhone";
  device.machineName = "iPhone14,2";
  device.systemVersion = "16.4";
  device.displayName = "Quillary";
  device.shortVersion = "2.30";
  device.advertisingIdentifier = "1e2d3c4b-0000-4000-8000-00000000abcd";
  Device::set(device);
  fill("", "Line one\nLine & two", "Ann Example", "ann@example.com", "");
  screen_->submitButton()->tap();
  // While sending, the button is disabled and a spinner runs at the centre of the view.
  EXPECT_FALSE(screen_->submitButton()->isEnabled());
  EXPECT_TRUE(screen_->activityIndicator()->isAnimating());
  const Rect bounds = screen_->view()->bounds();
  EXPECT_EQ(screen_->activityIndicator()->center().x, bounds.width() / 2);
  EXPECT_EQ(screen_->activityIndicator()->center().y, bounds.height() / 2);
  ASSERT_TRUE(waitFor([&] { return !PresentedAlerts::all().empty(); }));
  drain();
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/helpDeskApi/api.php");
  // The form carries the message as typed, the device block as HTML with the upper-cased
  // advertiser id and (null) for the missing token, an empty phone, and the subject Feedback
  // because none was given.
  EXPECT_EQ(
      requests[0].form,
      (LoopbackServer::Fields{{"message", "Line one\nLine & two"},
                              {"device",
                               "<html><body>IOS Device: iPhone<br>IOS Device Type: iPhone14,2<br>OS Version: 16.4<br>"
                               "App Name: Quillary<br>App Version: 2.30<br>Advertiser Id: "
                               "1E2D3C4B-0000-4000-8000-00000000ABCD<br>Device Token: (null)</body></html>"},
                              {"name", "Ann Example"},
                              {"phone", ""},
                              {"email", "ann@example.com"},
                              {"subject", "Feedback"}}));
  auto alert = PresentedAlerts::last();
  EXPECT_EQ(alert->alertTitle(), "Success");
  EXPECT_EQ(alert->message(), "Feedback was successfully submitted to Quillary.");
  EXPECT_FALSE(screen_->activityIndicator()->isAnimating());
  EXPECT_TRUE(screen_->submitButton()->isEnabled());
  // On success the form stays on top until OK is pressed, then pops with animation.
  EXPECT_TRUE(onTop());
  ASSERT_TRUE(alert->press("OK"));
  EXPECT_FALSE(onTop());
  EXPECT_TRUE(frontStack()->transitions().back().animated);
}

// A person names each input by the caption beside it, as the screen reads.
TEST_F(FeedbackViewControllerTest, APersonFillsTheFormByItsCaptions) {
  // The driver finds each input by the caption beside it and types into it; on failure, the drawn
  // screen is printed.
  ScreenDriver driver(window());
  Error error;
  const std::pair<const char*, const char*> typed[] = {{"Subject", "Wrong number"},
                                                       {"Message", "Please check"},
                                                       {"Name", "Ann"},
                                                       {"Email", "ann@example.com"},
                                                       {"Phone", "555"}};
  for (const auto& [caption, text] : typed) {
    SCOPED_TRACE(caption);
    ASSERT_TRUE(driver.tap(caption, &error)) << error.message << "\n" << driver.draw();
    ASSERT_TRUE(driver.type(text, &error)) << error.message;
  }
  EXPECT_EQ(screen_->subjectTextField()->text(), "Wrong number");
  EXPECT_EQ(screen_->messageTextView()->text(), "Please check");
  EXPECT_EQ(screen_->nameTextField()->text(), "Ann");
  EXPECT_EQ(screen_->emailTextField()->text(), "ann@example.com");
  EXPECT_EQ(screen_->phoneTextField()->text(), "555");
  EXPECT_TRUE(screen_->hasRequiredFields());
}

TEST_F(FeedbackViewControllerTest, SubjectAndDeviceTokenWhenGiven) {
  // An empty subject gives plain Feedback; otherwise the subject follows Feedback and a colon.
  EXPECT_EQ(FeedbackViewController::subjectFor(""), "Feedback");
  EXPECT_EQ(FeedbackViewController::subjectFor("Wrong number"), "Feedback: Wrong number");
  UserDefaults::standard().setString("DeviceToken", "0A0B");
  // A token stored under DeviceToken appears in the description in place of (null).
  EXPECT_NE(FeedbackViewController::deviceDescription().find("Device Token: 0A0B</body>"), std::string::npos);
}

TEST_F(FeedbackViewControllerTest, AFailureKeepsTheFormAndSendIsDisabledWhileARequestIsOut) {
  // A 503 delayed by 0.2 s keeps a request out long enough for the test to try sending twice.
  server_.answer(FeedbackViewController::kPath, LoopbackServer::Reply::with(503).delayed(0.2));
  fill("Idea", "Hello", "Ann", "ann@example.com", "555");
  screen_->submitButton()->tap();
  EXPECT_FALSE(screen_->submitButton()->tap());  // disabled
  screen_->submitButtonPressed();                // and ignored if reached anyway
  ASSERT_TRUE(waitFor([&] { return !PresentedAlerts::all().empty(); }));
  drain();
  // Only one request reached the server, and its subject was prefixed.
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].field("subject"), "Feedback: Idea");
  EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "Error");
  EXPECT_EQ(PresentedAlerts::last()->message(), "Failed to send feedback to Quillary.\nPlease try again later.");
  ASSERT_TRUE(PresentedAlerts::last()->press("OK"));
  // After the error, the form stays on top with its text kept and the button enabled again.
  EXPECT_TRUE(onTop());
  EXPECT_EQ(screen_->messageTextView()->text(), "Hello");
  EXPECT_TRUE(screen_->submitButton()->isEnabled());
}

TEST_F(FeedbackViewControllerTest, NoAlertOnceTheScreenHasGone) {
  // A 200 delayed by 0.2 s lets the form be popped and released before the reply arrives.
  server_.answer(FeedbackViewController::kPath, LoopbackServer::Reply::with(200).delayed(0.2));
  fill("", "Hello", "Ann", "ann@example.com", "");
  screen_->submitButton()->tap();
  frontStack()->pop(false);
  drain();
  // Once off screen, showAlerts() is false.
  EXPECT_FALSE(screen_->showAlerts());
  // The weak pointer shows the form is freed once the test drops its last reference, even with its
  // request still out.
  std::weak_ptr<FeedbackViewController> gone = screen_;
  screen_.reset();
  ASSERT_TRUE(server_.waitForRequests(1));
  ASSERT_TRUE(waitFor([&] { return gone.expired(); })) << "the screen is still held";
  runLoopFor(0.4);  // the reply, 0.2 s after the request, finds no screen
  drain();
  // No alert was presented for the late reply.
  EXPECT_TRUE(PresentedAlerts::all().empty());
}

TEST_F(FeedbackViewControllerTest, TheKeyboardInsetsTheFormAndBringsTheActiveInputIntoView) {
  // While on screen, alerts are shown, and the screen records a Feedback screen view.
  EXPECT_TRUE(screen_->showAlerts());
  ASSERT_FALSE(AnalyticsClient::shared().screens().empty());
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Feedback");
  EXPECT_EQ(screen_->title(), "Quillary Feedback");
  EXPECT_GT(screen_->feedbackScrollView()->contentSize().height, 0);

  // The phone field placed below what the keyboard leaves visible.
  const Rect phone = screen_->phoneTextField()->frame();
  // The phone field is moved to y 400, below what a 216-point keyboard leaves visible.
  screen_->phoneTextField()->setFrame(Rect(phone.minX(), 400, phone.width(), phone.height()));
  ASSERT_TRUE(screen_->phoneTextField()->becomeFirstResponder());
  drain();
  // The keyboard adds a bottom inset equal to its height of 216, and the scroll offset becomes
  // 400, the top of the field.
  EXPECT_EQ(screen_->feedbackScrollView()->contentInset().bottom, 216);
  EXPECT_EQ(screen_->feedbackScrollView()->contentOffset().y, 400);

  // hideKeyboard() ends editing and takes the bottom inset back to 0.
  screen_->hideKeyboard();
  EXPECT_FALSE(screen_->phoneTextField()->isFirstResponder());
  EXPECT_EQ(screen_->feedbackScrollView()->contentInset().bottom, 0);

  // The subject field stays where it is.
  screen_->feedbackScrollView()->setContentOffset(Point{0, 0});
  ASSERT_TRUE(screen_->subjectTextField()->becomeFirstResponder());
  // A field that is already visible is not scrolled to.
  EXPECT_EQ(screen_->feedbackScrollView()->contentOffset().y, 0);
  // The return key ends editing on the subject field.
  screen_->subjectTextField()->returnKeyPressed();
  EXPECT_FALSE(screen_->subjectTextField()->isFirstResponder());
}

TEST_F(FeedbackViewControllerTest, OnAPadTheFormIsLaidOutAgain) {
  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  // The device is set before the form is made, so loading lays the form out for the pad.
  Device::set(pad);
  auto form = std::make_shared<FeedbackViewController>();
  form->loadViewIfNeeded();
  const Rect subjectLabel = form->subjectLabel()->frame();
  EXPECT_EQ(subjectLabel, Rect(10, 10, 160, 60));
  const Rect subject = form->subjectTextField()->frame();
  // The subject field starts at 176, after the label at 10 plus its width of 160 and a gap of 6.
  // Its width, 768 - 160 - 22 = 586, makes it end at 762.
  EXPECT_EQ(subject, Rect(176, 10, 768 - 160 - 22, 60));
  // The message label sits 12 points below the subject field.
  EXPECT_EQ(form->messageLabel()->frame().minY(), subject.maxY() + 12);
  EXPECT_EQ(form->messageTextView()->frame().height(), 240);
  EXPECT_EQ(form->menuButton()->currentImage().name, "114-menu.png");
}

}  // namespace
}  // namespace kestrova
