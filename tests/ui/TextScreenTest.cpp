#include "platform/ui/TextScreen.h"

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/SlideOutContainer.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

using test::ContactsScreen;

class TextScreenTest : public test::UiTest {
 protected:
  std::shared_ptr<ContactsScreen> contacts =
      std::make_shared<ContactsScreen>(std::vector<std::string>{"Adams", "Baker", "Smith"});
  std::shared_ptr<NavigationController> nav = NavigationController::make(contacts);
};

TEST_F(TextScreenTest, DrawsTheBarTheSearchBarAndTheVisibleRows) {
  show(nav);
  TextScreen screen(window());
  EXPECT_EQ(screen.render(),
            "  == Contacts == [Sort]\n"
            "  / (Search)\n"
            "  #0 Adams\n"
            "  #1 Baker\n"
            "  #2 Smith\n");
  contacts->table->selectRow({0, 1}, false, TableView::ScrollPosition::None);
  contacts->searchBar->becomeFirstResponder();
  contacts->searchBar->setText("Ba");
  EXPECT_EQ(screen.render(3),  // targets: Sort, the search bar, the rows
            "  == Contacts == [Sort]\n"
            "  / Ba_\n"
            "  #0 Adams\n"
            "> #1* Baker\n"
            "  #2 Smith\n");
}

TEST_F(TextScreenTest, DrawsADetailScreenWithItsBackButtonAndAnAlertOnTop) {
  show(nav);
  ScreenDriver driver(window());
  ASSERT_TRUE(driver.row(2, nullptr));
  EXPECT_EQ(driver.draw(), "  [< Contacts] == Smith ==\n  Smith\n  [Call]\n");
  ASSERT_TRUE(driver.tap("Call", nullptr));
  EXPECT_EQ(driver.draw(),
            "  [< Contacts] == Smith ==\n"
            "  Smith\n"
            "  [Call]\n"
            "  +-- Call Smith? --\n"
            "  | The number will be dialled.\n"
            "  | 1) Cancel\n"
            "  | 2) Call\n"
            "  +--\n");
  // Under an alert only its buttons can be pressed.
  ASSERT_EQ(driver.targets().size(), 2u);
  Error error;
  EXPECT_FALSE(driver.tap("[< Contacts]", &error));
  EXPECT_TRUE(driver.back(nullptr));
  EXPECT_FALSE(driver.isAlertShown());
}

TEST_F(TextScreenTest, DrawsTheSideMenuBeforeTheFrontScreenWhenRevealed) {
  auto menu = std::make_shared<ContactsScreen>(std::vector<std::string>{"Home", "Settings"});
  menu->setTitle("Menu");
  show(SlideOutContainer::make(NavigationController::make(menu), nav));
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw().find("Menu"), std::string::npos);
  ASSERT_TRUE(driver.toggleMenu(nullptr));
  EXPECT_EQ(driver.draw(),
            "  == Menu == [Sort]\n"
            "  / (Search)\n"
            "  #0 Home\n"
            "  #1 Settings\n"
            "  --------\n"
            "  == Contacts == [Sort]\n"
            "  / (Search)\n"
            "  #0 Adams\n"
            "  #1 Baker\n"
            "  #2 Smith\n");
}

TEST_F(TextScreenTest, DrawsControlsAndAWebPage) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto root = screen->view();
  auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Name", "Street"}, Rect(0, 0, 300, 30));
  segments->setSelectedSegmentIndex(1);
  auto tabs = std::make_shared<TabBar>(Rect(0, 500, 375, 49));
  TabBarItem all, fresh;
  all.title = "All";
  fresh.title = "New";
  fresh.tag = 1;
  fresh.badgeValue = "3";
  tabs->setItems({all, fresh});
  tabs->setSelectedIndex(0);
  auto password = std::make_shared<TextField>(Rect(0, 40, 300, 30));
  password->setSecureTextEntry(true);
  password->setText("héllo");
  auto disabled = Button::make(Button::Type::System, Rect(0, 80, 100, 30));
  disabled->setTitle("Send");
  disabled->setEnabled(false);
  auto web = std::make_shared<WebView>(Rect(0, 120, 375, 300));
  for (const auto& v : std::vector<std::shared_ptr<View>>{tabs, web, disabled, password, segments}) root->addSubview(v);
  // A picture that links nowhere shows nothing.
  web->loadHTMLString("<p>Welcome</p><a href='https://x.example/'>Open</a><a href=''><img src='dot.png'></a>",
                      "https://own.example/");
  drain();
  TextScreen text(window());
  EXPECT_EQ(text.render(),
            "  ==  ==\n"
            "  < Name | *Street* >\n"
            "  {*****}\n"
            "  (Send)\n"
            "  Welcome\n"
            "  [Open]\n"
            "  ( *All* | New (3) )\n");
}

// A grid item is pressed by its cell's name when it has one, else by its text;
// an image button by its accessibility label rather than its picture's name.
TEST_F(TextScreenTest, GridItemsAndImageButtonsArePressedByName) {
  class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
   public:
    std::vector<int> selected;
    int numberOfItems(CollectionView&, int) override { return 2; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath ip) override {
      auto cell = view.dequeueReusableCell("tile");
      cell->contentView()->addSubview(std::make_shared<Label>(Rect(0, 0, 90, 20), ip.item() ? "3" : "Open"));
      cell->contentView()->addSubview(std::make_shared<Label>(Rect(0, 60, 90, 20), ip.item() ? "Inbox" : "Files"));
      if (ip.item() == 1) cell->setAccessibilityLabel("Inbox");
      return cell;
    }
    void didSelectItem(CollectionView&, IndexPath ip) override { selected.push_back(ip.item()); }
  };
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto tiles = std::make_shared<Tiles>();
  auto grid = std::make_shared<CollectionView>(Rect(0, 0, 375, 200));
  grid->setFlowLayout({Size{100, 100}, 10, 10, EdgeInsets{}});
  grid->registerCell("tile", [] { return std::make_shared<CollectionViewCell>("tile"); });
  grid->setDataSource(tiles);
  grid->setDelegate(tiles);
  auto close = Button::make(Button::Type::Custom, Rect(0, 300, 40, 40));
  close->setImage(Image::named("icons8-multiply-filled-35_gray.png", Size{35, 35}));
  close->setAccessibilityLabel("Close");
  int closed = 0;
  close->addTarget(Control::Event::TouchUpInside, [&closed](Control&) { ++closed; });
  screen->view()->addSubview(grid);
  screen->view()->addSubview(close);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  #0 Open Files\n  #1 3 Inbox\n  [Close]\n");
  ASSERT_TRUE(driver.tap("Inbox", nullptr));
  ASSERT_TRUE(driver.tap("Open Files", nullptr));
  EXPECT_EQ(tiles->selected, (std::vector<int>{1, 0}));
  ASSERT_TRUE(driver.tap("Close", nullptr));
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kestrova
