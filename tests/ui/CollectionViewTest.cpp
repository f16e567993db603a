/*
 * Tests CollectionView's flow layout, cell reuse and selection through a Grid that serves as both
 * data source and delegate, then the terminal cursor over a grid whose cells are rebuilt on each
 * reload. The fixture registers a "tile" factory that counts the cells it makes, so tests can tell
 * new cells from reused ones.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Gives thirty items per section, all dequeued as "tile". Item 0 asks for 300×60 and the others
// take the layout's 100×100 by returning nullopt; each selection is appended in order.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  int made = 0;
  std::vector<IndexPath> selected;
  int numberOfItems(CollectionView&, int) override { return 30; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath ip) override {
    return view.dequeueReusableCell("tile");
  }
  std::optional<Size> sizeForItem(CollectionView&, IndexPath ip) override {
    return ip.item() == 0 ? std::optional<Size>(Size{300, 60}) : std::nullopt;
  }
  void didSelectItem(CollectionView&, IndexPath ip) override { selected.push_back(ip); }
};

class CollectionViewTest : public test::UiTest {
 protected:
  std::shared_ptr<Grid> grid = std::make_shared<Grid>();
  std::shared_ptr<CollectionView> view = std::make_shared<CollectionView>(Rect(0, 0, 320, 200));
  void SetUp() override {
    UiTest::SetUp();
    // Read from the rects below: 100×100 items, 10 between lines, 5 between items, insets of 10
    // top and bottom and 5 left and right.
    view->setFlowLayout({Size{100, 100}, 10, 5, EdgeInsets{10, 5, 10, 5}});
    view->registerCell("tile", [this] {
      ++grid->made;
      return std::make_shared<CollectionViewCell>("tile");
    });
    view->setDataSource(grid);
    view->setDelegate(grid);
  }
};

TEST_F(CollectionViewTest, TheFlowLayoutFillsLinesLeftToRight) {
  EXPECT_EQ(view->rectForItem({0, 0}), Rect(5, 10, 300, 60));
  EXPECT_EQ(view->rectForItem({0, 1}), Rect(5, 80, 100, 100));     // no room beside the wide item
  EXPECT_EQ(view->rectForItem({0, 3}), Rect(215, 80, 100, 100));   // 5 + 2 x (100 + 5)
  // The second line starts 80 + 100 + 10 = 190 down; three items fit a line since 5 + 3 × 100 + 2
  // × 5 + 5 = 320.
  EXPECT_EQ(view->rectForItem({0, 4}), Rect(5, 190, 100, 100));
  EXPECT_EQ(view->rectForItem({0, 30}), std::nullopt);
  // Items 1 to 29 fill ten lines of three (the last has two): 80 + 10 × 110, less the last line's
  // spacing, plus the bottom inset, is 1180.
  EXPECT_FLOAT_EQ(view->contentSize().height, 80 + 10 * 110 - 10 + 10);
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndCellsAreReused) {
  EXPECT_EQ(view->indexPathsForVisibleItems().size(), 7u);  // items 0-3, and 4-6 start at 190
  EXPECT_EQ(grid->made, 7);
  // After scrolling 1000 the view spans 1000 to 1200. The line of items 25 to 27 runs from 80 + 8
  // × 110 = 960 to 1060, and the line before ends at 950, so item 25 comes first.
  view->scrollBy(0, 1000);
  const auto visible = view->indexPathsForVisibleItems();
  EXPECT_EQ(visible.front(), (IndexPath{0, 25}));
  // No new cell was made: cells that left view were reused for the ones that came in.
  EXPECT_EQ(grid->made, 7);
}

TEST_F(CollectionViewTest, TappingSelectsOneItemAndTellsTheDelegate) {
  EXPECT_TRUE(view->tapItem({0, 2}));
  EXPECT_TRUE(view->tapItem({0, 3}));
  // Selection holds one item: tapping 3 dropped 2, while the delegate still heard both taps in
  // order.
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::set<IndexPath>{{0, 3}}));
  EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 2}, {0, 3}}));
  EXPECT_TRUE(view->cellForItem({0, 3})->isSelected());
  EXPECT_FALSE(view->cellForItem({0, 2})->isSelected());
  // The path in section 1 is refused and the call returns false.
  EXPECT_FALSE(view->tapItem({1, 0}));
}

// A grid of six photos, "Photo 1" to "Photo 6", each showing its picture
// and a "Keep" switch; a photo pressed opens. Keeping one makes the grid
// again, with cells made anew.
class KeptPhotos : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  void loadView() override {
    ViewController::loadView();
    grid_ = std::make_shared<CollectionView>(Rect(0, 0, 375, 400));
    grid_->setFlowLayout({Size{100, 100}, 10, 5, EdgeInsets{10, 5, 10, 5}});
    view()->addSubview(grid_);
  }
  void viewDidLoad() override {
    // sharedAs hands the grid a shared pointer to this screen in each role; this happens in
    // viewDidLoad, after loadView has made grid_.
    grid_->setDataSource(sharedAs<CollectionViewDataSource>());
    grid_->setDelegate(sharedAs<CollectionViewDelegate>());
  }
  int numberOfItems(CollectionView&, int) override { return static_cast<int>(kept.size()); }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath ip) override {
    const auto index = static_cast<size_t>(ip.item());
    // Each call builds a new cell rather than dequeuing one, so a reload replaces every cell and
    // its switch.
    auto cell = std::make_shared<CollectionViewCell>("photo");
    cell->setAccessibilityLabel("Photo " + std::to_string(index + 1));
    auto picture = std::make_shared<ImageView>(Rect(0, 0, 100, 60), Image::named("p" + std::to_string(index + 1) + ".jpg"));
    picture->setAccessibilityLabel("picture p" + std::to_string(index + 1) + ".jpg");
    cell->contentView()->addSubview(picture);
    auto keep = std::make_shared<Switch>(Rect(0, 60, 100, 40));
    keep->setAccessibilityLabel("Keep");
    keep->setOn(kept[index]);
    // The handler captures this and the item's index; on a change it stores the switch's state and
    // reloads, which rebuilds every cell, including the one holding this switch.
    keep->addTarget(Control::Event::ValueChanged, [this, index](Control& control) {
      kept[index] = static_cast<Switch&>(control).isOn();
      grid_->reloadData();
    });
    cell->contentView()->addSubview(keep);
    return cell;
  }
  void didSelectItem(CollectionView&, IndexPath ip) override { opened.push_back(ip.item()); }

  std::vector<bool> kept = std::vector<bool>(6, false);
  std::vector<int> opened;

 private:
  std::shared_ptr<CollectionView> grid_;
};

// In the terminal, Enter on a photo's own control (its "Keep" switch) keeps
// the cursor on that control, in that photo's line, though the grid was made
// anew and the line reads otherwise: the next Enter works the switch again
// and opens nothing.
TEST_F(CollectionViewTest, TheCursorStaysOnTheControlOfTheItemItWasPressedIn) {
  auto photos = std::make_shared<KeptPhotos>();
  show(NavigationController::make(photos));
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  const auto onPhoto3sKeep = [&] {
    return test::TerminalCursor::label(terminal) == "Keep" &&
           test::TerminalCursor::line(terminal.frame()).find("(picture p3.jpg)") != std::string::npos;
  };
  // Presses Down at most 20 times, so a cursor that never reaches photo 3's switch fails the
  // assert below instead of looping.
  for (int i = 0; i < 20 && !onPhoto3sKeep(); ++i) terminal.handle({TerminalDriver::Key::Down, ""});
  ASSERT_TRUE(onPhoto3sKeep()) << terminal.frame();
  // Enter flips photo 3's switch: kept[2] turns true, and the reload rebuilds the grid.
  terminal.handle({TerminalDriver::Key::Enter, ""});
  ASSERT_EQ(photos->kept, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_TRUE(onPhoto3sKeep()) << terminal.frame();
  // Still on the switch, a second Enter flips it back; opened stays empty, so didSelectItem never
  // ran.
  terminal.handle({TerminalDriver::Key::Enter, ""});
  EXPECT_EQ(photos->kept, std::vector<bool>(6, false));
  EXPECT_TRUE(photos->opened.empty());
}

}  // namespace
}  // namespace kestrova
