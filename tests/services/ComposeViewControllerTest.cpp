/*
 * Tests the mail, message and social compose screens as shown in a test window. ScreenDriver draws
 * the window as text and taps buttons by their title. Each composer is presented on the root of a
 * navigation stack. Tapping Send, Post or Cancel reports a Result to the composer's delegate or
 * completion handler. After a send, the drawn screen shows a line telling what was handed over.
 * Whether each composer is available is a static device setting that tests can change.
 */
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/SocialComposeViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

using Result = ComposeViewController::Result;

// One object serves as delegate for both mail and message composers: it records each result and
// dismisses the composer itself.
class Finished : public MailComposeViewControllerDelegate, public MessageComposeViewControllerDelegate {
 public:
  void mailComposeDidFinish(MailComposeViewController& composer, Result result) override {
    results.push_back(result);
    composer.dismiss(false);
  }
  void messageComposeDidFinish(MessageComposeViewController& composer, Result result) override {
    results.push_back(result);
    composer.dismiss(false);
  }
  std::vector<Result> results;
};

class ComposeViewControllerTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Every test starts with root at the bottom of a navigation stack shown in the window, and
    // composers are presented from it.
    show(NavigationController::make(root));
  }
  std::string drawn() { return ScreenDriver(window()).draw(); }
  // The tap error is dropped here, so callers see only whether the tap succeeded.
  bool tap(const std::string& title) {
    Error error;
    return ScreenDriver(window()).tap(title, &error);
  }

  std::shared_ptr<ViewController> root = std::make_shared<ViewController>("Root");
  std::shared_ptr<Finished> finished = std::make_shared<Finished>();
};

TEST_F(ComposeViewControllerTest, AMessageComposerShowsItsRecipientsAndTextAndReportsTheButton) {
  auto composer = std::make_shared<MessageComposeViewController>();
  composer->setRecipients({"2175550101", "2175550102"});
  composer->setBody("Ann Adams\nOffice: (217) 555-0101");
  composer->setMessageComposeDelegate(finished);
  root->present(composer, false);
  const std::string text = drawn();
  for (const char* line : {"[Cancel]", "New Text Message", "[Send]", "To: 2175550101, 2175550102", "Ann Adams",
                           "Office: (217) 555-0101"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  ASSERT_TRUE(tap("Send"));
  EXPECT_EQ(finished->results, std::vector<Result>{Result::Sent});
  EXPECT_FALSE(root->presentedViewController());
  // send on a composer that is no longer shown returns false.
  EXPECT_FALSE(composer->send());  // no longer shown
}

TEST_F(ComposeViewControllerTest, AMailComposerShowsItsHtmlAsTextAndWithoutDelegateDismissesItself) {
  auto composer = std::make_shared<MailComposeViewController>();
  composer->setSubject("Listing Info");
  // The true flag marks the body as HTML. The drawn text has entities decoded and tags removed, so
  // neither &amp; nor <br> shows.
  composer->setMessageBody("<html><body>Ann &amp; Al<br>12 Main St</body></html>", true);
  root->present(composer, false);
  const std::string text = drawn();
  for (const char* line : {"Subject: Listing Info", "Ann & Al", "12 Main St"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_EQ(text.find("<br>"), std::string::npos) << text;
  // With no delegate set, Cancel dismisses the composer on its own.
  ASSERT_TRUE(tap("Cancel"));
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ComposeViewControllerTest, AvailabilityIsADeviceFact) {
  EXPECT_TRUE(MailComposeViewController::canSendMail());
  EXPECT_TRUE(MessageComposeViewController::canSendText());
  EXPECT_TRUE(SocialComposeViewController::isAvailable(SocialComposeViewController::kTwitter));
  EXPECT_FALSE(SocialComposeViewController::isAvailable("Myspace"));
  // These setters change a static device setting, so every later read of canSendMail or
  // isAvailable sees the change.
  MailComposeViewController::setCanSendMail(false);
  SocialComposeViewController::setAvailable(SocialComposeViewController::kFacebook, false);
  EXPECT_FALSE(MailComposeViewController::canSendMail());
  EXPECT_FALSE(SocialComposeViewController::isAvailable(SocialComposeViewController::kFacebook));
}

TEST_F(ComposeViewControllerTest, TheSocialComposerRefusesTextOverItsServicesLimit) {
  SocialComposeViewController twitter(SocialComposeViewController::kTwitter);
  // A text of exactly kTwitterTextLimit characters is accepted, and one character more is refused.
  const std::string limit(SocialComposeViewController::kTwitterTextLimit, 'x');
  EXPECT_TRUE(twitter.setInitialText(limit));
  EXPECT_FALSE(twitter.setInitialText(limit + "y"));
  EXPECT_EQ(twitter.initialText(), limit);  // a refused text leaves the one before
  // Characters, not bytes: 280 two-byte letters fit.
  std::string umlauts;
  // Each two-byte UTF-8 sequence counts as one character, so this text, twice the limit in bytes,
  // still fits.
  for (size_t i = 0; i < SocialComposeViewController::kTwitterTextLimit; ++i) umlauts += "\xC3\xBC";
  EXPECT_TRUE(twitter.setInitialText(umlauts));
  SocialComposeViewController facebook(SocialComposeViewController::kFacebook);
  // The kFacebook kind accepts a 100,000-character text that the kTwitter kind would refuse.
  EXPECT_TRUE(facebook.setInitialText(std::string(100000, 'z')));

  std::vector<Result> results;
  auto shown = std::make_shared<SocialComposeViewController>(SocialComposeViewController::kTwitter);
  ASSERT_TRUE(shown->setInitialText("Ann Adams"));
  // The handler holds the composer weakly, since a strong capture would let the composer keep
  // itself alive through its own handler.
  std::weak_ptr<SocialComposeViewController> weak = shown;
  shown->setCompletionHandler([&results, weak](Result result) {
    results.push_back(result);
    if (auto composer = weak.lock()) composer->dismiss(false);
  });
  root->present(shown, false);
  EXPECT_NE(drawn().find("Ann Adams"), std::string::npos);
  ASSERT_TRUE(tap("Post"));
  EXPECT_EQ(results, std::vector<Result>{Result::Sent});
}

// Send hands the message to the system, and the screen says what went, as
// it says which address was opened; Cancel hands over nothing.
TEST_F(ComposeViewControllerTest, SendingShowsBelowTheScreenWhatTheSystemWasHanded) {
  auto message = std::make_shared<MessageComposeViewController>();
  message->setRecipients({"2175550101"});
  message->setBody("Ann Adams\nOffice: (217) 555-0101");
  auto mail = std::make_shared<MailComposeViewController>();
  mail->setToRecipients({"ann@example.com", "al@example.com"});
  mail->setSubject("Listing Info");
  mail->setMessageBody("<html><body>Ann Adams</body></html>", true);
  auto bare = std::make_shared<MailComposeViewController>();
  bare->setSubject("Download the Quillary App");
  auto untitled = std::make_shared<MailComposeViewController>();
  untitled->setToRecipients({"hello@cafe.example"});
  auto post = std::make_shared<SocialComposeViewController>(SocialComposeViewController::kTwitter);
  ASSERT_TRUE(post->setInitialText("Ann Adams"));
  auto cancelled = std::make_shared<MessageComposeViewController>();
  cancelled->setBody("Not sent");
  const struct {
    std::shared_ptr<ComposeViewController> composer;
    const char* button;
    const char* shown;  // empty: nothing is shown
  } cases[] = {
      {message, "Send", "(sent text message to 2175550101: Ann Adams / Office: (217) 555-0101)"},
      {mail, "Send", "(sent mail to ann@example.com, al@example.com: Listing Info)"},
      {bare, "Send", "(sent mail: Download the Quillary App)"},
      {untitled, "Send", "(sent mail to hello@cafe.example)"},
      {post, "Post", "(posted to Twitter: Ann Adams)"},
      {cancelled, "Cancel", ""},
  };
  for (const auto& c : cases) {
    root->present(c.composer, false);
    ScreenDriver driver(window());
    Error error;
    ASSERT_TRUE(driver.tap(c.button, &error)) << error.message;
    // Each tap must dismiss the composer before the next case presents its own.
    ASSERT_FALSE(root->presentedViewController()) << c.shown;
    const std::string text = driver.draw();
    // An empty shown string means the check is instead that no "(sent" line appears at all.
    if (*c.shown) {
      // The leading newline with two spaces and the trailing newline make the text match only as
      // its own indented line below the screen.
      EXPECT_NE(text.find(std::string("\n  ") + c.shown + "\n"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("(sent"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace kestrova
