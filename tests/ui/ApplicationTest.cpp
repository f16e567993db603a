/*
 * Exercises the shared Application along with the parts it drives. A delegate that records each
 * callback shows the lifecycle order and the URL and user-activity hand-offs. NotificationCenter
 * observers show which notices are posted. Direct calls check URL opening, text measuring, dynamic
 * colours and orientation limits. Some deliveries, such as an own-scheme URL or a pushed screen,
 * only take effect on a later turn of the main loop, so those tests call drain() before checking.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Notification.h"

#include "platform/foundation/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/ui/UiTest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Records every callback as a string in arrival order, so a test can compare the whole sequence at
// once. It accepts every launch, URL and continuation, but willContinueUserActivity says yes only
// to the browsing-web type.
class RecordingDelegate : public ApplicationDelegate {
 public:
  std::vector<std::string> calls;
  bool didFinishLaunching(Application&, const nlohmann::json& options) override {
    // dump() with no indent writes compact JSON, so launching with {{"url","x"}} records launch
    // {"url":"x"}.
    calls.push_back("launch " + options.dump());
    return true;
  }
  void willResignActive(Application&) override { calls.push_back("resign"); }
  void didEnterBackground(Application&) override { calls.push_back("background"); }
  void willEnterForeground(Application&) override { calls.push_back("foreground"); }
  void didBecomeActive(Application&) override { calls.push_back("active"); }
  bool openURL(Application&, const std::string& url, const nlohmann::json&) override {
    calls.push_back("open " + url);
    return true;
  }
  bool willContinueUserActivity(Application&, const std::string& type) override {
    calls.push_back("will " + type);
    // This answer gates the continuation: for any other type the application never calls
    // continueUserActivity, as the second test's expected calls show.
    return type == UserActivity::kBrowsingWebType;
  }
  bool continueUserActivity(Application&, const UserActivity& activity) override {
    calls.push_back("continue " + activity.webpageURL);
    return true;
  }
};

class ApplicationTest : public test::UiTest {};

TEST_F(ApplicationTest, TheDelegateHearsTheLifeCycleInOrderAndNoticesArePosted) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& app = Application::shared();
  app.setDelegate(delegate);
  std::vector<std::string> notices;
  // Only these two names are observed, so the notices list records nothing else the application
  // posts; each notice's name is appended through the captured reference.
  for (const char* name : {Application::DidEnterBackgroundNotification, Application::DidBecomeActiveNotification}) {
    NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                    [&](const Notification& n) { notices.push_back(n.name); });
  }
  // Launching alone leads the delegate through "launch" and then "active", and posts the first
  // DidBecomeActive notice.
  app.launch({{"url", "x"}});
  // From active, one call gives "resign" then "background", and one DidEnterBackground notice.
  app.enterBackground();
  // Already in the background, this second call adds no delegate call and no notice: each appears
  // only once in the expected lists.
  app.enterBackground();
  // Coming back from the background goes through "foreground" before "active".
  app.becomeActive();
  EXPECT_TRUE(app.handleURL("kestrova://details?id=1"));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch {\"url\":\"x\"}", "active", "resign", "background",
                                                       "foreground", "active", "open kestrova://details?id=1"}));
  EXPECT_EQ(notices, (std::vector<std::string>{Application::DidBecomeActiveNotification,
                                               Application::DidEnterBackgroundNotification,
                                               Application::DidBecomeActiveNotification}));
  EXPECT_EQ(app.state(), Application::State::Active);
}

TEST_F(ApplicationTest, AnActivityIsContinuedOnlyWhenTheDelegateWillContinueItsType) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& app = Application::shared();
  // With no delegate set, the activity is refused.
  EXPECT_FALSE(app.continueUserActivity({UserActivity::kBrowsingWebType, "https://x.example/l/AB12"}));
  app.setDelegate(delegate);
  // The delegate is first asked whether it will continue the type ("will ..."), and only on yes is
  // it given the activity with its web address ("continue ...").
  EXPECT_TRUE(app.continueUserActivity({UserActivity::kBrowsingWebType, "https://x.example/l/AB12"}));
  // The handoff type is refused at the will step, so only "will com.example.handoff" is recorded
  // and false comes back.
  EXPECT_FALSE(app.continueUserActivity({"com.example.handoff", "https://x.example/"}));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will NSUserActivityTypeBrowsingWeb",
                                                       "continue https://x.example/l/AB12",
                                                       "will com.example.handoff"}));
}

TEST_F(ApplicationTest, OpeningURLsIsRecordedAndAnsweredByScheme) {
  auto& app = Application::shared();
  // Without an opener, the tel: address opens and the comgooglemaps: one does not.
  EXPECT_TRUE(app.openURL("tel:5551234"));
  EXPECT_FALSE(app.openURL("comgooglemaps://"));
  // rfind from position 0 matches only at the start, so this opener claims exactly the addresses
  // beginning with comgooglemaps:.
  app.setURLOpener([](const std::string& url) { return url.rfind("comgooglemaps:", 0) == 0; });
  EXPECT_TRUE(app.canOpenURL("comgooglemaps://"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel:5551234", "comgooglemaps://"}));
}

// An address of the application's own scheme comes back to its delegate on
// a later turn of the main loop; others never reach the delegate.
TEST_F(ApplicationTest, AnOwnSchemeAddressComesBackToTheApplication) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& app = Application::shared();
  app.setDelegate(delegate);
  // Addresses of this scheme go back to the delegate; the canOpenURL check below shows the scheme
  // match ignores case ("Quillary").
  app.setOwnURLSchemes({"quillary"});
  EXPECT_TRUE(app.canOpenURL("Quillary://details?id=5"));
  // openURL answers true at once, but the delegate is not called yet: calls stays empty until
  // drain() turns the main loop.
  EXPECT_TRUE(app.openURL("quillary://details?id=5"));
  EXPECT_TRUE(app.openURL("https://example.org/"));
  EXPECT_TRUE(delegate->calls.empty());
  drain();
  // Only the own-scheme address reached the delegate; the https one was opened and recorded but
  // not handed back.
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"open quillary://details?id=5"});
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"quillary://details?id=5", "https://example.org/"}));
}

// Trace: the first post (sender B) runs b and any; the second (sender A) runs a, which removes b's
// observer by its id, and any; the third (sender B) finds only any. That gives a=1, b=1, any=3,
// and shows an observer with a null sender hears every sender.
TEST_F(ApplicationTest, NoticesGoToObserversOfTheirSenderAndAnObserverMayLeaveWhileOneRuns) {
  auto& center = NotificationCenter::defaultCenter();
  int a = 0, b = 0, any = 0;
  int senderA = 0, senderB = 0;
  uint64_t second = 0;
  center.addObserver(&a, "N", &senderA, [&](const Notification&) {
    ++a;
    center.removeObserver(second);
  });
  // second is captured by reference in a's handler and is set here, before any post.
  second = center.addObserver(&b, "N", &senderB, [&](const Notification&) { ++b; });
  center.addObserver(&any, "N", nullptr, [&](const Notification&) { ++any; });
  center.post("N", &senderB);
  center.post("N", &senderA);
  center.post("N", &senderB);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(any, 3);
  // removeObserver also takes an owner pointer and removes that owner's observers, leaving only
  // a's.
  center.removeObserver(&any);
  EXPECT_EQ(center.observerCount(), 1u);
}

TEST_F(ApplicationTest, TextSizesFollowTheDocumentedRule) {
  const Font font = Font::system(10);  // 5 points a character, 12 a line
  EXPECT_EQ(TextMeasurer::size("hello", font, 0), (Size{25, 12}));
  // A width of 40 holds 8 characters: "one two" (7) fits, but adding " three" would not, so the
  // break falls at the space.
  EXPECT_EQ(TextMeasurer::lines("one two three", font, 40), (std::vector<std::string>{"one two", "three"}));
  // A word longer than the width is cut: 20 points hold 4 characters, giving abcd, efgh, ij.
  EXPECT_EQ(TextMeasurer::lines("abcdefghij", font, 20), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // Each newline ends a line, so two in a row leave an empty line between.
  EXPECT_EQ(TextMeasurer::lines("a\n\nb", font, 0), (std::vector<std::string>{"a", "", "b"}));
  // With maxLines 1 only "one two" is kept: 7 × 5 = 35 wide, 12 high.
  EXPECT_EQ(TextMeasurer::size("one two three", font, 40, 1), (Size{35, 12}));
  // Width counts characters, not UTF-8 bytes: two é are 10 points, not 20.
  EXPECT_EQ(TextMeasurer::size("éé", font, 0), (Size{10, 12}));
  // Empty text has no line at all, so even the height is 0.
  EXPECT_EQ(TextMeasurer::size("", font, 0), (Size{0, 0}));
}

// A size is measured without building the lines: it must agree with the
// lines the same text breaks into, edge cases of spacing and wrapping
// included, and with a line limit also for texts far longer than the
// limit's lines, of which only the start is read.
TEST_F(ApplicationTest, ATextsSizeIsTheSizeOfItsLines) {
  const Font font = Font::system(10);
  const auto repeated = [](const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  const struct {
    std::string text;
    float width;
    int maxLines;
  } cases[] = {
      {"one two three four", 40, 0},   {"  leading and  double  spaces ", 30, 0},
      {"averyveryverylongword x", 20, 0}, {"x averyveryverylongword", 20, 0},
      {"ééé ééé éééééééé", 20, 0},       {"first\n\nthird line here", 35, 0},
      {"one two three four five", 40, 2}, {" ", 10, 0},
      {"a\n", 0, 0},                      {"wrap me please, wrap me", 5, 3},
      {repeated("ab cd efghij ", 400), 20, 2},
      {repeated("x", 5000), 20, 3},
      {repeated("ab ", 300) + repeated("y", 3000), 35, 40},
      {repeated("éé é\n", 500), 20, 7},
      {repeated("東京 ", 1000), 15, 5},
      {repeated(" ", 900) + "end", 20, 1},
  };
  for (const auto& c : cases) {
    auto lines = TextMeasurer::lines(c.text, font, c.width);
    // maxLines 0 means no limit; otherwise the expected size counts only the first maxLines lines.
    if (c.maxLines > 0 && lines.size() > static_cast<size_t>(c.maxLines)) lines.resize(static_cast<size_t>(c.maxLines));
    size_t widest = 0;
    for (const auto& line : lines) widest = std::max(widest, TextMeasurer::characterCount(line));
    // The expected width is the widest line's characterCount × 5 and the height is the line count
    // × 12; for example, lines of 7 and 5 characters give {35, 24}.
    const Size expected{static_cast<float>(widest) * 5, static_cast<float>(lines.size()) * 12};
    // substr cuts the message at 40 bytes, so the long repeated texts don't flood the output.
    EXPECT_EQ(TextMeasurer::size(c.text, font, c.width, c.maxLines), expected) << "\"" << c.text.substr(0, 40) << "\"";
  }
  // Leading spaces are dropped from a line, while spaces inside it stay.
  EXPECT_EQ(TextMeasurer::lines("  a  b", font, 0), (std::vector<std::string>{"a  b"}));
  // "defghijk" (8 characters) doesn't fit the 4 a line allows, so it starts a new line and is then
  // cut into defg and hijk.
  EXPECT_EQ(TextMeasurer::lines("abc defghijk", font, 20), (std::vector<std::string>{"abc", "defg", "hijk"}));
}

// The system's style reaches dynamic colours from version 13; below it
// there is only the light style, and the system grays are the light gray.
TEST_F(ApplicationTest, TheInterfaceStyleAndTheSystemGraysFollowTheVersion) {
  // Resolves to black in the light style and to white in the dark one.
  const Color text = Color::dynamic(Color::black(), Color::white());
  EXPECT_TRUE(text.isDynamic());
  // The same colour for both styles does not count as dynamic.
  EXPECT_FALSE(Color::dynamic(Color::gray(), Color::gray()).isDynamic());
  auto& application = Application::shared();
  application.setUserInterfaceStyle(InterfaceStyle::Dark);
  EXPECT_EQ(text.resolved(application.userInterfaceStyle()), Color::white());
  EXPECT_EQ(SystemColors::gray3().resolved(InterfaceStyle::Light), Color::rgb(199 / 255.0f, 199 / 255.0f, 204 / 255.0f));
  EXPECT_EQ(SystemColors::gray2().resolved(InterfaceStyle::Dark), Color::rgb(99 / 255.0f, 99 / 255.0f, 102 / 255.0f));

  auto info = Device::current();
  // Below version 13 the application reports the light style, though the dark one was set above,
  // so the text resolves to black.
  info.systemVersion = "12.4";
  Device::set(info);
  EXPECT_EQ(application.userInterfaceStyle(), InterfaceStyle::Light);
  EXPECT_EQ(text.resolved(application.userInterfaceStyle()), Color::black());
  for (const Color& gray : {SystemColors::gray(), SystemColors::gray2(), SystemColors::gray3()}) {
    EXPECT_EQ(gray, Color::lightGray());
  }
}

// A screen states the orientations it supports; the interface follows the
// device only into those, containers answering for the screen they show.
TEST_F(ApplicationTest, TheInterfaceTurnsOnlyToOrientationsTheShownScreenSupports) {
  class Upright : public ViewController {
   public:
    unsigned supportedInterfaceOrientations() const override { return Application::kPortraitOnly; }
  };
  auto& application = Application::shared();
  auto root = std::make_shared<ViewController>();
  auto stack = NavigationController::make(root);
  show(stack);
  // The root ViewController's default accepts landscape right, so the interface follows the
  // device.
  application.setOrientation(Application::Orientation::LandscapeRight);
  EXPECT_EQ(application.interfaceOrientation(), Application::Orientation::LandscapeRight);
  // Upside down is not followed: the interface goes to Portrait rather than staying in landscape
  // right.
  application.setOrientation(Application::Orientation::PortraitUpsideDown);
  EXPECT_EQ(application.interfaceOrientation(), Application::Orientation::Portrait);  // a phone never turns upside down
  // The navigation controller answers for its top screen, Upright, which allows portrait only;
  // drain() lets the push finish before the orientation is tried.
  stack->push(std::make_shared<Upright>(), false);
  drain();
  application.setOrientation(Application::Orientation::LandscapeLeft);
  EXPECT_EQ(application.interfaceOrientation(), Application::Orientation::Portrait);
  // An alert over the screen does not change what the screen supports.
  auto alert = AlertController::okAlert("Note", "");
  stack->topViewController()->present(alert, false);
  drain();
  EXPECT_EQ(application.interfaceOrientation(), Application::Orientation::Portrait);
}

}  // namespace
}  // namespace kestrova
