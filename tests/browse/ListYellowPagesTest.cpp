/*
 * Tests the yellow pages tree of the list screen through its table view. Each test opens the
 * fixture screen, taps rows, and then checks four things: the texts the data source draws, the
 * reuse identifiers, the row values, and the update log the table records. section and identifier
 * build cells through the screen's cellForRow, so they see what the data source returns for each
 * row. updatesSince turns log entries past a mark into short strings, so a test takes the log size
 * before a tap and compares only what that tap recorded.
 */
#include "testkit/ListScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
// Named after the file: a unity build compiles it together with other tests.
namespace list_yellow_pages_test {

using test::ListFixtureLocation;
using Texts = std::vector<std::string>;
using Kind = TableView::Update::Kind;
using Animation = TableView::RowAnimation;

// Listing rows report this base plus their position under the open category, as the second listing
// under Plumbers reports kListing + 1.
constexpr int64_t kListing = YellowPagesTreeRows::kListingBase;
// Packs a category path into one value with l2 and l3 kept below 256: code(1, 2, 2) is 65536 + 512
// + 2 = 66050, and a level-two row leaves l3 at 0.
int64_t code(int64_t l1, int64_t l2, int64_t l3) { return l1 * 65536 + l2 * 256 + l3; }

class ListYellowPagesTest : public test::ListScreenTest {
 protected:
  TableView& table() { return *screen->listTableView(); }
  void tap(int section, int row) {
    table().tapRow({section, row});
    // Every check after a tap runs only once drain has returned.
    drain();
  }
  // The texts of the rows of a section, drawn through the data source.
  Texts section(int s) {
    Texts texts;
    for (int r = 0; r < table().numberOfRows(s); ++r) {
      texts.push_back(screen->cellForRow(table(), {s, r})->textLabel().text());
    }
    return texts;
  }
  std::string identifier(int s, int r) { return screen->cellForRow(table(), {s, r})->reuseIdentifier(); }
  // The updates recorded since `from`, as "kind rows animation".
  std::vector<std::string> updatesSince(size_t from) {
    std::vector<std::string> out;
    const auto& log = table().updates();
    for (size_t i = from; i < log.size(); ++i) {
      // Any kind other than insert, delete or reload, and any animation other than top, bottom or
      // none, becomes "other", so an unexpected entry fails the comparison instead of vanishing.
      std::string text = log[i].kind == Kind::InsertRows   ? "insert"
                         : log[i].kind == Kind::DeleteRows ? "delete"
                         : log[i].kind == Kind::ReloadRows ? "reload"
                                                           : "other";
      // Each row is written as section.row, giving strings such as "insert 0.2 0.3 top".
      for (const auto& row : log[i].rows) text += " " + std::to_string(row.section) + "." + std::to_string(row.row);
      text += log[i].animation == Animation::Top      ? " top"
              : log[i].animation == Animation::Bottom ? " bottom"
              : log[i].animation == Animation::None   ? " none"
                                                      : " other";
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(ListYellowPagesTest, TheTreeShowsLevelOneSectionsOfLevelTwoRows) {
  open(true);
  EXPECT_TRUE(screen->isShowingYellowPages());
  EXPECT_EQ(screen->title(), "Yellow Pages - Fixture Town");
  EXPECT_TRUE(screen->listSearchBar()->isHidden());
  EXPECT_TRUE(screen->yellowPageCatMatchTable()->isHidden());
  // With the search bar hidden, the table moves up to where the bar starts and fills the whole
  // height of the sub-view.
  EXPECT_EQ(table().frame().minY(), screen->listSearchBar()->frame().minY());
  EXPECT_EQ(table().frame().height(), screen->listSubView()->frame().height());
  EXPECT_EQ(screen->ypSectionHeaderArray(), (Texts{"Home Services", "Restaurants", "Legal"}));
  EXPECT_EQ(table().sectionIndexTitles(), screen->ypSectionHeaderArray());
  EXPECT_EQ(table().headerTitle(1), "Restaurants");
  EXPECT_EQ(section(0), (Texts{"Plumbers", "Electricians"}));
  EXPECT_EQ(section(1), (Texts{"Pizza", "Asian Food"}));
  EXPECT_EQ(identifier(0, 1), "level1");
  // Tree rows are 33 points high, against 45 once the white pages return.
  EXPECT_EQ(table().rowHeight(), 33);
  // Legal's first level-two row carries level one 3, level two 1, and 0 for the unused third
  // level.
  EXPECT_EQ(screen->getRowValue({2, 0}), code(3, 1, 0));
}

TEST_F(ListYellowPagesTest, OpeningACategoryInsertsItsChildrenThenItsListings) {
  open(true);
  size_t mark = table().updates().size();
  tap(0, 1);  // Electricians
  // The tapped row is first reloaded without animation to show its open state, and then its two
  // children are inserted below it.
  EXPECT_EQ(updatesSince(mark), (Texts{"reload 0.1 none", "insert 0.2 0.3 top"}));
  EXPECT_EQ(section(0), (Texts{"Plumbers", "Electricians", "Emergency Electric", "Wiring"}));
  EXPECT_EQ(identifier(0, 1), "level1-open");
  EXPECT_EQ(identifier(0, 2), "level2");
  // Wiring, the second child of Electricians, carries code(1, 2, 2) = 66050.
  EXPECT_EQ(screen->getRowValue({0, 3}), code(1, 2, 2));
  EXPECT_EQ(screen->lastSelectedCategoryName(), "Electricians");

  mark = table().updates().size();
  tap(0, 2);  // Emergency Electric
  EXPECT_EQ(updatesSince(mark), (Texts{"reload 0.2 none", "insert 0.3 top"}));
  EXPECT_EQ(section(0), (Texts{"Plumbers", "Electricians", "Emergency Electric", "Sparky Electric", "Wiring"}));
  // A listing row reports kListing instead of a category code, while Wiring moves down to row 4
  // and keeps its code.
  EXPECT_EQ(screen->getRowValue({0, 3}), kListing);
  EXPECT_EQ(screen->getRowValue({0, 4}), code(1, 2, 2));
  EXPECT_EQ(identifier(0, 2), "level2-open");
  EXPECT_EQ(identifier(0, 3), "level3");
  EXPECT_EQ(screen->cellForRow(table(), {0, 3})->accessoryType(), TableViewCell::Accessory::DisclosureIndicator);
  EXPECT_EQ(screen->lastSelectedSubCategoryName(), "Emergency Electric");
  EXPECT_EQ(screen->db()->getCurrentYellowPagesCategory(), 4);
  // openSubRow is the table row of the open level-two category, and openSubRowCount is the number
  // of listing rows shown under it.
  EXPECT_EQ(screen->treeRows().openSubRow, 2);
  EXPECT_EQ(screen->treeRows().openSubRowCount, 1);

  mark = table().updates().size();
  tap(0, 1);  // the open level-2 row closes the whole branch
  // The children and the listing rows go in a single delete, before the level-one row is reloaded
  // as closed.
  EXPECT_EQ(updatesSince(mark), (Texts{"delete 0.2 0.3 0.4 top", "reload 0.1 none"}));
  EXPECT_EQ(section(0), (Texts{"Plumbers", "Electricians"}));
  EXPECT_FALSE(screen->treeRows().isOpen());
}

TEST_F(ListYellowPagesTest, ALeafCategoryShowsItsListingsDirectlyBelowIt) {
  open(true);
  tap(0, 0);  // Plumbers
  EXPECT_EQ(section(0), (Texts{"Plumbers", "Acme Plumbing", "Smith Pipes", "Electricians"}));
  // A leaf has no level-two children, so the open sub-row is the open row itself and its listings
  // follow directly below it.
  EXPECT_EQ(screen->treeRows().openSubRow, screen->treeRows().openRow);
  EXPECT_EQ(screen->getRowValue({0, 1}), kListing);
  EXPECT_EQ(screen->getRowValue({0, 2}), kListing + 1);
  EXPECT_EQ(screen->getRowValue({0, 3}), code(1, 2, 0));

  // A category below the open one: the old branch goes up, the new rows come in below.
  size_t mark = table().updates().size();
  tap(0, 3);  // Electricians
  // The tapped row is reloaded at its index from before the delete, 0.3, while the inserts at 0.2
  // and 0.3 count from its new place at 0.1.
  EXPECT_EQ(updatesSince(mark), (Texts{"delete 0.1 0.2 top", "reload 0.0 none", "reload 0.3 none",
                                       "insert 0.2 0.3 bottom"}));
  EXPECT_EQ(section(0), (Texts{"Plumbers", "Electricians", "Emergency Electric", "Wiring"}));

  // A category above it: the opposite.
  mark = table().updates().size();
  tap(0, 0);
  EXPECT_EQ(updatesSince(mark), (Texts{"delete 0.2 0.3 bottom", "reload 0.1 none", "reload 0.0 none",
                                       "insert 0.1 0.2 top"}));

  // With more new rows than the table shows, nothing is animated.
  table().setFrame(Rect(0, 0, 375, 66));
  // The 66-point frame holds two 33-point rows, so the rows that Asian Food opens do not all fit.
  mark = table().updates().size();
  tap(1, 1);  // Asian Food, in another section
  // The last four characters of each string are the animation word.
  for (const auto& update : updatesSince(mark)) EXPECT_EQ(update.substr(update.size() - 4), "none") << update;
}

TEST_F(ListYellowPagesTest, ComingBackReopensTheCategoriesLastChosen) {
  open(true);
  tap(0, 1);
  tap(0, 2);
  // Covering the screen with another controller and popping it back makes the screen reappear, and
  // the same branch must reopen.
  stack->push(std::make_shared<ViewController>(), false);
  drain();
  stack->pop(false);
  drain();
  EXPECT_EQ(screen->treeRows().openRow, 1);
  EXPECT_EQ(screen->treeRows().openSubRow, 2);
  EXPECT_EQ(section(0), (Texts{"Plumbers", "Electricians", "Emergency Electric", "Sparky Electric", "Wiring"}));

  // A screen made for a category (the detail screen's category link) opens it.
  screen = ListViewController::makeWithSelectedCategory(false, std::string("Lawyers"), std::string("Family Law"));
  // The flag is set before the push, so the screen opens in yellow pages with Lawyers and Family
  // Law expanded in section 2.
  screen->setYellowPages(true);
  stack->push(screen, false);
  drain();
  EXPECT_EQ(section(2), (Texts{"Lawyers", "Family Law", "Family Law Group"}));
}

TEST_F(ListYellowPagesTest, ASortTabReturnsToTheWhitePages) {
  open(true);
  tap(0, 0);
  // Choosing a sort tab leaves the tree, resets the category to 0, and shows every record in
  // section 0.
  tapTab("Name");
  EXPECT_FALSE(screen->isShowingYellowPages());
  EXPECT_FALSE(screen->treeRows().isOpen());
  EXPECT_FALSE(screen->listSearchBar()->isHidden());
  EXPECT_EQ(screen->db()->getCurrentYellowPagesCategory(), 0);
  EXPECT_EQ(table().numberOfRows(0), static_cast<int>(screen->db()->getNumRecords()));
  EXPECT_EQ(table().rowHeight(), 45);
}

TEST_F(ListYellowPagesTest, ALocationWithoutYellowPagesShowsItsWhitePages) {
  // The location is built without yellow pages, so the screen shows white pages and its tab bar
  // leaves out the yellow pages tab.
  install(ListFixtureLocation::builder().pages(true, false, true), "fixture");
  open(true);
  EXPECT_FALSE(screen->isShowingYellowPages());
  EXPECT_EQ(screen->title(), "White Pages - Fixture Town");
  for (const auto& item : screen->sortTabBar()->items()) EXPECT_NE(item.tag, ListViewController::kYellowPagesTab);
}

}  // namespace list_yellow_pages_test
}  // namespace kestrova
