// What the terminal's window shows of a screen's lists: where the screen's
// own code scrolled them, in the window's rows whatever its size and however
// many lines a row takes, and where the cursor stands on a screen opened,
// gone back to, or changed under it.
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using Position = TableView::ScrollPosition;

std::string listing(int number) { return "Listing " + std::to_string(number) + " on the long street"; }
// What a row of that listing starts with, as a frame's line shows it.
std::string listingStart(int number) { return "Listing " + std::to_string(number) + " "; }

// A [Top] button that opens a detail, a list of listings whose rows wrap at
// narrow widths (each row opens its listing's detail), and a [Foot] button.
// Each time it appears it scrolls to the row asked (selecting it, as a list
// that shows its current item) and runs `onAppear` first.
class ListingsScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit ListingsScreen(int count) {
    setTitle("Listings");
    for (int i = 0; i < count; ++i) items.push_back(listing(i));
  }
  std::vector<std::string> items;
  std::optional<IndexPath> scrollTo;
  Position position = Position::Top;
  bool select = false;
  std::function<void(ListingsScreen&)> onAppear;
  std::shared_ptr<TableView> table;

  void loadView() override {
    ViewController::loadView();
    auto top = Button::make(Button::Type::System, Rect(10, 0, 100, 40));
    top->setTitle("Top");
    top->addTarget(Control::Event::TouchUpInside, [this](Control&) { open("Top's detail"); });
    table = std::make_shared<TableView>(Rect(0, 44, 375, 500));
    auto foot = Button::make(Button::Type::System, Rect(10, 560, 100, 40));
    foot->setTitle("Foot");
    for (const auto& view : std::vector<std::shared_ptr<View>>{top, table, foot}) this->view()->addSubview(view);
  }
  void viewDidLoad() override {
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  void viewWillAppear(bool) override {
    if (onAppear) onAppear(*this);
    if (!scrollTo) return;
    if (select) {
      table->selectRow(*scrollTo, false, position);
    } else {
      table->scrollToRow(*scrollTo, position, false);
    }
  }
  int numberOfRows(TableView&, int) override { return static_cast<int>(items.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& view, IndexPath ip) override {
    auto cell = view.dequeueReusableCell("listing");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "listing");
    cell->textLabel().setText(items[static_cast<size_t>(ip.row)]);
    return cell;
  }
  std::string itemOfRow(TableView&, IndexPath ip) override { return items[static_cast<size_t>(ip.row)]; }
  void didSelectRow(TableView& view, IndexPath ip) override {
    view.deselectRow(ip, false);
    open(items[static_cast<size_t>(ip.row)]);
  }

  void open(const std::string& name) {
    opened.push_back(name);
    navigationController()->push(std::make_shared<test::DetailScreen>(name), false);
  }
  std::vector<std::string> opened;
};

// The first screen: [Open] pushes the screen it is given.
class HomeScreen : public ViewController {
 public:
  std::shared_ptr<ViewController> next;
  void loadView() override {
    ViewController::loadView();
    setTitle("Home");
    auto open = Button::make(Button::Type::System, Rect(10, 10, 100, 40));
    open->setTitle("Open");
    open->addTarget(Control::Event::TouchUpInside, [this](Control&) { navigationController()->push(next, false); });
    view()->addSubview(open);
  }
};

// The rows of a frame above its key hints, and what each shows of the list:
// the number of the listing whose row starts there, -1 on a row's further
// lines and -2 elsewhere (a button, a mark, the title bar).
struct FrameRows {
  std::vector<std::string> rows;
  std::vector<int> listings;

  explicit FrameRows(const std::string& frame, int hintRows = 1) {
    std::istringstream in(frame);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    rows.resize(rows.size() > static_cast<size_t>(hintRows) ? rows.size() - static_cast<size_t>(hintRows) : 0);
    static const std::regex start("#\\d+\\*? Listing (\\d+) ");
    int last = -2;
    for (const auto& row : rows) {
      std::smatch match;
      const bool marked = row.find("...") != std::string::npos || row.find('[') != std::string::npos;
      if (std::regex_search(row, match, start)) {
        last = std::stoi(match[1]);
        listings.push_back(last);
      } else if (!marked && last >= 0 && !row.empty()) {
        listings.push_back(-1);
      } else {
        last = -2;
        listings.push_back(-2);
      }
    }
  }
  // The frame rows the list's rows take: from the first listing's row to
  // the last row of the last listing shown.
  std::pair<int, int> listPart() const {
    int first = -1, end = -1;
    for (int i = 0; i < static_cast<int>(listings.size()); ++i) {
      if (listings[static_cast<size_t>(i)] == -2) continue;
      if (first < 0) first = i;
      end = i + 1;
    }
    return {first, end};
  }
  int rowOf(int number) const {
    for (int i = 0; i < static_cast<int>(listings.size()); ++i) {
      if (listings[static_cast<size_t>(i)] == number) return i;
    }
    return -1;
  }
  // The frame rows that listing takes.
  int linesOf(int number) const {
    int at = rowOf(number), lines = 1;
    while (at >= 0 && at + lines < static_cast<int>(listings.size()) && listings[static_cast<size_t>(at + lines)] == -1) ++lines;
    return lines;
  }
  // Whether the listing is shown whole, something that is not its text after it.
  bool whole(int number) const {
    const int at = rowOf(number);
    return at >= 0 && at + linesOf(number) < static_cast<int>(rows.size());
  }
};

using WindowSize = TerminalSize::Size;
const WindowSize kSizes[] = {{80, 24}, {80, 14}, {37, 9}, {20, 6}};
enum class Opening { Fresh, AfterShrink, GoneBack };

std::string describe(WindowSize size, Opening opening) {
  const char* way = opening == Opening::Fresh ? "fresh" : opening == Opening::AfterShrink ? "after a shrink" : "gone back";
  return std::to_string(size.columns) + "x" + std::to_string(size.rows) + ", " + way;
}

class TerminalScreenScrollsTest : public test::UiTest {
 protected:
  std::ostringstream out;
  std::shared_ptr<HomeScreen> home;
  std::shared_ptr<ListingsScreen> listings;
  std::unique_ptr<TerminalDriver> driver;

  void SetUp() override {
    test::UiTest::SetUp();
    home = std::make_shared<HomeScreen>();
    listings = std::make_shared<ListingsScreen>(60);
    home->next = listings;
    show(NavigationController::make(home));
  }
  void TearDown() override {
    driver.reset();
    test::UiTest::TearDown();
  }
  std::string underCursor() { return test::TerminalCursor::label(*driver); }
  std::string cursorLine() { return test::TerminalCursor::line(driver->frame()); }
  // The cursor is on listing `row`'s line, and Enter opens that listing.
  void expectCursorOpens(int row) {
    const std::string frame = driver->frame();
    EXPECT_NE(test::TerminalCursor::line(frame).find(listingStart(row)), std::string::npos) << frame;
    press(Key::Enter);
    ASSERT_FALSE(listings->opened.empty());
    EXPECT_EQ(listings->opened.back(), listing(row)) << frame;
  }
  void startAt(WindowSize size) {
    driver = std::make_unique<TerminalDriver>(window(), out);
    driver->setWindowSize({size.columns, size.rows});
    driver->frame();
  }
  void press(Key key, int times = 1) {
    for (int i = 0; i < times; ++i) driver->handle({key, ""});
    driver->frame();
  }
  // Down until the cursor's line shows `text`.
  void downTo(const std::string& text) {
    for (int i = 0; i < 200 && cursorLine().find(text) == std::string::npos; ++i) driver->handle({Key::Down, ""});
    ASSERT_NE(cursorLine().find(text), std::string::npos) << driver->frame();
  }
  // The listings opened the way asked, at that size.
  void open(WindowSize size, Opening opening) {
    startAt(opening == Opening::AfterShrink ? WindowSize{80, 24} : size);
    if (opening == Opening::AfterShrink) {
      driver->setWindowSize({size.columns, size.rows});
      driver->frame();
    }
    press(Key::Enter);  // [Open], the home screen's only control
    ASSERT_EQ(driver->frame().find("[Open]"), std::string::npos) << driver->frame();
    if (opening != Opening::GoneBack) return;
    // Off to a detail from [Top] and back.
    press(Key::Home);
    downTo("[Top]");
    press(Key::Enter);
    ASSERT_NE(driver->frame().find("Top's detail"), std::string::npos) << driver->frame();
    press(Key::Escape);
  }
  FrameRows rows(WindowSize size) {
    const std::string frame = driver->frame();
    // The key hints take one row, or a quarter of the window where they wrap.
    const int hints = size.columns >= 80 ? 1 : std::max(1, size.rows / 4);
    return FrameRows(frame, hints);
  }
};

// Where each scroll position puts the row asked for, in the list's part of
// the window: at its top, at its foot (and with None, from the list's
// start, at its foot too: the least move that shows it), in its middle; and
// a row in sight from the list's start moves nothing with None.
TEST_F(TerminalScreenScrollsTest, TheScreensOwnScrollShowsWhereItsPositionPutsTheRow) {
  struct Case {
    Position position;
    int row;
  };
  const Case cases[] = {{Position::Top, 40}, {Position::Bottom, 40}, {Position::Middle, 40},
                        {Position::None, 40}, {Position::None, 1},   {Position::Top, 59}};
  for (const Case& c : cases) {
    for (const WindowSize size : kSizes) {
      for (const Opening opening : {Opening::Fresh, Opening::AfterShrink, Opening::GoneBack}) {
        SCOPED_TRACE(describe(size, opening) + ", row " + std::to_string(c.row) + ", position " +
                     std::to_string(static_cast<int>(c.position)));
        TearDown();
        SetUp();
        listings->scrollTo = IndexPath{0, c.row};
        listings->position = c.position;
        ASSERT_NO_FATAL_FAILURE(open(size, opening));
        const FrameRows shown = rows(size);
        const std::string frame = driver->frame();
        const auto [first, end] = shown.listPart();
        const int at = shown.rowOf(c.row);
        // Gone back, the cursor's control takes the window first: at 20x6
        // [Top] leaves the list no row.
        if (opening == Opening::GoneBack && at < 0 && size.rows <= 6) {
          EXPECT_NE(test::TerminalCursor::line(frame).find("[Top]"), std::string::npos) << frame;
          continue;
        }
        ASSERT_GE(at, 0) << frame;
        const int above = at - first;
        const int below = end - at - shown.linesOf(c.row);
        if (c.position == Position::Top && c.row < 50) {
          EXPECT_EQ(above, 0) << frame;
        } else if (c.position == Position::Bottom || (c.position == Position::None && c.row > 10)) {
          EXPECT_EQ(below, 0) << frame;
          // (At 20x6 a two-line row and the list's two marks leave no room
          // for the title bar's two rows.)
          if (size.rows > 6) {
            EXPECT_TRUE(shown.whole(c.row)) << frame;
          }
          // Where the list's part holds more than the row, rows above it.
          if (end - first > shown.linesOf(c.row)) {
            EXPECT_GT(above, 0) << frame;
          }
        } else if (c.position == Position::Middle) {
          EXPECT_LE(std::abs(above - below), shown.linesOf(c.row) + 1) << frame;
        } else if (c.position == Position::None) {
          // In sight from the list's start, else the least move: at the foot.
          EXPECT_TRUE(shown.listings[static_cast<size_t>(first)] == 0 || below == 0) << frame;
        } else {
          // The last row: at the list's end, shown whole.
          if (size.rows > 6) {
            EXPECT_TRUE(shown.whole(c.row)) << frame;
          }
        }
        // The cursor is on a control the window shows: gone back to a list
        // the screen scrolled to the same row as before, on the control it
        // was on; else the first control in sight.
        const std::string line = test::TerminalCursor::line(frame);
        ASSERT_FALSE(line.empty()) << frame;
        if (opening == Opening::GoneBack) {
          EXPECT_NE(line.find("[Top]"), std::string::npos) << frame;
        }
      }
    }
  }
}

// A list opened on its current row far down: the window shows the row, the
// cursor on it.
TEST_F(TerminalScreenScrollsTest, AListOpenedOnItsCurrentRowShowsItWithTheCursorOnIt) {
  for (const WindowSize size : kSizes) {
    for (const Position position : {Position::Top, Position::Middle, Position::Bottom}) {
      SCOPED_TRACE(describe(size, Opening::Fresh) + ", position " + std::to_string(static_cast<int>(position)));
      TearDown();
      SetUp();
      listings->scrollTo = IndexPath{0, 40};
      listings->position = position;
      listings->select = true;
      ASSERT_NO_FATAL_FAILURE(open(size, Opening::Fresh));
      EXPECT_NE(cursorLine().find(listingStart(40)), std::string::npos) << driver->frame();
      EXPECT_GE(rows(size).rowOf(40), 0) << driver->frame();
    }
  }
}

// A screen that scrolled nothing shows its lists from their start, whatever
// offset its list kept from before (a scroll of a person's, a resize).
TEST_F(TerminalScreenScrollsTest, AScreenThatScrolledNothingOpensAtItsStart) {
  for (const WindowSize size : kSizes) {
    SCOPED_TRACE(describe(size, Opening::Fresh));
    TearDown();
    SetUp();
    listings->loadViewIfNeeded();
    listings->table->layoutIfNeeded();
    {
      ScrollView::NotAsked persons;
      listings->table->scrollBy(0, 900);
    }
    ASSERT_GT(listings->table->contentOffset().y, 0);
    ASSERT_NO_FATAL_FAILURE(open(size, Opening::Fresh));
    const FrameRows shown = rows(size);
    const auto [first, end] = shown.listPart();
    ASSERT_GE(first, 0) << driver->frame();
    EXPECT_EQ(shown.listings[static_cast<size_t>(first)], 0) << driver->frame();
    EXPECT_EQ(underCursor(), "Back") << driver->frame();
  }
}

// Back from a listing's detail the cursor is on its row, in the window,
// whatever the size (rows two lines high at 31 columns) and though the
// screen reloaded its list with listings added above it.
TEST_F(TerminalScreenScrollsTest, GoingBackTheCursorIsOnTheRowItWasOn) {
  struct Case {
    WindowSize size;
    int row;
    int added;  // listings the screen adds at the list's top as it appears again
  };
  const Case cases[] = {{{80, 24}, 12, 0}, {{31, 10}, 12, 0}, {{31, 10}, 20, 0}, {{50, 12}, 12, 0},
                        {{31, 10}, 12, 5}, {{80, 14}, 14, 5}, {{20, 6}, 9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows) + ", row " +
                 std::to_string(c.row) + ", added " + std::to_string(c.added));
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(open(c.size, Opening::Fresh));
    ASSERT_NO_FATAL_FAILURE(downTo(listingStart(c.row)));
    press(Key::Enter);
    ASSERT_NE(driver->frame().find(listingStart(c.row)), std::string::npos) << driver->frame();
    listings->onAppear = [added = c.added](ListingsScreen& screen) {
      for (int i = 0; i < added; ++i) screen.items.insert(screen.items.begin(), listing(100 + i));
      if (added > 0) screen.table->reloadData();
    };
    press(Key::Escape);
    ASSERT_NO_FATAL_FAILURE(expectCursorOpens(c.row));
  }
}

// An alert or a sheet over a list leaves it where it stood, whether the
// screen scrolled it or the keys went down it: behind it, and once it is
// gone, with the cursor where it was.
TEST_F(TerminalScreenScrollsTest, AnAlertOverAListLeavesItWhereItStood) {
  for (const bool byKeys : {false, true}) {
    for (const auto style : {AlertController::Style::Alert, AlertController::Style::ActionSheet}) {
      SCOPED_TRACE(std::string(byKeys ? "gone down by keys, " : "scrolled by the screen, ") +
                   (style == AlertController::Style::Alert ? "alert" : "sheet"));
      TearDown();
      SetUp();
      if (!byKeys) {
        listings->scrollTo = IndexPath{0, 30};
        listings->position = Position::Top;
      }
      ASSERT_NO_FATAL_FAILURE(open({80, 24}, Opening::Fresh));
      if (byKeys) ASSERT_NO_FATAL_FAILURE(downTo(listingStart(30)));
      const std::string before = driver->frame();
      ASSERT_NE(before.find(listingStart(30)), std::string::npos) << before;
      auto alert = AlertController::make("Sure?", "", style);
      alert->addButton("Cancel", AlertController::ButtonStyle::Cancel);
      listings->present(alert, false);
      driver->turn();
      const std::string over = driver->frame();
      ASSERT_NE(over.find("Sure?"), std::string::npos) << over;
      // Behind it, rows that the window showed before.
      const FrameRows behind(over);
      const auto row = std::find_if(behind.listings.begin(), behind.listings.end(), [](int n) { return n >= 0; });
      ASSERT_NE(row, behind.listings.end()) << over;
      EXPECT_NE(before.find(listingStart(*row)), std::string::npos) << over;
      press(Key::Escape);
      EXPECT_EQ(driver->frame(), before);
    }
  }
}

// Back from a detail paged on to another listing, a screen that scrolls to
// the listing last viewed has the cursor on that listing's row, in the
// window; one that scrolls again to the row it scrolled to before keeps the
// cursor on the control it was on.
TEST_F(TerminalScreenScrollsTest, GoingBackTheCursorIsOnTheListingTheScreenScrolledToAnew) {
  struct Case {
    WindowSize size;
    int viewedLast;  // the row the screen scrolls to on the way back
  };
  const Case cases[] = {{{80, 24}, 7}, {{80, 24}, 12}, {{31, 10}, 7}, {{37, 9}, 55}, {{20, 6}, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.size, Opening::GoneBack) + ", viewed last " + std::to_string(c.viewedLast));
    TearDown();
    SetUp();
    listings->scrollTo = IndexPath{0, 0};
    listings->position = Position::Top;
    ASSERT_NO_FATAL_FAILURE(open(c.size, Opening::Fresh));
    ASSERT_NO_FATAL_FAILURE(downTo(listingStart(2)));
    press(Key::Enter);
    listings->scrollTo = IndexPath{0, c.viewedLast};
    press(Key::Escape);
    ASSERT_NO_FATAL_FAILURE(expectCursorOpens(c.viewedLast));
  }
}

// A screen opened again after going back from it (or past it, to the first
// screen) starts on its first control, not on the one it had.
TEST_F(TerminalScreenScrollsTest, AScreenOpenedAgainStartsOnItsFirstControl) {
  for (const bool pastIt : {false, true}) {
    SCOPED_TRACE(pastIt ? "back past it" : "back from it");
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(open({80, 24}, Opening::Fresh));
    const std::string first = underCursor();
    ASSERT_NO_FATAL_FAILURE(downTo(listingStart(3)));
    if (pastIt) {
      press(Key::Enter);  // the detail of listing 3
      ASSERT_NE(driver->frame().find(listing(3)), std::string::npos) << driver->frame();
      std::static_pointer_cast<NavigationController>(window()->rootViewController())->popToRoot(false);
      driver->handleAll({});
    } else {
      press(Key::Escape);
    }
    ASSERT_NE(driver->frame().find("[Open]"), std::string::npos) << driver->frame();
    press(Key::Enter);  // the same listings again
    EXPECT_EQ(underCursor(), first) << driver->frame();
  }
}

// Enter presses the control the cursor is on as the screen is now, though
// the screen changed since the last frame (rows added above the cursor's).
TEST_F(TerminalScreenScrollsTest, EnterPressesTheCursorsControlAsTheScreenIsNow) {
  ASSERT_NO_FATAL_FAILURE(open({80, 24}, Opening::Fresh));
  ASSERT_NO_FATAL_FAILURE(downTo(listingStart(4)));
  for (int i = 0; i < 2; ++i) listings->items.insert(listings->items.begin(), listing(200 + i));
  listings->table->reloadData();
  driver->handle({Key::Enter, ""});
  ASSERT_FALSE(listings->opened.empty());
  EXPECT_EQ(listings->opened.back(), listing(4));
}

}  // namespace
}  // namespace kestrova
