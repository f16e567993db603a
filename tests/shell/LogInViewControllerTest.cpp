/*
 * Tests LogInViewController, the sign-in screen that takes a code from a scripted Google Sign-In
 * and posts it with the stored session token. After that it asks the login-status endpoint,
 * reports the result in an alert and pops itself. The fixture serves the account-service role from
 * a loopback server and pushes the screen over a home screen. It resets the shared GoogleSignIn
 * singleton before and after each test, so a delegate or scripted outcome can't carry over.
 * `answer` queues both replies, `signInWith` taps the button and waits for the alert that ends the
 * sign-in, and `paths` gives the order of requests the server saw.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/ui/Application.h"
#include "shell/GoogleLoginAccess.h"
#include "shell/LogInViewController.h"
#include "shell/LoginInfoDownload.h"
#include "shell/LoginWebViewController.h"
#include "shell/SessionTokenStore.h"
#include "testkit/LoopbackServer.h"
#include "testkit/Patience.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::LoopbackServer;
using test::PresentedAlerts;

constexpr const char* kAccepted = R"({"successMessage": "success"})";
constexpr const char* kRefused = R"({"successMessage": "invalid code"})";
constexpr const char* kLoggedIn = R"({"loginSessionStatus": true})";
constexpr const char* kNotLoggedIn = R"({"loginSessionStatus": false})";

class LogInViewControllerTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    signIn().reset();
    signIn().setClientID("123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com");
    server_.serveRole(ServerRole::AccountService);
    show(std::make_shared<ViewController>("HomeViewController"));
    screen_ = std::make_shared<LogInViewController>();
    frontStack()->push(screen_, false);
    drain();
  }
  void TearDown() override {
    signIn().reset();
    ShellScreenTest::TearDown();
  }
  static GoogleSignIn& signIn() { return GoogleSignIn::sharedInstance(); }

  // The status reply defaults to logged in, so tests about the code step only need to choose the
  // code reply.
  void answer(const char* codeReply, const char* statusReply = kLoggedIn) {
    server_.answer(GoogleLoginAccess::kPath, LoopbackServer::Reply::with(200, codeReply).type("application/json"));
    server_.answer(LoginInfoDownload::kPath, LoopbackServer::Reply::with(200, statusReply).type("application/json"));
  }
  // Taps the Google button with a scripted outcome and waits for the alert that ends it.
  std::string signInWith(GoogleSignIn::Outcome outcome) {
    // The count taken before the tap lets the wait tell this sign-in's alert from alerts left by
    // earlier steps.
    const size_t before = PresentedAlerts::all().size();
    signIn().scriptSignIn(std::move(outcome));
    EXPECT_TRUE(screen_->googleLoginButton()->tap());
    EXPECT_TRUE(waitFor([&] { return PresentedAlerts::all().size() > before; }));
    drain();
    auto alert = PresentedAlerts::last();
    // An empty string stands for no alert, so a missing alert makes the caller's message
    // comparison fail.
    return alert ? alert->message() : std::string();
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) out.push_back(request.path);
    return out;
  }
  // The screen pops itself once the status step ends, so this tells whether a sign-in got that
  // far.
  bool onTop() const { return frontStack()->topViewController() == screen_; }

  LoopbackServer server_;
  std::shared_ptr<LogInViewController> screen_;
};

TEST_F(LogInViewControllerTest, LoadingStoresASessionTokenAndBecomesTheSignInDelegate) {
  // Loading makes and stores a submitted token when none exists, sets the screen as sign-in
  // delegate and presenting screen, records it for analytics and hides the spinner.
  const auto token = SessionTokenStore().submitted();
  ASSERT_TRUE(token);
  EXPECT_EQ(screen_->title(), "Login");
  EXPECT_EQ(signIn().delegate(), std::dynamic_pointer_cast<GoogleSignInDelegate>(screen_));
  EXPECT_EQ(signIn().presentingViewController(), screen_);
  EXPECT_TRUE(screen_->activityIndicator()->isHidden());
  ASSERT_FALSE(AnalyticsClient::shared().screens().empty());
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Login");
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenClass, "LoginViewController");

  // A second screen keeps the stored token.
  auto again = std::make_shared<LogInViewController>();
  again->loadViewIfNeeded();
  EXPECT_EQ(SessionTokenStore().submitted(), token);
}

TEST_F(LogInViewControllerTest, AnAcceptedCodeConfirmsTheLogInAndCloses) {
  answer(kAccepted);
  // The token is read before sign-in so the test can check that the same value was posted and then
  // moved to confirmed.
  const auto token = *SessionTokenStore().submitted();
  // The code holds '/', '+' and '&', so the form comparison below shows it survives form encoding
  // unchanged.
  EXPECT_EQ(signInWith(GoogleSignIn::Outcome::withCode("4/0Ab+c&d")), "Logged in successfully!");
  EXPECT_EQ(SessionTokenStore().confirmed(), token);
  EXPECT_EQ(AnalyticsClient::shared().userProperty("LoginStatus"), "Logged In");
  EXPECT_FALSE(onTop());
  ASSERT_FALSE(frontStack()->transitions().empty());
  EXPECT_EQ(frontStack()->transitions().back().kind, NavigationController::TransitionKind::Pop);
  EXPECT_FALSE(frontStack()->transitions().back().animated);
  EXPECT_TRUE(screen_->displayLoginAlertAndExit());

  const auto requests = server_.requests();
  // There are exactly two requests: the code post, then the status request carrying the same
  // token.
  ASSERT_EQ(paths(), (std::vector<std::string>{"/google", "/registration/gettoken"}));
  EXPECT_EQ(requests[0].form,
            (LoopbackServer::Fields{
                {"source", "device"}, {"device", "iphone"}, {"code", "4/0Ab+c&d"}, {"sessionToken", token}}));
  EXPECT_EQ(requests[1].field("sessionToken"), token);
  // No log line may contain the session token.
  for (const auto& line : logLines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(LogInViewControllerTest, ARefusedCodeLeavesTheScreenReadyForAnotherTry) {
  // A refused code pops nothing, stores no login, skips the status request and logs the failure;
  // after OK, the same screen can sign in again.
  answer(kRefused);
  EXPECT_EQ(signInWith(GoogleSignIn::Outcome::withCode("4/stale")), "Error logging in to Quillary!");
  EXPECT_TRUE(onTop());
  EXPECT_FALSE(SessionTokenStore().isLoggedIn());
  EXPECT_EQ(paths(), (std::vector<std::string>{"/google"}));
  EXPECT_TRUE(logged("Failed to post Google Access Token: Google access unsuccessful!"));
  ASSERT_TRUE(PresentedAlerts::press("OK"));

  answer(kAccepted);
  EXPECT_EQ(signInWith(GoogleSignIn::Outcome::withCode("4/fresh")), "Logged in successfully!");
  EXPECT_TRUE(SessionTokenStore().isLoggedIn());
  EXPECT_FALSE(onTop());
  ASSERT_GE(server_.requests().size(), 2u);
  // Index 1 is the second sign-in's code post, because the refused attempt made only one request.
  EXPECT_EQ(server_.requests()[1].field("code"), "4/fresh");
}

TEST_F(LogInViewControllerTest, ACancelledSignInSendsNothing) {
  // A cancelled sign-in shows the error alert with an empty title and never contacts the server.
  EXPECT_EQ(signInWith(GoogleSignIn::Outcome::cancelled()), "Error logging in to Quillary!");
  ASSERT_TRUE(PresentedAlerts::last());
  EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "");
  EXPECT_TRUE(onTop());
  // Draining first lets any queued post start, so an empty list means none was made.
  drain();
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LogInViewControllerTest, StatusOutcomesTable) {
  struct Case {
    int status;
    const char* body;
    std::string alert;
    bool confirmedAfter;
  };
  // Once the code is accepted, the status reply decides the alert. A false status, a missing
  // status and a 500 all pop the screen, but only the 500 leaves the earlier confirmed token
  // stored.
  const Case cases[] = {
      {200, kNotLoggedIn, "Error Logging in to Quillary!", false},
      {200, "{}", "Error Logging in to Quillary!", false},
      {500, kLoggedIn, "Error Getting Login Status!", true},  // a failure leaves the stored token
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // An earlier case popped the screen, so a fresh one is pushed to keep the Google button on
    // top.
    if (!onTop()) {
      screen_ = std::make_shared<LogInViewController>();
      frontStack()->push(screen_, false);
      drain();
    }
    const std::string earlier = "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D";
    // A confirmed token is stored before each case to show whether the status step clears it.
    UserDefaults::standard().setString("ConfirmedSessionLoginToken", earlier);
    server_.answer(GoogleLoginAccess::kPath, LoopbackServer::Reply::with(200, kAccepted));
    server_.answer(LoginInfoDownload::kPath, LoopbackServer::Reply::with(c.status, c.body));
    EXPECT_EQ(signInWith(GoogleSignIn::Outcome::withCode("4/x")), c.alert);
    EXPECT_EQ(SessionTokenStore().confirmed().has_value(), c.confirmedAfter);
    EXPECT_FALSE(onTop());
    // Answered, as a person does: the next case's alert would wait behind it.
    if (auto alert = PresentedAlerts::shown()) alert->press(0);
    drain();
  }
}

TEST_F(LogInViewControllerTest, WithoutASubmittedTokenTheConfirmationFailsAndCloses) {
  // Before a code was accepted a missing token changes nothing.
  UserDefaults::standard().remove("SubmittedSessionLoginToken");
  // Calling checkLoginStatus directly, with no sign-in running, shows no alert and leaves the
  // screen on top.
  screen_->checkLoginStatus();
  drain();
  EXPECT_TRUE(PresentedAlerts::all().empty());
  EXPECT_TRUE(onTop());

  // ensureSubmitted puts a token back so the code post has one to carry.
  SessionTokenStore().ensureSubmitted();
  answer(kAccepted);
  // The code's reply waits until the token is gone, however soon it could come.
  std::promise<void> tokenRemoved;
  const std::shared_future<void> removed = tokenRemoved.get_future().share();
  // This route holds the code reply until the token has been removed, waiting at most
  // test::kPatience, so the status step starts with no submitted token.
  server_.route(GoogleLoginAccess::kPath, [removed](const LoopbackServer::Request&) {
    removed.wait_for(test::kPatience);
    return LoopbackServer::Reply::with(200, kAccepted).type("application/json");
  });
  signIn().scriptSignIn(GoogleSignIn::Outcome::withCode("4/x"));
  screen_->googleLoginButton()->tap();
  drain();
  ASSERT_TRUE(server_.waitForRequests(1));  // the code is on its way with the token
  UserDefaults::standard().remove("SubmittedSessionLoginToken");
  tokenRemoved.set_value();
  ASSERT_TRUE(waitFor([&] { return !PresentedAlerts::all().empty(); }));
  drain();
  EXPECT_EQ(PresentedAlerts::last()->message(), "Error Getting Login Status!");
  EXPECT_FALSE(onTop());
  // Only the code post reached the server: without a token the status step fails locally, shows
  // the error and still pops the screen.
  EXPECT_EQ(paths(), (std::vector<std::string>{"/google"}));
}

TEST_F(LogInViewControllerTest, TheMenuOpenedFromTheScreenClosesBeforeItPops) {
  server_.answer(GoogleLoginAccess::kPath, LoopbackServer::Reply::with(200, kAccepted));
  // The status reply is delayed by 0.2 seconds so the menu can be opened while the screen waits;
  // ending the sign-in must close the revealed menu before the pop.
  server_.answer(LoginInfoDownload::kPath, LoopbackServer::Reply::with(200, kLoggedIn).delayed(0.2));
  signIn().scriptSignIn(GoogleSignIn::Outcome::withCode("4/x"));
  screen_->googleLoginButton()->tap();
  // Two requests mean the status request is already waiting on its delay.
  ASSERT_TRUE(waitFor([&] { return server_.requests().size() == 2; }));
  screen_->menuButton()->tap();
  EXPECT_TRUE(screen_->slideOutMenuOpen());
  EXPECT_TRUE(delegate().viewController()->isRevealed());
  ASSERT_TRUE(waitFor([&] { return !PresentedAlerts::all().empty(); }));
  drain();
  EXPECT_FALSE(delegate().viewController()->isRevealed());
  EXPECT_FALSE(onTop());
}

TEST_F(LogInViewControllerTest, TheOwnAccountButtonOpensTheWebLogInPage) {
  // The web screen pushed by the button sends an allowed-sites request, which gets a 404 here
  // instead of hanging unanswered.
  server_.answer("/whiteList", LoopbackServer::Reply::with(404));
  screen_->tarnwickLoginButton()->tap();
  drain();
  auto top = frontStack()->topViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<LoginWebViewController>(top));
  ASSERT_FALSE(frontStack()->transitions().empty());
  EXPECT_TRUE(frontStack()->transitions().back().animated);
}

TEST_F(LogInViewControllerTest, OnAPadTheOwnAccountButtonSits30PointsBelowTheDoubledGoogleButton) {
  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  // A new screen is made after the idiom change because the fixture's screen was laid out before
  // it; on a pad the buttons are doubled to 88 points.
  auto padScreen = std::make_shared<LogInViewController>();
  padScreen->loadViewIfNeeded();
  const Rect google = padScreen->googleLoginButton()->frame();
  EXPECT_EQ(google.height(), 88);
  EXPECT_EQ(padScreen->tarnwickLoginButton()->frame().minY(), google.maxY() + 30);
  EXPECT_EQ(padScreen->tarnwickLoginButton()->frame().height(), 88);
  EXPECT_EQ(padScreen->titleLabel()->font().size, 40);
  EXPECT_EQ(padScreen->menuButton()->currentImage().name, "114-menu.png");
}

}  // namespace
}  // namespace kestrova
