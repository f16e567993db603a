#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextWrap.h"
#include "platform/ui/WebView.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/RunWatchdog.h"
#include "testkit/TerminalCursor.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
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

// A listing's row: its name and address, which open the listing, then its
// buttons beside them.
class ListingRow : public ViewController {
 public:
  ListingRow() { setTitle("Listing"); }
  void loadView() override {
    ViewController::loadView();
    auto listing = Button::make(Button::Type::System, Rect(10, 100, 200, 20));
    listing->setTitle("Harbour Pizza and Family Restaurant, 1200 Long Harbour Street, Demo Town");
    view()->addSubview(listing);
    float x = 220;
    for (const char* title : {"Call", "Message", "Map"}) {
      auto button = Button::make(Button::Type::System, Rect(x, 100, 40, 20));
      button->setTitle(title);
      view()->addSubview(button);
      x += 50;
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

  // A listing's row pushed on a stack of its own, as the window shows it.
  void showListingRow() {
    auto stack = NavigationController::make(std::make_shared<ViewController>());
    show(stack);
    stack->push(std::make_shared<ListingRow>(), false);
    drain();
  }
  // Down until the cursor is on `label`, which a few presses reach.
  // Down until the cursor is on `label`: in a tiny window, through the rows
  // of a wrapped line before it one at a time.
  void downTo(TerminalDriver& driver, const std::string& label) {
    for (int i = 0; i < 12 && test::TerminalCursor::label(driver) != label; ++i) {
      driver.handle({TerminalDriver::Key::Down, ""});
    }
    ASSERT_EQ(test::TerminalCursor::label(driver), label);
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
    // The screen opens at its start: where its first choice lies past the
    // first window, the cursor is on no control until Down comes to it.
    EXPECT_NE(driver.frame().find("  Paragraph"), std::string::npos) << driver.frame();
    ASSERT_NO_FATAL_FAILURE(downTo(driver, "Choice 0"));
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

// Page Down and Page Up walk a screen taller than the window, a button on
// each of its lines, a window at a time: every line is in some window on the
// way, in a window of 12 rows as of 24, and either end is a few keys away,
// where the next key changes nothing.
TEST_F(TerminalWindowTest, PageKeysShowEveryLineOfAScreenTallerThanTheWindow) {
  const struct {
    TerminalSize::Size size;
    int presses;  // the most a walk over the screen may take
  } windows[] = {{{80, 24}, 3}, {{80, 12}, 5}};
  for (const auto& window : windows) {
    SCOPED_TRACE(testing::Message() << window.size.columns << " x " << window.size.rows);
    TerminalDriver driver(this->window(), out);
    driver.setWindowSize(window.size);
    for (const auto key : {TerminalDriver::Key::PageDown, TerminalDriver::Key::PageUp}) {
      const std::regex choice("Choice ([0-9]+)");
      std::set<int> seen;
      int presses = 0;
      for (std::string frame = driver.frame();; ++presses) {
        for (std::sregex_iterator it(frame.begin(), frame.end(), choice), last; it != last; ++it) {
          seen.insert(std::stoi((*it)[1]));
        }
        if (presses == window.presses + 1) break;
        driver.handle({key, ""});
        if (driver.frame() == frame) break;
        frame = driver.frame();
      }
      EXPECT_EQ(seen.size(), 30u) << driver.frame();
      EXPECT_LE(presses, window.presses);
    }
  }
}

// Paragraphs of several rows each between two buttons, as a disclosure's
// text: the buttons are a few lines apart but many rows, and Page Down from
// the first one shows every row of the text before the second one (every
// numbered word in some window), in a window of 12 rows as of 24; Page Up
// comes back the same way.
TEST_F(TerminalWindowTest, PageKeysShowEveryRowOfWrappedParagraphs) {
  constexpr int kParagraphs = 5, kWordsEach = 40;
  auto text = std::make_shared<ViewController>();
  text->setTitle("Terms");
  auto top = Button::make(Button::Type::System, Rect(10, 10, 100, 20));
  top->setTitle("Top");
  text->view()->addSubview(top);
  for (int p = 0; p < kParagraphs; ++p) {
    std::string paragraph;
    for (int w = 0; w < kWordsEach; ++w) paragraph += "word" + std::to_string(p * kWordsEach + w) + " ";
    text->view()->addSubview(std::make_shared<Label>(Rect(10, 40 + 60.0f * static_cast<float>(p), 355, 50), paragraph));
  }
  auto bottom = Button::make(Button::Type::System, Rect(10, 400, 100, 20));
  bottom->setTitle("Bottom");
  text->view()->addSubview(bottom);
  show(NavigationController::make(text));
  for (const TerminalSize::Size size : {TerminalSize::Size{80, 12}, TerminalSize::Size{80, 24}}) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    TerminalDriver driver(window(), out);
    driver.setWindowSize(size);
    for (const auto key : {TerminalDriver::Key::PageDown, TerminalDriver::Key::PageUp}) {
      const std::string end = key == TerminalDriver::Key::PageDown ? "Bottom" : "Top";
      const std::regex word("word([0-9]+)");
      std::set<int> seen;
      for (int presses = 0; presses < 20; ++presses) {
        const std::string frame = driver.frame();
        for (std::sregex_iterator it(frame.begin(), frame.end(), word), last; it != last; ++it) {
          seen.insert(std::stoi((*it)[1]));
        }
        if (test::TerminalCursor::label(driver) == end) break;
        driver.handle({key, ""});
      }
      EXPECT_EQ(test::TerminalCursor::label(driver), end) << driver.frame();
      EXPECT_EQ(seen.size(), static_cast<size_t>(kParagraphs * kWordsEach)) << driver.frame();
    }
  }
}

// A form of 60 fields (every third one of two lines), or a page of 200
// lines, shown in 300 points with a button under it, as the correction
// form and a notice are.
class TallContentScreen : public ViewController {
 public:
  explicit TallContentScreen(bool page) : page_(page) {}
  void loadView() override {
    ViewController::loadView();
    if (page_) {
      auto web = std::make_shared<WebView>(Rect(0, 0, 375, 300));
      std::string html;
      for (int n = 0; n < 200; ++n) html += "<p>Line " + std::to_string(n) + "</p>";
      web->loadHTMLString(html, "https://own.example/");
      view()->addSubview(web);
    } else {
      auto form = std::make_shared<ScrollView>(Rect(0, 0, 375, 300));
      float y = 0;
      for (int n = 0; n < 60; ++n) {
        const std::string text = "Line " + std::to_string(n);
        if (n % 3 == 2) {
          auto notes = std::make_shared<TextView>(Rect(120, y, 200, 60));
          notes->setText(text + "\nand more");
          form->addSubview(notes);
          y += 70;
        } else {
          auto field = std::make_shared<TextField>(Rect(120, y, 200, 30));
          field->setText(text);
          form->addSubview(field);
          y += 40;
        }
      }
      form->setContentSize(Size{375, y});
      view()->addSubview(form);
    }
    auto under = Button::make(Button::Type::System, Rect(10, 320, 100, 30));
    under->setTitle("Under");
    view()->addSubview(under);
  }

 private:
  bool page_;
};

// A page takes the window's rows, as a list does: no row of the window is
// left blank while it goes on, the button under it stays in sight, and a
// larger window shows more of it; at its end (End), its last lines fill
// the window. A form is drawn whole, lines of the column like any others:
// the window is full of its lines from the first, and the button under it
// comes after its last, at End.
TEST_F(TerminalWindowTest, FormsAndPagesTakeTheWindowsRows) {
  for (const bool page : {false, true}) {
    SCOPED_TRACE(page ? "a page" : "a form");
    size_t shownBefore = 0;
    for (const TerminalSize::Size size : {TerminalSize::Size{80, 24}, TerminalSize::Size{100, 50}}) {
      SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
      show(NavigationController::make(std::make_shared<TallContentScreen>(page)));
      drain();
      TerminalDriver driver(window(), out);
      driver.setWindowSize(size);
      const std::string frame = driver.frame();
      const auto rows = rowsOf(frame);
      ASSERT_EQ(rows.size(), static_cast<size_t>(size.rows)) << frame;
      for (const auto& row : rows) EXPECT_NE(row, "") << frame;
      if (page) {
        const auto more = std::find(rows.begin(), rows.end(), "    ... more below");
        ASSERT_NE(more, rows.end()) << frame;
        EXPECT_NE(more[1].find("[Under]"), std::string::npos) << frame;
      } else {
        EXPECT_NE(frame.find("{Line 0}"), std::string::npos) << frame;
        EXPECT_NE(frame.find("  v more below\n"), std::string::npos) << frame;
        EXPECT_EQ(frame.find("[Under]"), std::string::npos) << frame;
      }
      const std::regex line("Line [0-9]+");
      const auto shown = static_cast<size_t>(std::distance(std::sregex_iterator(frame.begin(), frame.end(), line), {}));
      EXPECT_GT(shown, shownBefore) << frame;
      shownBefore = shown;
      driver.handle({TerminalDriver::Key::End, ""});
      const std::string end = driver.frame();
      for (const auto& row : rowsOf(end)) EXPECT_NE(row, "") << end;
      EXPECT_NE(end.find(page ? "    ... more above\n" : "  ^ more above\n"), std::string::npos) << end;
      EXPECT_NE(end.find(page ? "Line 199" : "Line 59"), std::string::npos) << end;
      EXPECT_NE(end.find("[Under]"), std::string::npos) << end;
      EXPECT_EQ(end.find("more below"), std::string::npos) << end;
    }
  }
}

// A page walk that let go of a control on the way lands only past it: from
// [Under], under a page of 200 lines, Page Down goes on with the page, [Under]
// out of sight, and at the page's end, where [Under] comes back into sight,
// the cursor is not put back on it (the person reads on from the page).
TEST_F(TerminalWindowTest, APageWalkDoesNotLandAgainOnTheControlItLeft) {
  for (const TerminalSize::Size size : {TerminalSize::Size{80, 12}, TerminalSize::Size{40, 10}, TerminalSize::Size{20, 6}}) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    show(NavigationController::make(std::make_shared<TallContentScreen>(true)));
    drain();
    TerminalDriver driver(window(), out);
    driver.setWindowSize(size);
    ASSERT_EQ(test::TerminalCursor::label(driver), "Under") << driver.frame();
    bool left = false;
    for (int presses = 0; presses < 250 && driver.frame().find("Line 199") == std::string::npos; ++presses) {
      driver.handle({TerminalDriver::Key::PageDown, ""});
      const std::string label = test::TerminalCursor::label(driver);
      left = left || label != "Under";
      EXPECT_FALSE(left && label == "Under") << driver.frame();
    }
    EXPECT_TRUE(left) << driver.frame();
    EXPECT_NE(driver.frame().find("Line 199"), std::string::npos) << driver.frame();
  }
}

// A field, a list whose rows of two lines (Row 1, Row 3, ...) alternate
// with rows of one, in a frame of 220 points, and a field and a button
// under the list.
class ListBetweenFields : public ViewController, public TableViewDataSource {
 public:
  void loadView() override {
    ViewController::loadView();
    auto top = std::make_shared<TextField>(Rect(10, 10, 200, 30));
    top->setText("Top");
    view()->addSubview(top);
    list = std::make_shared<TableView>(Rect(0, 50, 375, 220));
    view()->addSubview(list);
    auto after = std::make_shared<TextField>(Rect(10, 280, 200, 30));
    after->setText("After");
    view()->addSubview(after);
    auto last = Button::make(Button::Type::System, Rect(10, 320, 100, 30));
    last->setTitle("Last");
    view()->addSubview(last);
  }
  void viewDidLoad() override { list->setDataSource(sharedAs<TableViewDataSource>()); }
  int numberOfRows(TableView&, int) override { return 12; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, {});
    cell->textLabel().setText("Row " + std::to_string(ip.row) + (ip.row % 2 ? " goes on over two rows of the window" : ""));
    cell->textLabel().setNumberOfLines(0);
    return cell;
  }
  std::shared_ptr<TableView> list;
};

// A list taller than the window gives up rows at its foot, for its "...
// more below", only where that brings what is under it into sight: a row
// given up for the mark alone, the window cut right under it ("v more
// below"), is a row of the list the window could have shown.
TEST_F(TerminalWindowTest, AListGivesUpRowsForItsMarkOnlyToShowWhatComesUnderIt) {
  for (int rows = 7; rows <= 14; ++rows) {
    const TerminalSize::Size size{37, rows};
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    show(NavigationController::make(std::make_shared<ListBetweenFields>()));
    drain();
    TerminalDriver driver(window(), out);
    driver.setWindowSize(size);
    const std::string frame = driver.frame();
    EXPECT_NE(frame.find("Row 0"), std::string::npos) << frame;
    EXPECT_EQ(frame.find("    ... more below\n  v more below"), std::string::npos) << frame;
    const bool underInSight = frame.find("{After}") != std::string::npos && frame.find("[Last]") != std::string::npos;
    EXPECT_TRUE(underInSight || frame.find("... more below") == std::string::npos) << frame;
  }
}

// A screen whose own view is a list of 100 rows, as a list screen's is.
class OwnList : public ViewController, public TableViewDataSource {
 public:
  void loadView() override {
    list = std::make_shared<TableView>(Rect(0, 0, 375, 667));
    setView(list);
  }
  void viewDidLoad() override { list->setDataSource(sharedAs<TableViewDataSource>()); }
  int numberOfRows(TableView&, int) override { return 100; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, {});
    cell->textLabel().setText("Row " + std::to_string(ip.row));
    return cell;
  }

  std::shared_ptr<TableView> list;
};

// A screen's own list is laid out by its screen: however tall or small the
// terminal's window, and wherever the cursor goes in it, the list keeps the
// screen's frame, never sized past the window it is in.
TEST_F(TerminalWindowTest, AScreensOwnListKeepsTheScreensFrame) {
  auto screen = std::make_shared<OwnList>();
  show(NavigationController::make(screen));
  drain();
  const Rect laidOut = screen->list->frame();
  ASSERT_LE(laidOut.maxY(), window()->bounds().maxY());
  TerminalDriver driver(window(), out);
  for (const TerminalSize::Size size : {TerminalSize::Size{80, 200}, TerminalSize::Size{80, 8}}) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    driver.setWindowSize(size);
    for (const auto key : {TerminalDriver::Key::Home, TerminalDriver::Key::PageDown, TerminalDriver::Key::End}) {
      driver.handle({key, ""});
      EXPECT_EQ(screen->list->frame(), laidOut) << driver.frame();
    }
  }
}

// Rows named by a word and their number.
class NamedRows : public TableViewDataSource {
 public:
  NamedRows(std::string name, int count) : name_(std::move(name)), count_(count) {}
  int numberOfRows(TableView&, int) override { return count_; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, {});
    cell->textLabel().setText(name_ + " " + std::to_string(ip.row));
    return cell;
  }

 private:
  std::string name_;
  int count_;
};

// Two lists or two pages, one over the other: a short one of three rows
// (lines) "Short 0" to "Short 2", whose frame holds them all, and a long
// one of 80, "Long 0" on, in a frame of 300 points.
class TwoOfAKind : public ViewController {
 public:
  TwoOfAKind(bool pages, bool shortFirst) : pages_(pages), shortFirst_(shortFirst) { setTitle("Two"); }
  void loadView() override {
    ViewController::loadView();
    const float shortHeight = 132, longHeight = 300;
    const float shortTop = shortFirst_ ? 10 : 20 + longHeight;
    const float longTop = shortFirst_ ? 20 + shortHeight : 10;
    view()->addSubview(make("Short", 3, Rect(0, shortTop, 375, shortHeight)));
    view()->addSubview(make("Long", 80, Rect(0, longTop, 375, longHeight)));
  }

 private:
  std::shared_ptr<View> make(const std::string& name, int count, Rect frame) {
    if (pages_) {
      auto web = std::make_shared<WebView>(frame);
      std::string html;
      for (int n = 0; n < count; ++n) html += "<p>" + name + " " + std::to_string(n) + "</p>";
      web->loadHTMLString(html, "https://own.example/");
      return web;
    }
    auto list = std::make_shared<TableView>(frame);
    rows_.push_back(std::make_shared<NamedRows>(name, count));
    list->setDataSource(rows_.back());
    return list;
  }

  bool pages_;
  bool shortFirst_;
  std::vector<std::shared_ptr<NamedRows>> rows_;
};

// Of two lists (or pages) on a screen, the one of the most rows (lines)
// takes the window's rows: the short one shows all three of its rows, above
// or below the long one, and no row of the window is left blank while the
// long one goes on.
TEST_F(TerminalWindowTest, OfTwoListsOrPagesTheLongestTakesTheWindowsRows) {
  for (const bool pages : {false, true}) {
    for (const bool shortFirst : {true, false}) {
      for (const TerminalSize::Size size : {TerminalSize::Size{80, 24}, TerminalSize::Size{40, 14}}) {
        SCOPED_TRACE(testing::Message() << (pages ? "pages" : "lists") << (shortFirst ? ", the short one first, " : ", the long one first, ")
                                        << size.columns << " x " << size.rows);
        show(NavigationController::make(std::make_shared<TwoOfAKind>(pages, shortFirst)));
        drain();
        TerminalDriver driver(window(), out);
        driver.setWindowSize(size);
        const std::string frame = driver.frame();
        for (const char* row : {"Short 0", "Short 1", "Short 2"}) EXPECT_NE(frame.find(row), std::string::npos) << row << "\n" << frame;
        EXPECT_NE(frame.find("... more below"), std::string::npos) << frame;
        const auto rows = rowsOf(frame);
        ASSERT_EQ(rows.size(), static_cast<size_t>(size.rows)) << frame;
        for (const auto& row : rows) EXPECT_NE(row, "") << frame;
      }
    }
  }
}

// Rows of one height.
class RowsOfHeight : public NamedRows, public TableViewDelegate {
 public:
  RowsOfHeight(std::string name, int count, float height) : NamedRows(std::move(name), count), height_(height) {}
  std::optional<float> heightForRow(TableView&, IndexPath) override { return height_; }

 private:
  float height_;
};

// Two lists of four rows each, one over the other: "Short 0" to "Short 3"
// of 44 points in a frame that holds them, and "Tall 0" on of 120 points in
// a frame of 150, which shows one of them and a part of the next.
class TwoListsOfAsManyRows : public ViewController {
 public:
  explicit TwoListsOfAsManyRows(bool shortFirst) : shortFirst_(shortFirst) { setTitle("Two"); }
  void loadView() override {
    ViewController::loadView();
    const float shortTop = shortFirst_ ? 10 : 170, tallTop = shortFirst_ ? 196 : 10;
    view()->addSubview(make(std::make_shared<RowsOfHeight>("Short", 4, 44), Rect(0, shortTop, 375, 176)));
    view()->addSubview(make(std::make_shared<RowsOfHeight>("Tall", 4, 120), Rect(0, tallTop, 375, 150)));
  }

 private:
  std::shared_ptr<TableView> make(std::shared_ptr<RowsOfHeight> rows, Rect frame) {
    auto list = std::make_shared<TableView>(frame);
    list->setDataSource(rows);
    list->setDelegate(rows);
    rows_.push_back(std::move(rows));
    return list;
  }

  bool shortFirst_;
  std::vector<std::shared_ptr<RowsOfHeight>> rows_;
};

// Of two lists of as many rows, the one of the taller content takes the
// window's rows, wherever it stands: in a window that holds both, every
// row of both shows, and no row of the window is left blank under a mark
// that says the other goes on.
TEST_F(TerminalWindowTest, OfTwoListsOfAsManyRowsTheTallerTakesTheWindowsRows) {
  for (const bool shortFirst : {true, false}) {
    SCOPED_TRACE(shortFirst ? "the short one first" : "the tall one first");
    show(NavigationController::make(std::make_shared<TwoListsOfAsManyRows>(shortFirst)));
    TerminalDriver driver(window(), out);
    driver.setWindowSize({80, 24});
    const std::string frame = driver.frame();
    for (const char* name : {"Short", "Tall"}) {
      for (int row = 0; row < 4; ++row) {
        const std::string shown = std::string(name) + " " + std::to_string(row);
        EXPECT_NE(frame.find(shown), std::string::npos) << shown << "\n" << frame;
      }
    }
    EXPECT_EQ(frame.find("more below"), std::string::npos) << frame;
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
  // Down walks the bar's buttons, then the paragraph's rows the window has
  // no room for, to the choices under it.
  std::vector<std::string> landed;
  for (int press = 0; press < 8 && landed.size() < 4; ++press) {
    const auto rows = rowsOf(driver.frame());
    ASSERT_LE(rows.size(), 8u) << driver.frame();
    // The bar ends with its button, within the window's upper half.
    const auto barEnd = std::find_if(rows.begin(), rows.end(), [](const std::string& row) { return row.find("[Edit]") != std::string::npos; });
    ASSERT_NE(barEnd, rows.end()) << driver.frame();
    EXPECT_LT(barEnd - rows.begin(), 4) << driver.frame();
    const std::string label = test::TerminalCursor::label(driver);
    if (!label.empty()) {
      EXPECT_NE(test::TerminalCursor::line(driver.frame()), "") << label << ": the cursor is out of sight\n" << driver.frame();
      landed.push_back(label);
    }
    driver.handle({TerminalDriver::Key::Down, ""});
  }
  EXPECT_EQ(landed, (std::vector<std::string>{"Back", "Edit", "Choice 0", "Choice 1"}));
}

// A bar whose buttons leave no room for its title, in a window of 20 x 6:
// the title is left out and the buttons stay in sight within the upper
// half, so the cursor's mark is in sight on each of them; at 80 x 24 the
// bar is whole. Where even the buttons need more than half the window (12
// columns), the one the cursor is on is in sight.
TEST_F(TerminalWindowTest, TheBarsButtonsAreDrawnWhereTheTitleLeavesNoRoom) {
  const struct {
    TerminalSize::Size size;
    bool titled;  // whether the title is drawn, whole
    bool allButtons;  // whether every button of the bar is in sight
  } windows[] = {{{20, 6}, false, true}, {{80, 24}, true, true}, {{12, 6}, false, false}};
  for (const auto& window : windows) {
    SCOPED_TRACE(testing::Message() << window.size.columns << " x " << window.size.rows);
    auto home = std::make_shared<ViewController>();
    home->setTitle("Home - Demo Town");
    auto stack = NavigationController::make(home);
    show(stack);
    auto list = std::make_shared<LongScreen>();
    list->setTitle("White Pages - Demo Town");
    list->navigationItem().setRightBarButtonItem(BarButtonItem::titled("Location"));
    stack->push(list, false);
    drain();
    TerminalDriver driver(this->window(), out);
    driver.setWindowSize(window.size);
    std::vector<std::string> landed;
    for (int press = 0; press < 60 && landed.size() < 3; ++press) {
      const std::string label = test::TerminalCursor::label(driver);
      const std::string frame = driver.frame();
      const auto rows = rowsOf(frame);
      ASSERT_LE(rows.size(), static_cast<size_t>(window.size.rows)) << frame;
      const int half = (window.size.rows - 1) / 2;
      std::string bar;
      for (int row = 0; row < half; ++row) bar += rows[static_cast<size_t>(row)];
      if (window.allButtons) {
        EXPECT_NE(bar.find("[Location]"), std::string::npos) << frame;
      }
      EXPECT_EQ(bar.find("== White Pages - Demo Town ==") != std::string::npos, window.titled) << frame;
      EXPECT_EQ(bar.find("==") != std::string::npos, window.titled) << frame;
      if (!label.empty()) {
        EXPECT_NE(test::TerminalCursor::line(frame), "") << label << ": the cursor is out of sight\n" << frame;
        landed.push_back(label);
      }
      driver.handle({TerminalDriver::Key::Down, ""});
    }
    // Down goes along the bar, then through the paragraph's rows to the first choice.
    EXPECT_EQ(landed, (std::vector<std::string>{"Back", "Location", "Choice 0"}));
  }
}

// In a tiny window a listing's row wraps over more rows than the window
// has: the part of it that holds the cursor is in sight, with the cursor's
// mark, whichever of its buttons the cursor is on.
TEST_F(TerminalWindowTest, TheCursorsPartOfAWrappedRowIsInSight) {
  const TerminalSize::Size sizes[] = {{20, 6}, {20, 5}, {24, 8}, {12, 10}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    showListingRow();
    TerminalDriver driver(window(), out);
    driver.setWindowSize(size);
    for (const std::string label : {"Call", "Message", "Map"}) {
      ASSERT_NO_FATAL_FAILURE(downTo(driver, label));
      const std::string frame = driver.frame();
      const auto rows = rowsOf(frame);
      EXPECT_LE(rows.size(), static_cast<size_t>(size.rows)) << frame;
      std::string joined;  // the rows without their indents, as the words a narrow window cuts
      for (const auto& row : rows) {
        EXPECT_LE(TextWrap::columns(row), size.columns) << row;
        joined += row.substr(std::min(row.find_first_not_of(' '), row.size()));
      }
      EXPECT_NE(joined.find(">[" + label + "]"), std::string::npos) << frame;
    }
  }
}

// The cursor's mark stands on the blank before its control: moving it
// along a wrapped line moves no word of it to another row (a page key that
// moved the cursor would otherwise leave a word where the window no longer
// shows it).
TEST_F(TerminalWindowTest, TheCursorsMarkMovesNoWordOfItsLine) {
  const TerminalSize::Size sizes[] = {{20, 24}, {24, 24}, {30, 24}, {41, 24}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    showListingRow();
    TerminalDriver driver(window(), out);
    driver.setWindowSize(size);
    std::vector<std::string> unmarked;
    for (const std::string label : {"Harbour Pizza and Family Restaurant, 1200 Long Harbour Street, Demo Town", "Call",
                                    "Message", "Map"}) {
      ASSERT_NO_FATAL_FAILURE(downTo(driver, label));
      auto rows = rowsOf(driver.frame());
      for (auto& row : rows) std::replace(row.begin(), row.end(), '>', ' ');
      if (unmarked.empty()) unmarked = rows;
      EXPECT_EQ(rows, unmarked) << "on " << label << "\n" << driver.frame();
    }
  }
}

// What a key of a burst could not do stays on the last row after the keys
// after it; the next burst starts afresh.
TEST_F(TerminalWindowTest, WhatAKeyOfABurstCouldNotDoStaysOnTheLastRow) {
  TerminalDriver driver(window(), out);
  driver.setWindowSize({80, 24});
  // Escape (no back button: a message), then Down twice.
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b\x1b[B\x1b[B")));
  auto rows = rowsOf(driver.frame());
  EXPECT_EQ(rows.back(), "! No back button on the screen") << driver.frame();
  EXPECT_NE(driver.frame().find("> [Choice 2]"), std::string::npos) << driver.frame();
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b[B")));
  rows = rowsOf(driver.frame());
  EXPECT_EQ(rows.back().substr(rows.back().size() - 6), "q quit") << driver.frame();
}

// While a field is typed into, letters type: the last row offers the
// field's keys, not the menu's or quitting.
TEST_F(TerminalWindowTest, WhileTypingTheKeysOfferedAreTheFields) {
  auto contacts = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Smith"});
  show(NavigationController::make(contacts));
  TerminalDriver driver(window(), out);
  driver.setWindowSize({80, 24});
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("/S")));
  ASSERT_TRUE(contacts->searchBar->isFirstResponder());
  std::string last = rowsOf(driver.frame()).back();
  EXPECT_EQ(last.find("q quit"), std::string::npos) << last;
  EXPECT_EQ(last.find("m menu"), std::string::npos) << last;
  EXPECT_NE(last.find("Esc stop typing"), std::string::npos) << last;
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b")));
  last = rowsOf(driver.frame()).back();
  EXPECT_NE(last.find("q quit"), std::string::npos) << last;
}

// However the run ends, by "q" or by the run loop asked to end (a signal),
// what comes after it starts on a fresh line below the last frame.
TEST_F(TerminalWindowTest, TheRunEndsOnAFreshLineBelowTheLastFrame) {
  const struct {
    const char* name;
    bool asked;
  } ends[] = {{"q", false}, {"an asked end", true}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    Timer::scheduled(0, false, [master, asked = end.asked](Timer&) {
      if (asked) {
        RunLoop::main().requestEnd();
      } else {
        ASSERT_EQ(::write(master, "q", 1), 1);
      }
    });
    std::ostringstream shown;
    TerminalDriver driver(window(), shown);
    test::RunWatchdog watchdog;
    EXPECT_EQ(driver.run(slave), 0);
    EXPECT_FALSE(watchdog.stop()) << "the run went on";
    ::close(slave);
    ::close(master);
    const std::string text = shown.str();
    const size_t lastFrame = text.rfind("\x1b[H\x1b[2J");
    ASSERT_NE(lastFrame, std::string::npos) << text;
    const std::string keys = "q quit\n";
    EXPECT_EQ(text.substr(text.size() - keys.size()), keys) << text.substr(lastFrame);
    RunLoop::main().reset();
  }
}

// What a stream was handed between its flushes, each flush's bytes apart.
class FlushedChunks : public std::streambuf {
 public:
  std::vector<std::string> chunks;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, static_cast<size_t>(count));
    return count;
  }
  int sync() override {
    if (!pending_.empty()) chunks.push_back(std::exchange(pending_, {}));
    return 0;
  }

 private:
  std::string pending_;
};

// Each frame goes to the stream whole, in one flush: the terminal never
// shows a cleared window half drawn.
TEST_F(TerminalWindowTest, EachFrameIsFlushedWhole) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Once running: keys that change the frame (read together or apart), then "q".
  Timer::scheduled(0, false, [master](Timer&) {
    for (const char* keys : {"\x1b[B", "\x1b[6~", "q"}) ASSERT_GT(::write(master, keys, std::strlen(keys)), 0);
  });
  FlushedChunks flushed;
  std::ostream shown(&flushed);
  TerminalDriver driver(window(), shown);
  test::RunWatchdog watchdog;
  EXPECT_EQ(driver.run(slave), 0);
  EXPECT_FALSE(watchdog.stop()) << "the run went on";
  ::close(slave);
  ::close(master);
  const std::string clear = "\x1b[H\x1b[2J";
  ASSERT_GE(flushed.chunks.size(), 2u);  // the first frame (and those after keys), the line at the end
  for (size_t i = 0; i + 1 < flushed.chunks.size(); ++i) {
    const std::string& chunk = flushed.chunks[i];
    EXPECT_EQ(chunk.rfind(clear), 0u) << "flush " << i << " is not one whole frame:\n" << chunk;
    EXPECT_EQ(chunk.substr(chunk.size() - 6), "q quit") << "flush " << i << " is not one whole frame:\n" << chunk;
  }
  EXPECT_EQ(flushed.chunks.back(), "\n");
  RunLoop::main().reset();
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
  test::RunWatchdog watchdog;
  EXPECT_EQ(driver.run(slave), 0);
  EXPECT_FALSE(watchdog.stop()) << "the run went on";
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
