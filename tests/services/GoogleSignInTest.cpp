/*
 * Tests the shared sign-in client. A sign-in ends in one of three ways: an outcome scripted in
 * advance, a return address passed to handleURL, or a failure when neither arrives. The delegate
 * hears of it only after drain() runs the main loop. Because the client is one shared instance,
 * SetUp and TearDown reset it around every test and SetUp sets the client ID and delegate, so no
 * scripts, pending sign-in or user carry over between tests.
 */
#include "platform/services/GoogleSignIn.h"
#include "platform/services/GoogleSignInButton.h"
#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

// Keeps one Report per didSignIn call: the user's server auth code when a user came back, and the
// error's code when an error did. Either may be empty.
struct RecordingSignInDelegate : GoogleSignInDelegate {
  struct Report {
    std::optional<std::string> code;
    std::optional<int64_t> errorCode;
  };
  std::vector<Report> reports;
  void didSignIn(GoogleSignIn&, const GoogleSignInUser* user, const Error* error) override {
    reports.push_back(
        {user ? user->serverAuthCode : std::nullopt, error ? std::optional<int64_t>(error->code) : std::nullopt});
  }
};

class GoogleSignInTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The reset comes first so that anything a previous run left on the shared client is gone
    // before this test configures it.
    client().reset();
    client().setClientID("123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com");
    client().setDelegate(delegate_);
  }
  void TearDown() override {
    client().reset();
    PlatformTest::TearDown();
  }
  static GoogleSignIn& client() { return GoogleSignIn::sharedInstance(); }

  // The fixture holds the delegate for the whole test, so its reports can still be read after the
  // client calls back.
  std::shared_ptr<RecordingSignInDelegate> delegate_ = std::make_shared<RecordingSignInDelegate>();
};

TEST_F(GoogleSignInTest, ScriptedOutcomesEndTheSignInsInOrderOnTheMainLoop) {
  // Scripted outcomes are used in order, one for each sign-in: the first signIn ends cancelled and
  // the next one ends with the code.
  client().scriptSignIn(GoogleSignIn::Outcome::cancelled());
  client().scriptSignIn(GoogleSignIn::Outcome::withCode("4/one"));
  client().signIn();
  EXPECT_TRUE(client().isSignInPending());
  EXPECT_TRUE(delegate_->reports.empty());  // never before the call returns
  drain();
  ASSERT_EQ(delegate_->reports.size(), 1u);
  EXPECT_EQ(delegate_->reports[0].errorCode, GoogleSignIn::kCancelledError);
  EXPECT_FALSE(client().currentUser());

  client().signIn();
  // This call comes while the first is still pending, so it starts nothing. signInsStarted stays
  // at 2 and only one report is added.
  client().signIn();  // one sign-in at a time
  drain();
  ASSERT_EQ(delegate_->reports.size(), 2u);
  EXPECT_EQ(delegate_->reports[1].code, "4/one");
  EXPECT_EQ(client().signInsStarted(), 2);
  ASSERT_TRUE(client().currentUser());
  client().signOut();
  EXPECT_FALSE(client().currentUser());
  EXPECT_EQ(client().signOuts(), 1);
}

// Nothing serves a Google account here: a person who starts a sign-in hears
// that it failed instead of waiting for ever.
TEST_F(GoogleSignInTest, AnUnscriptedSignInFailsForWantOfAnAccountService) {
  client().signIn();
  EXPECT_TRUE(delegate_->reports.empty());  // never before the call returns
  drain();
  ASSERT_EQ(delegate_->reports.size(), 1u);
  EXPECT_EQ(delegate_->reports[0].errorCode, GoogleSignIn::kNoAccountServiceError);
  EXPECT_FALSE(delegate_->reports[0].code);
  EXPECT_FALSE(client().isSignInPending());
  EXPECT_FALSE(client().currentUser());
  client().signIn();  // and again on the next try
  drain();
  EXPECT_EQ(delegate_->reports.size(), 2u);
}

TEST_F(GoogleSignInTest, AReturnAddressHandedOverFirstEndsTheSignIn) {
  // The scheme is derived from the client ID set in SetUp.
  EXPECT_EQ(client().redirectScheme(), "com.googleusercontent.apps.123456789012-abcdefghijklmnopqrstuvwxyz012345");
  client().signIn();
  // An address with another scheme is not the client's: handleURL returns false and the sign-in
  // stays pending.
  EXPECT_FALSE(client().handleURL("quillary://details?id=3"));
  EXPECT_TRUE(client().isSignInPending());
  // The code arrives percent-encoded and is reported decoded: "4%2Fabc" becomes "4/abc".
  EXPECT_TRUE(client().handleURL(client().redirectScheme() + ":/oauth2callback?state=x&code=4%2Fabc"));
  drain();  // the pending failure no longer applies
  ASSERT_EQ(delegate_->reports.size(), 1u);
  EXPECT_EQ(delegate_->reports[0].code, "4/abc");

  client().signIn();
  // An error parameter in the callback ends the sign-in as cancelled.
  EXPECT_TRUE(client().handleURL(client().redirectScheme() + ":/oauth2callback?error=access_denied"));
  drain();
  ASSERT_EQ(delegate_->reports.size(), 2u);
  EXPECT_EQ(delegate_->reports[1].errorCode, GoogleSignIn::kCancelledError);
  // A return address with nothing open is still the client's, and changes nothing.
  EXPECT_TRUE(client().handleURL(client().redirectScheme() + ":/oauth2callback?code=late"));
  EXPECT_EQ(delegate_->reports.size(), 2u);
}

TEST_F(GoogleSignInTest, WithoutAClientIdentifierTheSignInFails) {
  // The reset also clears the client ID, so only the delegate is set again. Even with an outcome
  // scripted, the sign-in then fails as not configured and handleURL claims no address.
  client().reset();
  client().setDelegate(delegate_);
  client().scriptSignIn(GoogleSignIn::Outcome::withCode("unused"));
  client().signIn();
  drain();
  ASSERT_EQ(delegate_->reports.size(), 1u);
  EXPECT_EQ(delegate_->reports[0].errorCode, GoogleSignIn::kNotConfiguredError);
  EXPECT_FALSE(client().handleURL("anything:/oauth2callback?code=1"));
}

TEST_F(GoogleSignInTest, TheButtonStartsTheSignInAndAResetForgetsAnOpenOne) {
  auto button = GoogleSignInButton::make(Rect(0, 0, 200, 40));
  EXPECT_EQ(button->displayTitle(), GoogleSignInButton::kTitle);
  client().scriptSignIn(GoogleSignIn::Outcome::withoutCode());
  // The tap starts a sign-in. The reset before drain() drops it, so its scripted outcome never
  // reaches the delegate and completePendingSignIn finds nothing to end.
  ASSERT_TRUE(button->tap());
  EXPECT_EQ(client().signInsStarted(), 1);
  client().reset();
  drain();
  EXPECT_TRUE(delegate_->reports.empty());
  EXPECT_FALSE(client().completePendingSignIn(GoogleSignIn::Outcome::withCode("x")));
}

}  // namespace
}  // namespace kestrova
