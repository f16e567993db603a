#include "platform/ui/WebView.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextScreen.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::BrowserScreen;
using Type = NavigationAction::Type;

class WebViewTest : public test::UiTest {
 protected:
  std::shared_ptr<BrowserScreen> screen = std::make_shared<BrowserScreen>();
  void SetUp() override {
    UiTest::SetUp();
    WebView::setPageSource([](const URLRequest& r) -> std::optional<std::string> {
      if (r.url.rfind("https://own.example/", 0) != 0) return std::nullopt;
      return "<html><title>Own</title><body><p>Page " + r.url + "</p><a href=\"/next\">Next</a></body></html>";
    });
    show(NavigationController::make(screen));
  }
};

TEST_F(WebViewTest, EveryNavigationAsksTheDelegateWithItsTypeAndMainDocument) {
  screen->web->load(URLRequest::get("https://own.example/start"));
  drain();
  screen->web->tapLink("/next");
  drain();
  screen->web->submitForm("form", "POST", "a=1");
  drain();
  screen->web->goBack();
  drain();
  screen->web->reload();
  drain();
  screen->web->tapLink("https://ads.example/frame", false);
  drain();

  struct Expected {
    Type type;
    std::string url;
    std::string mainDocument;
  };
  const std::vector<Expected> expected = {
      {Type::Other, "https://own.example/start", "https://own.example/start"},
      {Type::LinkActivated, "https://own.example/next", "https://own.example/next"},
      {Type::FormSubmitted, "https://own.example/form", "https://own.example/form"},
      {Type::BackForward, "https://own.example/next", "https://own.example/next"},
      {Type::Reload, "https://own.example/next", "https://own.example/next"},
      {Type::LinkActivated, "https://ads.example/frame", "https://own.example/next"},
  };
  ASSERT_EQ(screen->asked.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(screen->asked[i].type, expected[i].type) << i;
    EXPECT_EQ(screen->asked[i].request.url, expected[i].url) << i;
    EXPECT_EQ(screen->asked[i].mainDocumentURL, expected[i].mainDocument) << i;
  }
  EXPECT_EQ(screen->asked[2].request.method, "POST");
  EXPECT_EQ(screen->asked[2].request.body, "a=1");
  EXPECT_FALSE(screen->asked[5].targetsMainFrame);
}

TEST_F(WebViewTest, LoadingRunsOnTheMainLoopAndReportsStartCommitAndFinish) {
  screen->web->load(URLRequest::get("https://own.example/a"));
  EXPECT_TRUE(screen->events.empty());
  drain();
  EXPECT_EQ(screen->events,
            (std::vector<std::string>{"start", "commit https://own.example/a", "finish https://own.example/a"}));
  EXPECT_EQ(screen->web->title(), "Own");
  ASSERT_EQ(screen->web->page().links().size(), 1u);
  EXPECT_EQ(screen->web->page().links()[0].text, "Next");
}

// A page measured without a width reports its natural size: its widest line
// unwrapped (never narrower than the view); with a width, it wraps to it.
TEST_F(WebViewTest, APageFitsItsWidestLineOrTheGivenWidth) {
  auto& web = *screen->web;
  web.setFrame(Rect(0, 0, 1, 1));
  web.loadHTMLString("<p>" + std::string(25, 'w') + "</p><p>short</p>", "");
  drain();
  EXPECT_EQ(web.sizeThatFits(Size{0, 0}), (Size{200, 2 * 19.2f}));  // 25 characters of 8 points
  EXPECT_EQ(web.sizeThatFits(Size{100, 0}), (Size{100, 4 * 19.2f}));  // 12, 12 and 1 characters, then "short"
  web.setFrame(Rect(0, 0, 300, 1));
  EXPECT_EQ(web.sizeThatFits(Size{0, 0}).width, 300);
  web.loadHTMLString("", "");
  drain();
  EXPECT_EQ(web.sizeThatFits(Size{0, 0}), (Size{300, 0}));
}

// A page of `count` lines ("Line n"), a link on every tenth ("Go n").
std::string numberedPage(int count) {
  std::string html;
  for (int n = 0; n < count; ++n) {
    html += "<p>Line " + std::to_string(n);
    if (n % 10 == 0) html += " <a href='/go/" + std::to_string(n) + "'>Go " + std::to_string(n) + "</a>";
    html += "</p>";
  }
  return html;
}

// The page is reduced to its text once per load, however often it is drawn,
// measured, titled or looked at by keys in the terminal.
TEST_F(WebViewTest, APageIsParsedOncePerLoad) {
  auto& web = *screen->web;
  web.loadHTMLString("<title>Big</title>" + numberedPage(100), "https://own.example/");
  drain();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.setWindowSize({80, 24});
  for (int key = 0; key < 5; ++key) {
    terminal.handle({TerminalDriver::Key::Down, ""});
    terminal.frame();
  }
  EXPECT_EQ(web.title(), "Big");
  web.sizeThatFits(Size{0, 0});
  EXPECT_EQ(web.pageParses(), 1);
  web.loadHTMLString("<p>Next page</p>", "https://own.example/");
  drain();
  terminal.frame();
  EXPECT_EQ(web.page().lines(), std::vector<std::string>{"Next page"});
  EXPECT_EQ(web.pageParses(), 2);

  // A large page is reduced to its text on the parse queue, before its load ends.
  const std::string large = numberedPage(20'000);
  ASSERT_GT(large.size(), WebView::kLargePageBytes);
  web.loadHTMLString(large, "https://own.example/");
  ASSERT_TRUE(waitFor([&web] { return !web.isLoading(); }));
  EXPECT_EQ(web.pageParses(), 3);
  for (int key = 0; key < 3; ++key) {
    terminal.handle({TerminalDriver::Key::Down, ""});
    terminal.frame();
  }
  EXPECT_EQ(web.page().lines().size(), 20'000u);
  EXPECT_EQ(web.pageParses(), 3);
}

// A page longer than its view shows the lines in the view, as a list shows
// its rows: only their links can be pressed, and scrolling brings the next
// ones; a new page starts at the top.
TEST_F(WebViewTest, ALongPageShowsTheLinesInItsViewAndScrolls) {
  auto& web = *screen->web;
  web.loadHTMLString(numberedPage(100), "https://own.example/");
  drain();
  ScreenDriver driver(window());
  std::string text = driver.draw();
  // 600 points show 32 lines of 19.2 (the last one in part).
  EXPECT_NE(text.find("  Line 0 [Go 0]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Line 31\n    ... more below\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Line 32"), std::string::npos) << text;
  std::vector<std::string> links;
  for (const auto& target : driver.targets()) {
    if (target.kind == TextScreen::TargetKind::Link) links.push_back(target.label);
  }
  EXPECT_EQ(links, (std::vector<std::string>{"Go 0", "Go 10", "Go 20", "Go 30"}));
  Error error;
  EXPECT_FALSE(driver.tap("Go 40", &error));

  ASSERT_TRUE(driver.scroll(1));  // by most of the view: 480 points, 25 lines
  text = driver.draw();
  EXPECT_LT(text.find("    ... more above\n"), text.find("  Line 25\n")) << text;
  EXPECT_EQ(text.find("Line 23\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Line 56\n    ... more below\n"), std::string::npos) << text;
  ASSERT_TRUE(driver.tap("Go 40", &error)) << error.message;
  drain();
  EXPECT_EQ(web.url(), "https://own.example/go/40");
  EXPECT_EQ(web.contentOffset().y, 0);
}

// Page Down pages through a long page in the terminal a window at a time,
// with or without links to stop at: every line is in the window on the way
// down, and again on the way up (a notice also in a window of 12 rows, which
// shows less of it than its view draws); either end is a few keys away.
TEST_F(WebViewTest, PageKeysShowALongPageAWindowAtATime) {
  std::string notice;
  for (int n = 0; n < 100; ++n) notice += "<p>Line " + std::to_string(n) + "</p>";
  const struct {
    const char* name;
    std::string html;
    TerminalSize::Size size;
    int presses;  // the most a walk over the page may take
  } pages[] = {{"links every ten lines", numberedPage(100), {80, 24}, 12},
               {"a notice without links", notice, {80, 24}, 12},
               {"a notice without links, 12 rows", notice, {80, 12}, 25}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    screen->web->loadHTMLString(page.html, "https://own.example/");
    drain();
    std::ostringstream out;
    TerminalDriver terminal(window(), out);
    terminal.setWindowSize(page.size);
    for (const auto key : {TerminalDriver::Key::PageDown, TerminalDriver::Key::PageUp}) {
      const std::regex lineNumber("Line ([0-9]+)");
      std::set<int> seen;
      int presses = 0;
      for (; presses <= page.presses && seen.size() < 100; ++presses) {
        const std::string frame = terminal.frame();
        for (std::sregex_iterator it(frame.begin(), frame.end(), lineNumber), end; it != end; ++it) {
          seen.insert(std::stoi((*it)[1]));
        }
        terminal.handle({key, ""});
      }
      EXPECT_EQ(seen.size(), 100u) << terminal.frame();
      EXPECT_LE(presses, page.presses);
    }
  }
}

// The lines that frames of a terminal show, by their numbers ("Line n").
std::set<int> linesShown(const std::string& frame) {
  static const std::regex lineNumber("Line ([0-9]+)");
  std::set<int> shown;
  for (std::sregex_iterator it(frame.begin(), frame.end(), lineNumber), end; it != end; ++it) {
    shown.insert(std::stoi((*it)[1]));
  }
  return shown;
}

// A page of `count` lines ("Line n"), links on those that `linked` takes ("Go n").
std::string pageLinking(int count, const std::function<bool(int)>& linked) {
  std::string html;
  for (int n = 0; n < count; ++n) {
    html += "<p>Line " + std::to_string(n);
    if (linked(n)) html += " <a href='/go/" + std::to_string(n) + "'>Go " + std::to_string(n) + "</a>";
    html += "</p>";
  }
  return html;
}

// A page's view of 25 lines with a button under it, as the disclosure's [Accept].
class AcceptScreen : public BrowserScreen {
 public:
  void loadView() override {
    BrowserScreen::loadView();
    web->setFrame(Rect(0, 0, 375, 480));
    auto accept = Button::make(Button::Type::System, Rect(20, 490, 335, 44));
    accept->setTitle("Accept");
    view()->addSubview(accept);
  }
};

// Pages whose text goes on more than a window past their last link, or
// lies above the only control (a button under the page), in windows of 12
// and 24 rows: from the page's start (Home), Page Down shows every line of
// the page in some window on the way; End shows its last line, and Page Up
// comes back through every line to the first. Each key moves about a
// window, so a few keys walk the page.
TEST_F(WebViewTest, PageKeysShowEveryLineOfAPagePastItsLastControl) {
  const auto firstLines = [](int n) { return n <= 10 && n % 5 == 0; };
  const auto none = [](int) { return false; };
  const struct {
    const char* name;
    int lines;
    std::function<bool(int)> linked;
    bool accept;  // a button under the page
  } pages[] = {{"links in the first lines", 100, firstLines, false},
               {"links in the first lines, a button under the page", 100, firstLines, true},
               {"links every ten lines", 100, [](int n) { return n % 10 == 0; }, false},
               {"a text that fits its view, a button under it", 24, none, true}};
  const TerminalSize::Size sizes[] = {{80, 12}, {80, 24}};
  for (const auto& page : pages) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << page.name << ", " << size.columns << " x " << size.rows);
      auto shown = page.accept ? std::make_shared<AcceptScreen>() : std::make_shared<BrowserScreen>();
      show(NavigationController::make(shown));
      shown->web->loadHTMLString(pageLinking(page.lines, page.linked), "https://own.example/");
      drain();
      std::ostringstream out;
      TerminalDriver terminal(window(), out);
      terminal.setWindowSize(size);
      const int presses = page.lines / (size.rows - 4) * 2;  // the most a walk may take
      const int last = page.lines - 1;
      // The lines seen from frame to frame until every line has been, and `end` is in sight.
      const auto walk = [&](TerminalDriver::Key key, int end) {
        std::set<int> seen;
        for (int press = 0; press <= presses; ++press) {
          const auto lines = linesShown(terminal.frame());
          seen.insert(lines.begin(), lines.end());
          if (static_cast<int>(seen.size()) == page.lines && lines.count(end)) break;
          terminal.handle({key, ""});
        }
        return static_cast<int>(seen.size());
      };
      terminal.handle({TerminalDriver::Key::Home, ""});
      EXPECT_TRUE(linesShown(terminal.frame()).count(0)) << terminal.frame();
      EXPECT_EQ(walk(TerminalDriver::Key::PageDown, last), page.lines) << terminal.frame();
      EXPECT_TRUE(linesShown(terminal.frame()).count(last)) << terminal.frame();
      terminal.handle({TerminalDriver::Key::Home, ""});
      terminal.handle({TerminalDriver::Key::End, ""});
      EXPECT_TRUE(linesShown(terminal.frame()).count(last)) << terminal.frame();
      EXPECT_EQ(walk(TerminalDriver::Key::PageUp, 0), page.lines) << terminal.frame();
      EXPECT_TRUE(linesShown(terminal.frame()).count(0)) << terminal.frame();
    }
  }
}

// Past a link a window above the next one, the cursor is on no control:
// Enter presses nothing, Up goes back to the link above, and Down on to
// the next one below.
TEST_F(WebViewTest, FromNoControlTheArrowsGoToTheControlsAboutTheWindow) {
  auto& web = *screen->web;
  web.loadHTMLString(pageLinking(100, [](int n) { return n == 0 || n == 20; }), "https://own.example/page");
  drain();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.setWindowSize({80, 12});
  ASSERT_EQ(test::TerminalCursor::line(terminal.frame()), "  Line 0>[Go 0]");
  terminal.handle({TerminalDriver::Key::PageDown, ""});
  EXPECT_EQ(terminal.cursor(), -1) << terminal.frame();
  EXPECT_EQ(test::TerminalCursor::line(terminal.frame()), "") << terminal.frame();
  terminal.handle({TerminalDriver::Key::Enter, ""});
  drain();
  EXPECT_EQ(web.url(), "https://own.example/page");
  EXPECT_NE(terminal.frame().find("! Nothing to activate there"), std::string::npos) << terminal.frame();
  // Up goes back up the page, a window at a time, to the link above.
  for (int press = 0; press < 3 && terminal.cursor() < 0; ++press) terminal.handle({TerminalDriver::Key::Up, ""});
  EXPECT_EQ(test::TerminalCursor::line(terminal.frame()), "  Line 0>[Go 0]") << terminal.frame();
  terminal.handle({TerminalDriver::Key::PageDown, ""});
  ASSERT_EQ(terminal.cursor(), -1) << terminal.frame();
  terminal.handle({TerminalDriver::Key::Down, ""});
  EXPECT_EQ(test::TerminalCursor::line(terminal.frame()), "  Line 20>[Go 20]") << terminal.frame();
}

// On a page pushed over another screen, the cursor on the back button:
// Page Up leaves it in the title bar, which comes before every control.
// Up from the page's only link, scrolled down, walks the text above it a
// window at a time, on no control, to the back button once the page's
// start is in sight.
TEST_F(WebViewTest, PageUpFromTheTitleBarLeavesTheCursorThere) {
  for (const bool scrolled : {false, true}) {
    SCOPED_TRACE(scrolled ? "the page scrolled down" : "the page at its start");
    auto stack = NavigationController::make(std::make_shared<ViewController>());
    show(stack);
    auto pushed = std::make_shared<BrowserScreen>();
    stack->push(pushed, false);
    drain();
    pushed->web->loadHTMLString(pageLinking(100, [](int n) { return n == 40; }), "https://own.example/page");
    drain();
    std::ostringstream out;
    TerminalDriver terminal(window(), out);
    terminal.setWindowSize({80, 12});
    for (int press = 0; scrolled && press < 20 && test::TerminalCursor::label(terminal) != "Go 40"; ++press) {
      terminal.handle({TerminalDriver::Key::PageDown, ""});
    }
    if (scrolled) {
      ASSERT_EQ(test::TerminalCursor::label(terminal), "Go 40") << terminal.frame();
      std::set<int> seen = linesShown(terminal.frame());
      for (int press = 0; press < 10 && test::TerminalCursor::label(terminal) != "Back"; ++press) {
        terminal.handle({TerminalDriver::Key::Up, ""});
        const auto lines = linesShown(terminal.frame());
        seen.insert(lines.begin(), lines.end());
      }
      ASSERT_EQ(test::TerminalCursor::label(terminal), "Back") << terminal.frame();
      EXPECT_TRUE(linesShown(terminal.frame()).count(0)) << terminal.frame();
      EXPECT_EQ(*seen.rbegin() - *seen.begin() + 1, static_cast<int>(seen.size())) << "a line passed unseen";
    }
    ASSERT_EQ(test::TerminalCursor::label(terminal), "Back") << terminal.frame();
    const std::string before = terminal.frame();
    terminal.handle({TerminalDriver::Key::PageUp, ""});
    EXPECT_EQ(test::TerminalCursor::label(terminal), "Back") << terminal.frame();
    EXPECT_EQ(terminal.frame(), before);
  }
}

// After End, the page's text going on past its last link, the cursor is on
// no control; Up walks that text back a window at a time to that last
// link, passing over none of it.
TEST_F(WebViewTest, UpFromNoControlAfterEndGoesToThePagesLastLink) {
  screen->web->loadHTMLString(pageLinking(100, [](int n) { return n == 10 || n == 50; }), "https://own.example/page");
  drain();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.setWindowSize({80, 12});
  terminal.handle({TerminalDriver::Key::End, ""});
  ASSERT_EQ(terminal.cursor(), -1) << terminal.frame();
  std::set<int> seen = linesShown(terminal.frame());
  for (int press = 0; press < 10 && terminal.cursor() < 0; ++press) {
    terminal.handle({TerminalDriver::Key::Up, ""});
    const auto lines = linesShown(terminal.frame());
    seen.insert(lines.begin(), lines.end());
  }
  EXPECT_EQ(test::TerminalCursor::label(terminal), "Go 50") << terminal.frame();
  for (int n = 50; n < 100; ++n) EXPECT_TRUE(seen.count(n)) << "line " << n << " passed unseen";
}

// A link at the start of a paragraph taller than the window: Page Down
// shows the paragraph's next rows, the cursor on no control; Down goes on
// through the paragraph to the next link, never back to the one whose row
// the window passed; Up walks back up the paragraph to it.
TEST_F(WebViewTest, TheArrowsFromNoControlGoOnFromTheRowsRead) {
  std::string paragraph;
  for (int n = 0; n < 200; ++n) paragraph += "word" + std::to_string(n) + " ";
  screen->web->loadHTMLString("<p><a href='/go/first'>First</a> " + paragraph + "</p><p><a href='/go/next'>Next</a></p>",
                              "https://own.example/page");
  drain();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.setWindowSize({80, 12});
  ASSERT_EQ(test::TerminalCursor::label(terminal), "First") << terminal.frame();
  terminal.handle({TerminalDriver::Key::PageDown, ""});
  ASSERT_EQ(terminal.cursor(), -1) << terminal.frame();
  ASSERT_EQ(terminal.frame().find("First"), std::string::npos) << terminal.frame();
  // The words of the frames from the one shown until the cursor lands on a control.
  const auto walk = [&](TerminalDriver::Key key) {
    std::set<std::string> words;
    for (int press = 0; press <= 10; ++press) {
      const std::string frame = terminal.frame();
      static const std::regex word("word[0-9]+");
      for (std::sregex_iterator it(frame.begin(), frame.end(), word), end; it != end; ++it) words.insert(it->str());
      if (press > 0 && terminal.cursor() >= 0) break;
      terminal.handle({key, ""});
    }
    return words;
  };
  auto seen = walk(TerminalDriver::Key::Down);
  EXPECT_EQ(test::TerminalCursor::label(terminal), "Next") << terminal.frame();
  EXPECT_TRUE(seen.count("word199")) << terminal.frame();
  seen = walk(TerminalDriver::Key::Up);
  EXPECT_EQ(test::TerminalCursor::label(terminal), "First") << terminal.frame();
  EXPECT_EQ(seen.size(), 200u) << "a row passed unseen on the way up";
}

// Links side by side are drawn a space apart, which the cursor's mark
// takes: the page's rows read the same wherever the cursor stands, so the
// text wraps alike and the window does not shift as the cursor moves.
TEST_F(WebViewTest, LinksSideBySideReadTheSameWhereverTheCursorStands) {
  std::string words;
  for (int n = 0; n < 12; ++n) words += "word" + std::to_string(n) + " ";
  screen->web->loadHTMLString("<p>" + words + "<a href='/a'>One</a><a href='/b'>Two</a><a href='/c'>Three</a> " +
                                  words + "</p>",
                              "https://own.example/page");
  drain();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.setWindowSize({30, 14});
  std::vector<std::string> frames;
  for (const std::string label : {"One", "Two", "Three"}) {
    for (int press = 0; press < 4 && test::TerminalCursor::label(terminal) != label; ++press) {
      terminal.handle({TerminalDriver::Key::Down, ""});
    }
    ASSERT_EQ(test::TerminalCursor::label(terminal), label) << terminal.frame();
    std::string frame = terminal.frame();
    std::replace(frame.begin(), frame.end(), '>', ' ');
    frames.push_back(frame);
  }
  EXPECT_NE(frames[0].find("[One] [Two] [Three]"), std::string::npos) << frames[0];
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(frames[2], frames[0]);
}

// On a page pushed over another screen, Page Up from text past the page's
// links shows the text above with the cursor on no control: not on the
// back button, which the title bar always shows; it comes only with the
// page's start.
TEST_F(WebViewTest, PageUpOnAPushedPageKeepsOffTheBackButtonUntilThePagesStart) {
  auto stack = NavigationController::make(std::make_shared<ViewController>());
  show(stack);
  auto pushed = std::make_shared<BrowserScreen>();
  stack->push(pushed, false);
  drain();
  pushed->web->loadHTMLString(pageLinking(100, [](int n) { return n < 3; }), "https://own.example/page");
  drain();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.setWindowSize({80, 12});
  terminal.handle({TerminalDriver::Key::End, ""});
  ASSERT_EQ(terminal.cursor(), -1) << terminal.frame();
  std::vector<std::string> landed;
  for (int press = 0; press < 30 && !linesShown(terminal.frame()).count(0); ++press) {
    terminal.handle({TerminalDriver::Key::PageUp, ""});
    landed.push_back(test::TerminalCursor::label(terminal));
  }
  ASSERT_TRUE(linesShown(terminal.frame()).count(0)) << terminal.frame();
  // Every press but the last shows only text, or the links, never the back button.
  landed.pop_back();
  for (const auto& label : landed) EXPECT_NE(label, "Back") << terminal.frame();
  EXPECT_EQ(landed.front(), "");
}

// A line of megabytes is read only as far as a window shows it: it is cut
// with "...", and the links past the cut are neither drawn nor pressed.
TEST_F(WebViewTest, ALineOfMegabytesIsCutWhereTheWindowEnds) {
  std::string html = "<p>";
  for (int n = 0; n < 100'000; ++n) html += "word <a href='/l" + std::to_string(n) + "'>link" + std::to_string(n) + "</a> ";
  screen->web->loadHTMLString(html + "</p>", "https://own.example/");
  ASSERT_TRUE(waitFor([this] { return !screen->web->isLoading(); }));
  ScreenDriver driver(window());
  driver.setLongestText(4096);
  const std::string text = driver.draw();
  EXPECT_LT(text.size(), 4200u);
  EXPECT_NE(text.find("...\n"), std::string::npos) << text.substr(text.size() - 100);
  const auto links = std::count_if(driver.targets().begin(), driver.targets().end(),
                                   [](const auto& target) { return target.kind == TextScreen::TargetKind::Link; });
  EXPECT_GT(links, 200);
  EXPECT_LT(links, 400);
}

// In the terminal, the cursor walks the page's links and, past the last one
// in sight, on into the page.
TEST_F(WebViewTest, TheTerminalCursorWalksIntoALongPage) {
  screen->web->loadHTMLString(numberedPage(100), "https://own.example/");
  drain();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.setWindowSize({80, 24});
  for (int n = 0; n <= 90; n += 10) {
    EXPECT_NE(terminal.frame().find("  Line " + std::to_string(n) + ">[Go " + std::to_string(n) + "]"),
              std::string::npos)
        << n << "\n" << terminal.frame();
    terminal.handle({TerminalDriver::Key::Down, ""});
  }
}

TEST_F(WebViewTest, ACancelledLinkLeavesThePageAndOpensTheBrowser) {
  screen->web->load(URLRequest::get("https://own.example/a"));
  drain();
  screen->events.clear();
  screen->web->tapLink("https://elsewhere.example/");
  drain();
  EXPECT_TRUE(screen->events.empty());
  EXPECT_EQ(screen->web->url(), "https://own.example/a");
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"https://elsewhere.example/"});
}

TEST_F(WebViewTest, HistoryGoesBackAndForward) {
  for (const char* page : {"https://own.example/1", "https://own.example/2", "https://own.example/3"}) {
    screen->web->load(URLRequest::get(page));
    drain();
  }
  EXPECT_TRUE(screen->web->canGoBack());
  EXPECT_FALSE(screen->web->canGoForward());
  screen->web->goBack();
  drain();
  screen->web->goBack();
  drain();
  EXPECT_EQ(screen->web->url(), "https://own.example/1");
  EXPECT_FALSE(screen->web->canGoBack());
  screen->web->goForward();
  drain();
  EXPECT_EQ(screen->web->url(), "https://own.example/2");
  screen->web->load(URLRequest::get("https://own.example/4"));
  drain();
  EXPECT_FALSE(screen->web->canGoForward());  // a new page drops the forward list
}

TEST_F(WebViewTest, AnUnavailablePageFailsProvisionally) {
  // Allowed by the screen (own host) but not served.
  WebView::setPageSource(nullptr);
  screen->web->load(URLRequest::get("https://own.example/missing"));
  drain();
  EXPECT_EQ(screen->events, (std::vector<std::string>{"start", "fail " + std::to_string(WebView::NotAvailableError)}));
}

// Web addresses the page source does not answer go to the installed page
// loader, which answers later on the main loop; a load replaced or stopped
// meanwhile keeps its late answer out.
TEST_F(WebViewTest, WebAddressesLoadThroughThePageLoader) {
  std::vector<std::pair<std::string, WebView::PageLoadCompletion>> asked;
  WebView::setPageLoader([&asked](const URLRequest& request, WebView::PageLoadCompletion completion) {
    asked.emplace_back(request.url, std::move(completion));
  });
  WebView::setPageSource(nullptr);
  screen->web->load(URLRequest::get("https://own.example/start"));
  drain();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(screen->web->isLoading());
  EXPECT_EQ(screen->events, std::vector<std::string>{"start"});
  // The server moved the page: links resolve against where it was found.
  asked[0].second(WebView::LoadedPage{"https://own.example/moved/", "<p>Hello</p><a href='next'>Next</a>"}, Error());
  EXPECT_FALSE(screen->web->isLoading());
  EXPECT_EQ(screen->web->url(), "https://own.example/moved/");
  EXPECT_EQ(screen->web->page().text(), "Hello\nNext");
  screen->web->tapLink("next");
  drain();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].first, "https://own.example/moved/next");

  screen->web->stopLoading();
  asked[1].second(WebView::LoadedPage{"https://own.example/moved/next", "<p>Late</p>"}, Error());
  EXPECT_EQ(screen->web->url(), "https://own.example/moved/");

  screen->web->load(URLRequest::get("https://own.example/down"));
  drain();
  ASSERT_EQ(asked.size(), 3u);
  asked[2].second(std::nullopt, Error(-1003, "A server with the specified hostname could not be found."));
  ASSERT_TRUE(screen->web->lastError());
  EXPECT_EQ(screen->web->lastError()->code, -1003);
  EXPECT_EQ(screen->events.back(), "fail -1003");
  EXPECT_EQ(screen->web->url(), "https://own.example/moved/");  // the page shown stays
}

TEST_F(WebViewTest, AFileOutsideTheReadableFolderIsRefused) {
  std::filesystem::create_directories(root() / "pages");
  std::ofstream(root() / "pages" / "in.html") << "<p>inside</p>";
  std::ofstream(root() / "secret.html") << "<p>secret</p>";
  auto web = std::make_shared<WebView>();
  web->loadFileURL("file://" + (root() / "pages" / "in.html").string(), (root() / "pages").string());
  drain();
  EXPECT_EQ(web->page().text(), "inside");
  web->loadFileURL("file://" + (root() / "pages" / ".." / "secret.html").string(), (root() / "pages").string());
  drain();
  EXPECT_EQ(web->page().text(), "inside");
}

TEST_F(WebViewTest, ScriptsAreAnsweredFromTheTableOnTheMainLoop) {
  WebView::setScriptAnswer("document.body.scrollHeight", 812);
  std::vector<std::string> results;
  auto record = [&](const nlohmann::json& result, const Error* error) {
    results.push_back(error ? "error " + error->message : result.dump());
  };
  screen->web->evaluateJavaScript("document.body.scrollHeight", record);
  screen->web->evaluateJavaScript("unknown()", record);
  EXPECT_TRUE(results.empty());
  drain();
  EXPECT_EQ(results, (std::vector<std::string>{"812", "error The script has no answer"}));
  screen->web->setJavaScriptEnabled(false);
  screen->web->evaluateJavaScript("document.body.scrollHeight", record);
  drain();
  EXPECT_EQ(results.back(), "error Scripts are turned off");
}

TEST_F(WebViewTest, RelativeAddressesResolveAgainstThePage) {
  struct Case {
    const char* href;
    const char* base;
    const char* expected;
  };
  for (const Case& c : {Case{"/x", "https://h.example/a/b?q", "https://h.example/x"},
                        Case{"c", "https://h.example/a/b?q", "https://h.example/a/c"},
                        Case{"?p=1", "https://h.example/a/b?q#f", "https://h.example/a/b?p=1"},
                        Case{"//cdn.example/i", "https://h.example/", "https://cdn.example/i"},
                        Case{"tel:5551234", "https://h.example/", "tel:5551234"},
                        Case{"c", "https://h.example", "https://h.example/c"}}) {
    EXPECT_EQ(WebView::resolve(c.href, c.base), c.expected) << c.href;
  }
}

}  // namespace
}  // namespace kestrova
