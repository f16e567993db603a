#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextWrap.h"
#include "tests/ui/UiTest.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

std::vector<std::string> rowsOf(const std::string& frame) {
  std::vector<std::string> rows;
  std::istringstream in(frame);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// A screen longer and wider than a terminal: a paragraph of 300 columns and
// thirty buttons under it.
class LongScreen : public ViewController {
 public:
  LongScreen() { setTitle("Disclosure"); }
  void loadView() override {
    ViewController::loadView();
    std::string paragraph;
    for (int i = 0; i < 30; ++i) paragraph += "Paragraph ";
    view()->addSubview(std::make_shared<Label>(Rect(10, 10, 355, 200), paragraph));
    for (int i = 0; i < 30; ++i) {
      auto button = Button::make(Button::Type::System, Rect(10, 220 + 10.0f * static_cast<float>(i), 200, 10));
      button->setTitle("Choice " + std::to_string(i));
      view()->addSubview(button);
    }
  }
};

class TerminalWindowTest : public test::UiTest {
 protected:
  std::shared_ptr<LongScreen> screen = std::make_shared<LongScreen>();
  std::ostringstream out;

  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(screen));
  }
};

// Whatever the cursor is on, the frame fits the window: every row within
// its width, no more rows than it has, the title bar on top, the cursor's
// line in sight and the key hints on the last row.
TEST_F(TerminalWindowTest, EveryFrameFitsTheWindowWithTheTitleAndTheCursor) {
  const TerminalSize::Size sizes[] = {{80, 24}, {40, 12}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.columns);
    TerminalDriver driver(window(), out);
    driver.setWindowSize(size);
    for (int step = 0; step <= 31; ++step) {
      const auto rows = rowsOf(driver.frame());
      ASSERT_LE(rows.size(), static_cast<size_t>(size.rows)) << driver.frame();
      for (const auto& row : rows) EXPECT_LE(TextWrap::columns(row), size.columns) << row;
      EXPECT_NE(rows.front().find("== Disclosure =="), std::string::npos) << driver.frame();
      const std::string cursor = "> [Choice " + std::to_string(std::min(step, 29)) + "]";
      EXPECT_NE(driver.frame().find(cursor), std::string::npos) << driver.frame();
      const std::string frame = driver.frame();
      EXPECT_EQ(frame.substr(frame.size() - 6), "q quit");
      driver.handle({TerminalDriver::Key::Down, ""});
    }
  }
}

// The keys stand on the window's last row however short the screen is; a
// message that takes their place stands there too.
TEST_F(TerminalWindowTest, TheKeysStandOnTheWindowsLastRow) {
  auto shortScreen = std::make_shared<ViewController>();
  shortScreen->setTitle("About");
  auto ok = Button::make(Button::Type::System, Rect(10, 10, 100, 30));
  ok->setTitle("OK");
  shortScreen->view()->addSubview(ok);
  show(NavigationController::make(shortScreen));
  TerminalDriver driver(window(), out);
  driver.setWindowSize({80, 24});
  auto rows = rowsOf(driver.frame());
  ASSERT_EQ(rows.size(), 24u) << driver.frame();
  EXPECT_EQ(rows[0], "  == About ==");
  EXPECT_EQ(rows[1], "> [OK]");
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(rows[23].substr(rows[23].size() - 6), "q quit");
  driver.handle({TerminalDriver::Key::Escape, ""});  // no back button: a message
  rows = rowsOf(driver.frame());
  ASSERT_EQ(rows.size(), 24u) << driver.frame();
  EXPECT_EQ(rows[23], "! No back button on the screen");
}

// A title of ten lines' worth takes at most half of an 8-row window: it is
// cut, and the bar's buttons after it and the cursor's line stay in sight.
TEST_F(TerminalWindowTest, ALongTitleTakesAtMostHalfTheWindow) {
  auto titled = std::make_shared<LongScreen>();
  std::string title;
  for (int i = 0; i < 10; ++i) title += std::string(79, static_cast<char>('a' + i)) + " ";
  titled->setTitle(title);
  titled->navigationItem().setRightBarButtonItem(BarButtonItem::titled("Edit"));
  auto stack = NavigationController::make(std::make_shared<ViewController>());
  show(stack);
  stack->push(titled, false);
  drain();
  TerminalDriver driver(window(), out);
  driver.setWindowSize({80, 8});
  const std::vector<std::string> landings = {"[< Back]", ">[Edit]", "> [Choice 0]", "> [Choice 1]"};
  for (const auto& landing : landings) {
    const auto rows = rowsOf(driver.frame());
    ASSERT_LE(rows.size(), 8u) << driver.frame();
    // The bar ends with its button, within the window's upper half.
    const auto barEnd = std::find_if(rows.begin(), rows.end(), [](const std::string& row) { return row.find("[Edit]") != std::string::npos; });
    ASSERT_NE(barEnd, rows.end()) << driver.frame();
    EXPECT_LT(barEnd - rows.begin(), 4) << driver.frame();
    EXPECT_NE(driver.frame().find(landing), std::string::npos) << landing << "\n" << driver.frame();
    driver.handle({TerminalDriver::Key::Down, ""});
  }
}

// Through a pseudo-terminal: the driver reads the window's size and draws
// again, to the new size, when the window changes.
TEST_F(TerminalWindowTest, TheDriverFollowsThePseudoTerminalsSize) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 60;
  size.ws_row = 16;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  EXPECT_EQ(TerminalSize::of(slave), (TerminalSize::Size{60, 16}));
  EXPECT_EQ(TerminalSize::of(-1), std::nullopt);

  // Once running, the window narrows, then "q" is typed.
  Timer::scheduled(0, false, [master](Timer&) {
    winsize narrow{};
    narrow.ws_col = 30;
    narrow.ws_row = 10;
    ::ioctl(master, TIOCSWINSZ, &narrow);
    std::raise(SIGWINCH);
    ASSERT_EQ(::write(master, "q", 1), 1);
  });
  TerminalDriver driver(window(), out);
  EXPECT_EQ(driver.run(slave), 0);
  ::close(slave);
  ::close(master);

  const std::string shown = out.str();
  const std::string clear = "\x1b[H\x1b[2J";
  std::vector<std::string> frames;
  for (size_t at = shown.find(clear); at != std::string::npos;) {
    const size_t next = shown.find(clear, at + clear.size());
    frames.push_back(shown.substr(at + clear.size(), next == std::string::npos ? std::string::npos : next - at - clear.size()));
    at = next;
  }
  ASSERT_GE(frames.size(), 2u) << shown;
  const auto first = rowsOf(frames.front());
  const auto last = rowsOf(frames.back());
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(last.size(), 10u);
  for (const auto& row : first) EXPECT_LE(TextWrap::columns(row), 60) << row;
  for (const auto& row : last) EXPECT_LE(TextWrap::columns(row), 30) << row;
  EXPECT_NE(last.front().find("== Disclosure"), std::string::npos) << frames.back();
}

}  // namespace
}  // namespace kestrova
