#include "platform/ui/TextScreen.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <fmt/core.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace kestrova {
namespace {

using test::ContactsScreen;

// A list of two rows: the first, of a height that sets where the second
// starts (to part of a point), and the second filled by the test.
class TwoRowScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  TwoRowScreen(float firstHeight, float secondHeight, std::function<void(TableViewCell&)> fillSecond)
      : heights_{firstHeight, secondHeight}, fillSecond_(std::move(fillSecond)) {}

  std::shared_ptr<TableView> table;

  void loadView() override {
    ViewController::loadView();
    table = std::make_shared<TableView>(Rect(0, 0, 375, 600));
    view()->addSubview(table);
  }
  void viewDidLoad() override {
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  int numberOfRows(TableView&, int) override { return 2; }
  std::optional<float> heightForRow(TableView&, IndexPath ip) override { return heights_[static_cast<size_t>(ip.row)]; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, {});
    if (ip.row == 0) {
      cell->textLabel().setText("Above");
    } else {
      fillSecond_(*cell);
    }
    return cell;
  }

 private:
  std::array<float, 2> heights_;
  std::function<void(TableViewCell&)> fillSecond_;
};

// The second row's line as drawn.
std::string secondRow(const std::shared_ptr<Window>& window) {
  const std::string drawn = TextScreen(window).render();
  const size_t at = drawn.find("#1");
  return at == std::string::npos ? drawn : drawn.substr(at, drawn.find('\n', at) - at);
}

void showPicture(TableViewCell& cell) {
  cell.imageView().setImage(Image::named("table-icon.png", Size{44, 44}));
  cell.imageView().setAccessibilityLabel("picture table-icon.png");
}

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
            "  / ~Search~\n"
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

// The open side menu covers the front screen: only its name is drawn, under a rule.
TEST_F(TextScreenTest, DrawsTheSideMenuAndNamesTheScreenBehindIt) {
  auto menu = std::make_shared<ContactsScreen>(std::vector<std::string>{"Home", "Settings"});
  menu->setTitle("Menu");
  show(SlideOutContainer::make(NavigationController::make(menu), nav));
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw().find("Menu"), std::string::npos);
  ASSERT_TRUE(driver.toggleMenu(nullptr));
  EXPECT_EQ(driver.draw(),
            "  == Menu == [Sort]\n"
            "  / ~Search~\n"
            "  #0 Home\n"
            "  #1 Settings\n"
            "  -------- (Contacts)\n");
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
            "  < *All* | New (3) >\n");
}

// A tab bar whose tabs all work reads as segments do, with nothing in the
// parentheses of a control that cannot be used now; only a disabled tab is.
TEST_F(TextScreenTest, ATabBarIsDrawnAsUsableAndOnlyADisabledTabInParentheses) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto tabs = std::make_shared<TabBar>(Rect(0, 0, 375, 49));
  TabBarItem name, phone, popups;
  name.title = "Name";
  phone.title = "Phone";
  popups.title = "Popup Ad";
  popups.enabled = false;
  tabs->setItems({name, phone, popups});
  tabs->setSelectedIndex(0);
  screen->view()->addSubview(tabs);

  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  < *Name* | Phone | (Popup Ad) >\n");
  ASSERT_EQ(driver.targets().size(), 3u);
  EXPECT_TRUE(driver.targets()[1].enabled);
  EXPECT_FALSE(driver.targets()[2].enabled);
  ASSERT_TRUE(driver.tap("Phone", nullptr));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(driver.draw(), "  ==  ==\n  < Name | *Phone* | (Popup Ad) >\n");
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


// A child screen laid over a screen's views hides what it covers when
// nothing shows through it: covered controls are neither drawn nor pressed.
TEST_F(TextScreenTest, WhatAnOpaqueChildScreenCoversIsNeitherDrawnNorPressed) {
  struct Case {
    const char* name;
    Rect cover;
    Color background;
    float alpha;
    bool covered;
  } cases[] = {
      {"opaque over both", Rect(0, 0, 375, 200), Color::black(), 1, true},
      {"see-through background", Rect(0, 0, 375, 200), Color::rgb(0, 0, 0, 0.5f), 1, false},
      {"half transparent", Rect(0, 0, 375, 200), Color::black(), 0.5f, false},
      {"over a part of each", Rect(0, 30, 375, 60), Color::black(), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<ViewController>();
    show(NavigationController::make(screen));
    auto note = std::make_shared<Label>(Rect(0, 20, 200, 20), "Caption");
    auto next = Button::make(Button::Type::Custom, Rect(300, 50, 44, 44));
    next->setAccessibilityLabel("Next");
    int pressed = 0;
    next->addTarget(Control::Event::TouchUpInside, [&pressed](Control&) { ++pressed; });
    auto child = std::make_shared<ViewController>();
    screen->addChild(child);
    auto cover = child->view();
    cover->setFrame(c.cover);
    cover->setBackgroundColor(c.background);
    cover->setAlpha(c.alpha);
    screen->view()->addSubview(note);
    screen->view()->addSubview(next);
    screen->view()->addSubview(cover);
    ScreenDriver driver(window());
    const std::string drawn = driver.draw();
    EXPECT_EQ(drawn.find("Caption") == std::string::npos, c.covered) << drawn;
    EXPECT_EQ(driver.tap("Next", nullptr), !c.covered);
    EXPECT_EQ(pressed, c.covered ? 0 : 1);
    cover->setHidden(true);  // a hidden screen covers nothing
    EXPECT_NE(driver.draw().find("[Next]"), std::string::npos);
  }
}

TEST_F(TextScreenTest, AViewThatClipsShowsNothingOfItsSubviewsBeyondItsBounds) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto box = std::make_shared<View>(Rect(0, 200, 375, 100));
  box->addSubview(std::make_shared<Label>(Rect(0, 10, 200, 20), "Inside"));
  box->addSubview(std::make_shared<Label>(Rect(0, -80, 200, 20), "Outside"));
  screen->view()->addSubview(box);
  ScreenDriver driver(window());
  EXPECT_NE(driver.draw().find("Outside"), std::string::npos);  // drawn where it lies
  box->setClipsToBounds(true);
  const std::string drawn = driver.draw();
  EXPECT_NE(drawn.find("Inside"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Outside"), std::string::npos) << drawn;
}

// Every pressable thing can carry the cursor, also the later ones of a line;
// a disabled control is drawn in parentheses and keeps its place, so the
// numbers of the others stay put when it is enabled again.
TEST_F(TextScreenTest, TheCursorReachesEveryTargetOfALineAndDisabledOnesKeepTheirPlace) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  screen->setTitle("Detail");
  auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Previous", "Next"}, Rect(0, 0, 200, 30));
  segments->setSegmentEnabled(false, 0);
  auto call = Button::make(Button::Type::System, Rect(0, 40, 80, 30));
  call->setTitle("Call");
  auto message = Button::make(Button::Type::System, Rect(100, 40, 80, 30));
  message->setTitle("Message");
  message->setEnabled(false);
  int messages = 0;
  message->addTarget(Control::Event::TouchUpInside, [&messages](Control&) { ++messages; });
  for (const auto& v : std::vector<std::shared_ptr<View>>{segments, call, message}) screen->view()->addSubview(v);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  == Detail ==\n  < (Previous) | Next >\n  [Call] (Message)\n");
  ASSERT_EQ(driver.targets().size(), 4u);
  EXPECT_EQ(driver.draw(1), "  == Detail ==\n  < (Previous) |>Next >\n  [Call] (Message)\n");
  EXPECT_EQ(driver.draw(2), "  == Detail ==\n  < (Previous) | Next >\n> [Call] (Message)\n");
  EXPECT_EQ(driver.draw(3), "  == Detail ==\n  < (Previous) | Next >\n  [Call]>(Message)\n");
  Error error;
  EXPECT_FALSE(driver.activate(3, &error));
  EXPECT_EQ(error.message, "\"Message\" is not available now");
  EXPECT_FALSE(driver.tap("Message", &error));
  EXPECT_EQ(messages, 0);
  message->setEnabled(true);
  EXPECT_EQ(driver.draw(3), "  == Detail ==\n  < (Previous) | Next >\n  [Call]>[Message]\n");
  ASSERT_TRUE(driver.activate(3, nullptr));
  EXPECT_EQ(messages, 1);
}

// A settings row: the name, its switch and an information button side by
// side share a line; the switch is pressed by the name beside it. A slider
// moves by a hundredth of its range from the keyboard, or to a value.
TEST_F(TextScreenTest, ASwitchSharesTheLineOfItsNameAndASliderMoves) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto name = std::make_shared<Label>(Rect(10, 40, 200, 30), "Smart Replace");
  auto toggle = std::make_shared<Switch>(Rect(260, 40, 51, 31));
  auto info = Button::make(Button::Type::Custom, Rect(330, 40, 30, 30));
  info->setAccessibilityLabel("About Smart Replace");
  auto slider = std::make_shared<Slider>(Rect(20, 100, 300, 30));
  slider->setRange(0, 100);
  slider->setValue(20);
  slider->setAccessibilityLabel("Recent Count");
  std::vector<float> slid;
  slider->addTarget(Control::Event::ValueChanged,
                    [&slid](Control& moved) { slid.push_back(static_cast<Slider&>(moved).value()); });
  for (const auto& v : std::vector<std::shared_ptr<View>>{info, toggle, name, slider}) screen->view()->addSubview(v);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(0), "  ==  ==\n> Smart Replace [ ] [About Smart Replace]\n  <20>\n");
  ASSERT_TRUE(driver.tap("Smart Replace", nullptr));
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(driver.draw(1), "  ==  ==\n  Smart Replace [x]>[About Smart Replace]\n  <20>\n");
  ASSERT_TRUE(driver.adjust(2, 1, nullptr));
  ASSERT_TRUE(driver.adjust(2, -3, nullptr));
  ASSERT_TRUE(driver.slide("Recent Count", 35.9f, nullptr));
  EXPECT_EQ(slid, (std::vector<float>{21, 18, 35.9f}));
  Error error;
  EXPECT_FALSE(driver.adjust(0, 1, &error));
  EXPECT_EQ(error.message, "Left and right move a slider");
}

// A label that follows a slider's thumb with its value says what "<20>"
// says: it is drawn once. Another number, or a label away from the track,
// is drawn.
TEST_F(TextScreenTest, ASlidersValueIsDrawnOnce) {
  struct Case {
    const char* name;
    Rect label;
    std::string text;
    bool drawn;
  } cases[] = {
      {"over the thumb", Rect(40, 84, 40, 16), "20", false},
      {"over the thumb at the track's start", Rect(0, 84, 40, 16), "20", false},
      {"another number", Rect(40, 84, 40, 16), "21", true},
      {"a caption above the row", Rect(40, 20, 40, 16), "20", true},
      {"beside the track", Rect(330, 84, 40, 16), "20", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<ViewController>();
    show(NavigationController::make(screen));
    auto value = std::make_shared<Label>(c.label, c.text);
    auto slider = std::make_shared<Slider>(Rect(20, 100, 300, 30));
    slider->setRange(0, 100);
    slider->setValue(20);
    screen->view()->addSubview(value);
    screen->view()->addSubview(slider);
    const std::string drawn = ScreenDriver(window()).draw();
    EXPECT_NE(drawn.find("<20>"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("  " + c.text + "\n") != std::string::npos, c.drawn) << drawn;
  }
}

// A bar button tinted with the clear colour cannot be seen: it is not drawn
// and takes no taps; with its tint back (or any other) it is there again.
TEST_F(TextScreenTest, ABarButtonTintedClearIsLeftOut) {
  show(nav);
  auto sort = contacts->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(sort);
  ScreenDriver driver(window());
  sort->setTintColor(Color::clear());
  EXPECT_EQ(driver.draw().find("Sort"), std::string::npos) << driver.draw();
  Error error;
  EXPECT_FALSE(driver.tap("Sort", &error));
  EXPECT_EQ(error.message, "No \"Sort\" on the screen");
  sort->setTintColor(Color::dynamic(Color::clear(), Color::white()));  // seen in the dark style
  EXPECT_NE(driver.draw().find("[Sort]"), std::string::npos) << driver.draw();
  sort->setTintColor(std::nullopt);
  EXPECT_NE(driver.draw().find("[Sort]"), std::string::npos) << driver.draw();
}

// The section's header view shows its name: the title is not drawn again.
TEST_F(TextScreenTest, ASectionHeaderShowsItsNameOnce) {
  class Sections : public TableViewDataSource, public TableViewDelegate {
   public:
    int numberOfSections(TableView&) override { return 2; }
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
      auto cell = t.dequeueReusableCell("row");
      if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
      cell->textLabel().setText(ip.section ? "Sushi" : "Pizza");
      return cell;
    }
    std::string titleForHeader(TableView&, int section) override { return section ? "Bakeries" : "Restaurants"; }
    std::shared_ptr<View> viewForHeader(TableView& t, int section) override {
      if (section == 1) return nullptr;
      auto header = std::make_shared<View>(Rect(0, 0, t.frame().width(), 30));
      header->addSubview(std::make_shared<Label>(Rect(10, 0, 200, 30), "Restaurants"));
      return header;
    }
    std::optional<float> heightForHeader(TableView&, int) override { return 30.0f; }
  };
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto sections = std::make_shared<Sections>();
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
  table->setDataSource(sections);
  table->setDelegate(sections);
  screen->view()->addSubview(table);
  EXPECT_EQ(TextScreen(window()).render(), "  ==  ==\n  -- Restaurants --\n  #0 Pizza\n  -- Bakeries --\n  #1 Sushi\n");
}

// With the side menu revealed the front screen is pushed partly off the
// window; it is named below the menu, and nothing of it is drawn.
TEST_F(TextScreenTest, TheFrontScreenIsOnlyNamedWhileTheMenuIsOpen) {
  auto menu = std::make_shared<ContactsScreen>(std::vector<std::string>{"Home"});
  menu->setTitle("Menu");
  auto front = std::make_shared<ViewController>();
  front->setTitle("Home");
  show(SlideOutContainer::make(NavigationController::make(menu), NavigationController::make(front)));
  front->view()->addSubview(std::make_shared<Label>(Rect(300, 100, 70, 20), "Recents"));
  ASSERT_TRUE(std::dynamic_pointer_cast<SlideOutContainer>(window()->rootViewController()) != nullptr);
  std::static_pointer_cast<SlideOutContainer>(window()->rootViewController())->toggle(false);
  drain();
  const std::string drawn = TextScreen(window()).render();
  EXPECT_NE(drawn.find("  #0 Home\n  -------- (Home)\n"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Recents"), std::string::npos) << drawn;
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// Texts from servers (an advert's line, a feed title, a web page) may hold
// terminal control sequences: they are drawn as visible escapes, in the
// drawing, in the terminal's message row and in a script's output.
TEST_F(TextScreenTest, ControlCharactersInDrawnTextsAreEscaped) {
  const std::string hostile = "Sale\x1b]0;TITLE\x07 \x1b[2J\x1b[31mred\xC2\x9B" "1m\x7f";
  const std::string shown = "Sale\\x1B]0;TITLE\\x07 \\x1B[2J\\x1B[31mred\\u009B1m\\x7F";
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  screen->setTitle(hostile);
  screen->view()->addSubview(std::make_shared<Label>(Rect(0, 0, 300, 20), hostile));
  auto button = Button::make(Button::Type::System, Rect(0, 30, 300, 30));
  button->setTitle(hostile);
  screen->view()->addSubview(button);
  auto web = std::make_shared<WebView>(Rect(0, 70, 375, 300));
  screen->view()->addSubview(web);
  web->loadHTMLString("<p>" + hostile + "</p>", "https://own.example/");
  drain();

  const auto hasControls = [](const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return true;
      if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
  };
  ScreenDriver driver(window());
  const std::string drawn = driver.draw(0);
  EXPECT_FALSE(hasControls(drawn)) << drawn;
  EXPECT_EQ(drawn, "  == " + shown + " ==\n  " + shown + "\n> [" + shown + "]\n  " + shown + "\n");
  ASSERT_TRUE(driver.tap(hostile, nullptr));  // still pressed by its own name

  // The terminal's message names the control.
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  button->setEnabled(false);
  terminal.handle({TerminalDriver::Key::Enter, ""});
  EXPECT_NE(terminal.frame().find("! \"" + shown + "\" is not available now"), std::string::npos) << terminal.frame();
  EXPECT_FALSE(hasControls(terminal.frame())) << terminal.frame();
  Error error;
  ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
  std::istringstream script("tap \"\x1b[2J\"\n");
  EXPECT_FALSE(runner.run(script, &error));
  EXPECT_FALSE(hasControls(out.str())) << out.str();
}

// A text that reverses what follows it (a file name made to read as another,
// "invoice_\u202Efdp.exe") is drawn with its bidirectional controls escaped,
// in a page as in a label.
TEST_F(TextScreenTest, BidirectionalControlsInDrawnTextsAreEscaped) {
  const std::string hostile = "invoice_\xE2\x80\xAE" "fdp.exe \xE2\x81\xA7x\xE2\x81\xA9 \xE2\x80\x8F";
  const std::string shown = "invoice_\\u202Efdp.exe \\u2067x\\u2069 \\u200F";
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  screen->view()->addSubview(std::make_shared<Label>(Rect(0, 0, 300, 20), hostile));
  auto web = std::make_shared<WebView>(Rect(0, 30, 375, 300));
  screen->view()->addSubview(web);
  web->loadHTMLString("<p>" + hostile + "</p>", "https://own.example/");
  drain();

  EXPECT_EQ(TextScreen(window()).render(), "  ==  ==\n  " + shown + "\n  " + shown + "\n");
}

// A row centres its picture on its title: the picture, at the title's left,
// reads first whether the row is as tall as the picture or taller, whether
// the row starts on a whole point or part of one, and whether the picture
// was there when the row was made or came after it was drawn (the row then
// laid out again, as a screen does when a picture arrives).
TEST_F(TextScreenTest, APictureBesideATitleReadsFirstWhateverTheRowsHeightAndWhenThePictureCame) {
  for (const float above : {40.0f, 40.5f, 40.25f, 40.75f}) {
    for (const float height : {44.0f, 45.0f, 46.0f, 60.0f, 150.0f}) {
      for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(fmt::format("row at {}, {} points tall, picture {}", above, height, atOnce ? "at once" : "later"));
        auto screen = std::make_shared<TwoRowScreen>(above, height, [atOnce](TableViewCell& cell) {
          cell.textLabel().setText("Oak dining table");
          cell.imageView();  // the picture's place, empty until it comes
          if (atOnce) showPicture(cell);
        });
        show(screen);
        if (!atOnce) {
          EXPECT_EQ(secondRow(window()), "#1 Oak dining table");
          auto cell = screen->table->cellForRow({0, 1});
          ASSERT_TRUE(cell);
          showPicture(*cell);
          cell->setNeedsLayout();
        }
        EXPECT_EQ(secondRow(window()), "#1 (picture table-icon.png) | Oak dining table");
      }
    }
  }
}

// Two texts side by side, the left one half a point lower, read left to
// right wherever the row lies in the window, to part of a point.
TEST_F(TextScreenTest, TextsSideBySideInARowReadTheSameWhereverTheRowStarts) {
  for (const float above : {40.0f, 40.25f, 40.5f, 40.75f}) {
    SCOPED_TRACE(fmt::format("row at {}", above));
    auto screen = std::make_shared<TwoRowScreen>(above, 44.0f, [](TableViewCell& cell) {
      cell.contentView()->addSubview(std::make_shared<Label>(Rect(15, 0.5f, 100, 20), "Price:"));
      cell.contentView()->addSubview(std::make_shared<Label>(Rect(120, 0, 100, 20), "900"));
    });
    show(screen);
    EXPECT_EQ(secondRow(window()), "#1 Price: | 900");
  }
}

}  // namespace
}  // namespace kestrova
