#include "platform/ui/CollectionView.h"

#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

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
  EXPECT_EQ(view->rectForItem({0, 4}), Rect(5, 190, 100, 100));
  EXPECT_EQ(view->rectForItem({0, 30}), std::nullopt);
  EXPECT_FLOAT_EQ(view->contentSize().height, 80 + 10 * 110 - 10 + 10);
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndCellsAreReused) {
  EXPECT_EQ(view->indexPathsForVisibleItems().size(), 7u);  // items 0-3, and 4-6 start at 190
  EXPECT_EQ(grid->made, 7);
  view->scrollBy(0, 1000);
  const auto visible = view->indexPathsForVisibleItems();
  EXPECT_EQ(visible.front(), (IndexPath{0, 25}));
  EXPECT_EQ(grid->made, 7);
}

TEST_F(CollectionViewTest, TappingSelectsOneItemAndTellsTheDelegate) {
  EXPECT_TRUE(view->tapItem({0, 2}));
  EXPECT_TRUE(view->tapItem({0, 3}));
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::set<IndexPath>{{0, 3}}));
  EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 2}, {0, 3}}));
  EXPECT_TRUE(view->cellForItem({0, 3})->isSelected());
  EXPECT_FALSE(view->cellForItem({0, 2})->isSelected());
  EXPECT_FALSE(view->tapItem({1, 0}));
}

}  // namespace
}  // namespace kestrova
