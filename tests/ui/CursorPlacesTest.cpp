// Where the terminal's cursor was on a screen shown before is kept as the
// places about it; back on that screen the cursor is on its control again,
// however many controls come before it.
#include "platform/foundation/AsciiText.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CursorPlaces.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// A drawing of `count` buttons, B0 down to its last, one to a line, the cursor on B`at`.
CursorPlaces::Placing buttons(size_t count, int at) {
  CursorPlaces::Placing placing;
  for (size_t i = 0; i < count; ++i) {
    TextScreen::Identity button;
    button.object = i + 1;
    placing.places.push_back({button, "B" + std::to_string(i), "", static_cast<int>(i), false});
  }
  placing.at = at;
  return placing;
}

// One block of memory for a T, handed to each one made in turn once the one
// before is freed: the address a freed control or screen hands on to the
// next one made, as an allocator often does at once in a release build.
template <typename T>
class SameBlock {
 public:
  // A T in the block, which is free again once the last shared_ptr to it
  // goes (weak ones left behind keep none of it).
  static std::shared_ptr<T> make() {
    if (taken) throw std::bad_alloc();
    taken = true;
    return std::shared_ptr<T>(new (block) T(), [](T* made) {
      made->~T();
      taken = false;
    });
  }

 private:
  alignas(T) static inline std::byte block[sizeof(T)];
  static inline bool taken = false;
};

// A target for a button drawn alone on its line.
TextScreen::Target buttonTarget(const Button& button, const std::string& label, int line) {
  TextScreen::Target target;
  target.label = label;
  target.identity = TextScreen::Identity{&button, 0};
  target.line = line;
  return target;
}

// A button freed and another one made where it was are two controls: the
// cursor on the one that went goes to the nearest control still there (the
// next line's), not to the new one.
TEST(CursorPlacesTest, AControlMadeWhereAFreedOneWasIsAnotherControl) {
  const auto first = Button::make(), last = Button::make();
  auto middle = SameBlock<Button>::make();
  const CursorPlaces before({buttonTarget(*first, "First", 0), buttonTarget(*middle, "Middle", 1),
                             buttonTarget(*last, "Last", 2)},
                            {"> [First]", "  [Middle]", "  [Last]"});
  const CursorPlaces::Placing onMiddle{before.places(), 1};
  const void* where = middle.get();
  middle.reset();
  const auto added = SameBlock<Button>::make();
  ASSERT_EQ(static_cast<const void*>(added.get()), where);
  const CursorPlaces after({buttonTarget(*first, "First", 0), buttonTarget(*last, "Last", 1),
                            buttonTarget(*added, "Added", 2)},
                           {"  [First]", "  [Last]", "  [Added]"});
  EXPECT_EQ(after.landing(onMiddle), 1);
}

// A target for a button of the navigation bar, drawn on the screen's first line.
TextScreen::Target barTarget(const BarButtonItem& item, const std::string& label) {
  TextScreen::Target target;
  target.kind = TextScreen::TargetKind::BarButton;
  target.label = label;
  target.identity = TextScreen::Identity{&item};
  target.line = 0;
  return target;
}

// A bar button freed and another made where it was (an [Edit] that gave way
// to a [Done] made anew) are two controls: the cursor on the one that went
// goes to the nearest control still on the bar, the later of two as near,
// not to the new one.
TEST(CursorPlacesTest, ABarButtonMadeWhereAFreedOneWasIsAnotherControl) {
  const auto back = BarButtonItem::titled("Back"), share = BarButtonItem::titled("Share");
  auto edit = SameBlock<BarButtonItem>::make();
  const CursorPlaces before({barTarget(*back, "Back"), barTarget(*edit, "Edit"), barTarget(*share, "Share")},
                            {"  [Back] == Notes == >[Edit] [Share]"});
  const CursorPlaces::Placing onEdit{before.places(), 1};
  const void* where = edit.get();
  edit.reset();
  const auto done = SameBlock<BarButtonItem>::make();
  ASSERT_EQ(static_cast<const void*>(done.get()), where);
  const CursorPlaces after({barTarget(*back, "Back"), barTarget(*done, "Done"), barTarget(*share, "Share")},
                           {"  [Back] == Notes == [Done] [Share]"});
  EXPECT_EQ(after.landing(onEdit), 2);
}

// A list's row and the controls in its cell, the row's first part being
// `row`: the row's item is #`index` of the table.
TextScreen::Target rowTarget(const std::shared_ptr<TableView>& table, long index, const std::string& row, int line) {
  TextScreen::Target target;
  target.kind = TextScreen::TargetKind::Row;
  target.identity = TextScreen::Identity{table.get(), index};
  target.scroller = table;
  target.row = row;
  target.line = line;
  return target;
}
TextScreen::Target inRow(TextScreen::Target control, const std::shared_ptr<TableView>& table, const std::string& row) {
  control.scroller = table;
  control.row = row;
  return control;
}

// A control in a list's row that went (a [Download] that turned into its
// progress), with none left on its line: the cursor goes to what the row
// shows in its place, a control in it, not to the row itself, wherever the
// row went; the list's rows changed places meanwhile.
TEST(CursorPlacesTest, AControlThatWentLeavesTheCursorOnAControlInItsRow) {
  const auto table = std::make_shared<TableView>(Rect(0, 0, 320, 400));
  const auto download = Button::make(), progress = Button::make(), options = Button::make();
  const CursorPlaces before({rowTarget(table, 0, "Hillcrest", 0),
                             inRow(buttonTarget(*download, "Download", 1), table, "Hillcrest"),
                             rowTarget(table, 1, "Lakeside", 2),
                             inRow(buttonTarget(*options, "Options", 3), table, "Lakeside")},
                            {"  #0 Hillcrest", "> [Download]", "  #1 Lakeside", "  [Options]"});
  const CursorPlaces::Placing onDownload{before.places(), 1};
  const CursorPlaces after({rowTarget(table, 0, "Lakeside", 0),
                            inRow(buttonTarget(*options, "Options", 1), table, "Lakeside"),
                            rowTarget(table, 1, "Hillcrest", 2),
                            inRow(buttonTarget(*progress, "40%", 3), table, "Hillcrest")},
                           {"  #0 Lakeside", "  [Options]", "  #1 Hillcrest", "  (40%)"});
  EXPECT_EQ(after.landing(onDownload), 3);
}

// The places kept about the cursor (64 on each side) still have the cursor
// on its own place, however many came before it.
TEST(CursorPlacesTest, ThePlacesKeptAboutTheCursorHoldItsPlace) {
  const struct {
    size_t count;
    int at;
    size_t kept;
  } cases[] = {{100, 0, 65},    {100, 64, 100},  {100, 65, 99}, {100, 80, 84},
               {200, 150, 114}, {200, 199, 65}, {30, 10, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " of " << c.count);
    const CursorPlaces::Placing kept = buttons(c.count, c.at).near(64);
    ASSERT_EQ(kept.places.size(), c.kept);
    ASSERT_GE(kept.at, 0);
    ASSERT_LT(static_cast<size_t>(kept.at), kept.places.size());
    EXPECT_EQ(kept.places[static_cast<size_t>(kept.at)].label, "B" + std::to_string(c.at));
  }
  EXPECT_EQ(buttons(10, -1).near(64).at, -1);
}

// A column of a hundred buttons, B0 to B99; each opens a screen of its own.
class HundredButtons : public ViewController {
 public:
  void loadView() override {
    ViewController::loadView();
    for (int i = 0; i < 100; ++i) {
      auto button = Button::make(Button::Type::System, Rect(10, 6.0f * static_cast<float>(i), 100, 6));
      const std::string title = "B" + std::to_string(i);
      button->setTitle(title);
      button->addTarget(Control::Event::TouchUpInside, [this, title](Control&) {
        navigationController()->push(std::make_shared<test::DetailScreen>(title), false);
      });
      view()->addSubview(button);
    }
  }
};

// Three buttons, C0 to C2.
class ThreeButtons : public ViewController {
 public:
  ThreeButtons() { setTitle("Three"); }
  void loadView() override {
    ViewController::loadView();
    for (int i = 0; i < 3; ++i) {
      auto button = Button::make(Button::Type::System, Rect(10, 10.0f * static_cast<float>(i), 100, 10));
      button->setTitle("C" + std::to_string(i));
      view()->addSubview(button);
    }
  }
};

// A list of three rows, "Row 0" to "Row 2", whose current row is the second.
class PickedRow : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  PickedRow() { setTitle("Picked"); }
  void loadView() override {
    ViewController::loadView();
    table_ = std::make_shared<TableView>(Rect(0, 0, 375, 300));
    view()->addSubview(table_);
  }
  void viewDidLoad() override {
    table_->setDataSource(sharedAs<TableViewDataSource>());
    table_->setDelegate(sharedAs<TableViewDelegate>());
    table_->selectRow({0, 1}, false, TableView::ScrollPosition::None);
  }
  int numberOfRows(TableView&, int) override { return 3; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, {});
    cell->textLabel().setText("Row " + std::to_string(ip.row));
    return cell;
  }

 private:
  std::shared_ptr<TableView> table_;
};

// A button that opens a new `Screen`, made where the one closed before was.
template <typename Screen>
class Opens : public ViewController {
 public:
  void loadView() override {
    ViewController::loadView();
    auto open = Button::make(Button::Type::System, Rect(10, 10, 100, 10));
    open->setTitle("Open");
    open->addTarget(Control::Event::TouchUpInside, [this](Control&) {
      opened = SameBlock<Screen>::make();
      navigationController()->push(opened, false);
    });
    view()->addSubview(open);
  }
  // The screen opened last, while it is up.
  std::shared_ptr<Screen> opened;
};

// Items "Item 0" to "Item 3" (or to the last of `count`), each with its
// "Keep" switch, in a list's rows or a grid's items; pressing an item as a
// whole toggles it too. A toggle makes the list or grid anew, and where the
// items move, an item kept goes first.
class KeptItems : public ViewController,
                  public TableViewDataSource,
                  public TableViewDelegate,
                  public CollectionViewDataSource,
                  public CollectionViewDelegate {
 public:
  KeptItems(bool grid, bool moves, int count = 4) : grid_(grid), moves_(moves) {
    kept.assign(static_cast<size_t>(count), false);
    order_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order_[static_cast<size_t>(i)] = i;
  }
  void loadView() override {
    ViewController::loadView();
    if (grid_) {
      tiles_ = std::make_shared<CollectionView>(Rect(0, 0, 375, 400));
      tiles_->setFlowLayout({Size{100, 100}, 10, 5, EdgeInsets{10, 5, 10, 5}});
      view()->addSubview(tiles_);
    } else {
      rows_ = std::make_shared<TableView>(Rect(0, 0, 375, 400));
      view()->addSubview(rows_);
    }
  }
  void viewDidLoad() override {
    if (tiles_) {
      tiles_->setDataSource(sharedAs<CollectionViewDataSource>());
      tiles_->setDelegate(sharedAs<CollectionViewDelegate>());
    } else {
      rows_->setDataSource(sharedAs<TableViewDataSource>());
      rows_->setDelegate(sharedAs<TableViewDelegate>());
    }
  }
  int numberOfRows(TableView&, int) override { return static_cast<int>(order_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, {});
    fill(*cell->contentView(), static_cast<size_t>(ip.row));
    return cell;
  }
  int numberOfItems(CollectionView&, int) override { return static_cast<int>(order_.size()); }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath ip) override {
    auto cell = std::make_shared<CollectionViewCell>("item");
    fill(*cell->contentView(), static_cast<size_t>(ip.item()));
    return cell;
  }
  void didSelectRow(TableView&, IndexPath ip) override { toggle(order_[static_cast<size_t>(ip.row)]); }
  void didSelectItem(CollectionView&, IndexPath ip) override { toggle(order_[static_cast<size_t>(ip.item())]); }

  std::vector<bool> kept;

 private:
  // The item's name and its switch, made anew with each list.
  void fill(View& content, size_t at) {
    const int item = order_[at];
    content.addSubview(std::make_shared<Label>(Rect(0, 0, 60, 20), "Item " + std::to_string(item)));
    auto keep = std::make_shared<Switch>(Rect(60, 0, 40, 20));
    keep->setAccessibilityLabel("Keep");
    keep->setOn(kept[static_cast<size_t>(item)]);
    keep->addTarget(Control::Event::ValueChanged, [this, item](Control&) { toggle(item); });
    content.addSubview(keep);
  }
  void toggle(int item) {
    kept[static_cast<size_t>(item)] = !kept[static_cast<size_t>(item)];
    if (moves_) {
      std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) {
        return kept[static_cast<size_t>(a)] && !kept[static_cast<size_t>(b)];
      });
    }
    if (tiles_) tiles_->reloadData();
    if (rows_) rows_->reloadData();
  }

  bool grid_;
  bool moves_;
  std::vector<int> order_;
  std::shared_ptr<TableView> rows_;
  std::shared_ptr<CollectionView> tiles_;
};

class CursorPlacesTerminalTest : public test::UiTest {};

// Enter on a switch in a list's row or a grid's item leaves the cursor on
// that switch, in that item's line, though the list was made anew and the
// item moved: the next Enter toggles it again.
TEST_F(CursorPlacesTerminalTest, EnterOnASwitchInAnItemLeavesTheCursorOnIt) {
  const struct {
    const char* name;
    bool grid;
    bool moves;
  } screens[] = {{"a list made anew", false, false},
                 {"a list whose item kept goes first", false, true},
                 {"a grid made anew", true, false},
                 {"a grid whose item kept goes first", true, true}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    auto items = std::make_shared<KeptItems>(screen.grid, screen.moves);
    show(NavigationController::make(items));
    std::ostringstream out;
    TerminalDriver driver(window(), out);
    const auto onItem2sKeep = [&] {
      return test::TerminalCursor::label(driver) == "Keep" &&
             test::TerminalCursor::line(driver.frame()).find("Item 2") != std::string::npos;
    };
    for (int i = 0; i < 12 && !onItem2sKeep(); ++i) driver.handle({TerminalDriver::Key::Down, ""});
    ASSERT_TRUE(onItem2sKeep()) << driver.frame();
    driver.handle({TerminalDriver::Key::Enter, ""});
    ASSERT_EQ(items->kept, (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(onItem2sKeep()) << driver.frame();
    driver.handle({TerminalDriver::Key::Enter, ""});
    EXPECT_EQ(items->kept, std::vector<bool>(4, false)) << driver.frame();
  }
}

// A list's row or a grid's item pressed as a whole and a switch in it are
// two places for the cursor: Enter on either leaves the cursor on that one,
// in that item's line, though the list was made anew (in a window scrolled
// down a long one) or the item moved; never on the item for its switch, nor
// on its switch for the item.
TEST_F(CursorPlacesTerminalTest, EnterOnAnItemOrOnItsSwitchLeavesTheCursorOnThatOne) {
  const struct {
    const char* name;
    bool grid;
    bool moves;
    int count;  // items
    int item;   // the one pressed: in a long list, far down it
  } screens[] = {{"a list made anew", false, false, 4, 2},
                 {"a list whose item kept goes first", false, true, 4, 2},
                 {"a grid made anew", true, false, 4, 2},
                 {"a grid whose item kept goes first", true, true, 4, 2},
                 {"a long list made anew", false, false, 40, 27},
                 {"a long grid made anew", true, false, 40, 27}};
  for (const auto& screen : screens) {
    for (const bool onSwitch : {false, true}) {
      SCOPED_TRACE(std::string(screen.name) + (onSwitch ? ", on its switch" : ", on the item"));
      auto items = std::make_shared<KeptItems>(screen.grid, screen.moves, screen.count);
      show(NavigationController::make(items));
      std::ostringstream out;
      TerminalDriver driver(window(), out);
      // "Item 2", not "Item 27": what follows the name is no digit.
      const std::string item = "Item " + std::to_string(screen.item);
      const auto names = [&item](const std::string& text) {
        const size_t at = text.find(item);
        return at != std::string::npos && (at + item.size() == text.size() || !isAsciiDigit(text[at + item.size()]));
      };
      const auto onIt = [&] {
        const std::string label = test::TerminalCursor::label(driver);
        return (onSwitch ? label == "Keep" : label.starts_with(item) && names(label)) &&
               names(test::TerminalCursor::line(driver.frame()));
      };
      for (int i = 0; i < 2 * screen.count + 4 && !onIt(); ++i) driver.handle({TerminalDriver::Key::Down, ""});
      ASSERT_TRUE(onIt()) << driver.frame();
      std::vector<bool> kept(static_cast<size_t>(screen.count), false);
      for (const bool keep : {true, false}) {
        driver.handle({TerminalDriver::Key::Enter, ""});
        kept[static_cast<size_t>(screen.item)] = keep;
        ASSERT_EQ(items->kept, kept) << driver.frame();
        EXPECT_TRUE(onIt()) << test::TerminalCursor::label(driver) << "\n" << driver.frame();
      }
    }
  }
}

// A new list screen made where one closed before was is a new screen: its
// cursor starts on its list's current row, not where the cursor was on the
// one before (the back button, which both screens' bar shows).
TEST_F(CursorPlacesTerminalTest, ANewListScreenMadeWhereAClosedOneWasStartsOnItsCurrentRow) {
  auto opener = std::make_shared<Opens<PickedRow>>();
  show(NavigationController::make(opener));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  driver.handle({TerminalDriver::Key::Enter, ""});
  ASSERT_EQ(test::TerminalCursor::label(driver), "Row 1") << driver.frame();
  driver.handle({TerminalDriver::Key::Home, ""});
  ASSERT_EQ(test::TerminalCursor::label(driver), "Back") << driver.frame();
  const void* where = opener->opened.get();
  driver.handle({TerminalDriver::Key::Escape, ""});
  opener->opened.reset();
  drain();
  ASSERT_EQ(test::TerminalCursor::label(driver), "Open") << driver.frame();
  driver.handle({TerminalDriver::Key::Enter, ""});
  ASSERT_EQ(static_cast<const void*>(opener->opened.get()), where) << "made elsewhere: the test shows nothing";
  EXPECT_EQ(test::TerminalCursor::label(driver), "Row 1") << driver.frame();
}

// A new screen made where one closed before was is a new screen: its cursor
// starts on its first item (the back button), not where it was on the one
// before.
TEST_F(CursorPlacesTerminalTest, ANewScreenMadeWhereAClosedOneWasStartsOnItsFirstItem) {
  auto opener = std::make_shared<Opens<ThreeButtons>>();
  show(NavigationController::make(opener));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  driver.handle({TerminalDriver::Key::Enter, ""});
  ASSERT_EQ(test::TerminalCursor::label(driver), "Back") << driver.frame();
  for (int i = 0; i < 3; ++i) driver.handle({TerminalDriver::Key::Down, ""});
  ASSERT_EQ(test::TerminalCursor::label(driver), "C2") << driver.frame();
  const void* where = opener->opened.get();
  driver.handle({TerminalDriver::Key::Escape, ""});
  opener->opened.reset();
  drain();
  ASSERT_EQ(test::TerminalCursor::label(driver), "Open") << driver.frame();
  driver.handle({TerminalDriver::Key::Enter, ""});
  ASSERT_EQ(static_cast<const void*>(opener->opened.get()), where) << "made elsewhere: the test shows nothing";
  EXPECT_EQ(test::TerminalCursor::label(driver), "Back") << driver.frame();
}

// Back from the screen a button opened, the cursor is on that button again,
// though more than the places kept on each side of it come before it.
TEST_F(CursorPlacesTerminalTest, BackOnAScreenTheCursorIsOnItsControlAgain) {
  show(NavigationController::make(std::make_shared<HundredButtons>()));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  ASSERT_EQ(test::TerminalCursor::label(driver), "B0");
  int at = 0;
  for (const int button : {3, 64, 65, 80, 99}) {
    SCOPED_TRACE(button);
    for (; at < button; ++at) driver.handle({TerminalDriver::Key::Down, ""});
    ASSERT_EQ(test::TerminalCursor::label(driver), "B" + std::to_string(button));
    driver.handle({TerminalDriver::Key::Enter, ""});
    ASSERT_NE(driver.frame().find("== B" + std::to_string(button) + " =="), std::string::npos) << driver.frame();
    driver.handle({TerminalDriver::Key::Escape, ""});
    EXPECT_EQ(test::TerminalCursor::label(driver), "B" + std::to_string(button)) << driver.frame();
  }
}

}  // namespace
}  // namespace kestrova
