#include "platform/ui/TextScreen.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/WebView.h"
#include "tests/ui/UiTest.h"

#include <functional>
#include <set>
#include <sstream>

namespace kestrova {
namespace {

// What a person can press on the screen, and by which names.
class TextScreenTargetsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(screen));
  }
  bool tap(const std::string& title) {
    Error error;
    return ScreenDriver(window()).tap(title, &error);
  }

  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
};

// Rows whose cells show the given texts; an empty text shows nothing.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  int numberOfRows(TableView&, int) override { return static_cast<int>(texts_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
    cell->textLabel().setText(texts_[static_cast<size_t>(ip.row)]);
    return cell;
  }
  void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip.row); }
  bool rowResponds(TableView&, IndexPath ip) override { return !inert.count(ip.row); }
  bool rowOpensSomething(TableView&, IndexPath ip) override { return !quiet.count(ip.row); }
  std::vector<int> selected;
  std::set<int> inert;  // rows that do nothing at all when pressed
  std::set<int> quiet;  // rows whose press opens nothing a person sees

 private:
  std::vector<std::string> texts_;
};

// The rows between groups show nothing: they are neither drawn nor pressed,
// and the other rows keep the numbers a script counts them by.
TEST_F(TextScreenTargetsTest, ARowThatShowsNothingIsNeitherDrawnNorATarget) {
  auto rows = std::make_shared<Rows>(std::vector<std::string>{"Pizza", "", "Sushi", ""});
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  #0 Pizza\n  #2 Sushi\n");
  ASSERT_EQ(driver.targets().size(), 2u);
  Error error;
  ASSERT_TRUE(driver.activate(1, &error)) << error.message;
  ASSERT_TRUE(driver.row(1, &error)) << error.message;
  EXPECT_EQ(rows->selected, (std::vector<int>{2, 1}));
}

// A row that does nothing a person notices when pressed is read without its
// number and is no target; the rows around it keep theirs. A table that
// takes no selection has no row to press.
TEST_F(TextScreenTargetsTest, ARowThatDoesNothingWhenPressedIsReadButNotATarget) {
  auto rows = std::make_shared<Rows>(std::vector<std::string>{"Phone", "Company | Acme", "Map"});
  rows->inert = {1};
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  #0 Phone\n  Company | Acme\n  #2 Map\n");
  ASSERT_EQ(driver.targets().size(), 2u);
  EXPECT_EQ(driver.targets()[1].label, "Map");
  EXPECT_FALSE(tap("Company | Acme"));
  EXPECT_FALSE(tap("Acme"));

  table->setAllowsSelection(false);
  EXPECT_EQ(driver.draw(), "  ==  ==\n  Phone\n  Company | Acme\n  Map\n");
  EXPECT_TRUE(driver.targets().empty());
}

// A row whose press opens nothing a person sees (it only keeps a note of it)
// is drawn with its number and pressed like any other: by the cursor, by its
// text or a part of it, and by its number. After the press it says, once,
// that nothing opens, named by its heading; the next action forgets it. A
// gap between groups stays undrawn and says nothing when its number is pressed.
TEST_F(TextScreenTargetsTest, ARowThatOpensNothingIsPressedAndSaysSo) {
  auto rows = std::make_shared<Rows>(std::vector<std::string>{"Phone", "Company | Acme", "", "Map"});
  rows->quiet = {1, 2};
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  #0 Phone\n  #1 Company | Acme\n  #3 Map\n");
  ASSERT_EQ(driver.targets().size(), 3u);
  const struct {
    const char* way;
    std::function<bool(Error*)> press;
  } ways[] = {
      {"the cursor", [&driver](Error* error) { return driver.activate(1, error); }},
      {"its text", [&driver](Error* error) { return driver.tap("Company | Acme", error); }},
      {"its heading", [&driver](Error* error) { return driver.tap("Company", error); }},
      {"its other part", [&driver](Error* error) { return driver.tap("Acme", error); }},
      {"its number", [&driver](Error* error) { return driver.row(1, error); }},
  };
  for (const auto& way : ways) {
    rows->selected.clear();
    driver.draw();
    Error error;
    ASSERT_TRUE(way.press(&error)) << way.way << ": " << error.message;
    EXPECT_EQ(rows->selected, std::vector<int>{1}) << way.way;
    EXPECT_EQ(driver.takeNotice(), "Nothing opens for \"Company\"") << way.way;
    EXPECT_EQ(driver.takeNotice(), "") << way.way;
  }
  Error error;
  ASSERT_TRUE(driver.tap("Company", &error));
  ASSERT_TRUE(driver.tap("Phone", &error));
  EXPECT_EQ(driver.takeNotice(), "");
  ASSERT_TRUE(driver.row(2, &error));
  EXPECT_EQ(driver.takeNotice(), "");
  EXPECT_EQ(rows->selected, (std::vector<int>{1, 1, 0, 2}));
}

// The terminal says it on its last row until the next key; a script prints
// it after the screen the step left.
TEST_F(TextScreenTargetsTest, TheTerminalAndAScriptSayThatNothingOpens) {
  auto rows = std::make_shared<Rows>(std::vector<std::string>{"Phone", "Company | Acme"});
  rows->quiet = {1};
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
  table->setDataSource(rows);
  table->setDelegate(rows);
  screen->view()->addSubview(table);
  std::ostringstream shown;
  TerminalDriver terminal(window(), shown);
  const auto lastRow = [&terminal] {
    const std::string frame = terminal.frame();
    return frame.substr(frame.rfind('\n') + 1);
  };
  terminal.handle({TerminalDriver::Key::Down, ""});
  terminal.handle({TerminalDriver::Key::Enter, ""});
  EXPECT_EQ(rows->selected, std::vector<int>{1});
  EXPECT_EQ(lastRow(), "! Nothing opens for \"Company\"");
  terminal.handle({TerminalDriver::Key::Up, ""});
  EXPECT_EQ(lastRow().find('!'), std::string::npos) << lastRow();

  std::ostringstream printed;
  ScriptRunner script(window(), printed);
  Error error;
  ASSERT_TRUE(script.runLine("tap \"Company\"", &error)) << error.message;
  EXPECT_EQ(printed.str(), "$ tap \"Company\"\n  ==  ==\n  #0 Phone\n  #1* Company | Acme\n! Nothing opens for \"Company\"\n");
  printed.str("");
  ASSERT_TRUE(script.runLine("tap \"Phone\"", &error)) << error.message;
  EXPECT_EQ(printed.str().find("\n!"), std::string::npos) << printed.str();
}

// Rows as tall as the list shows three of: "more above" and "more below"
// count only rows that would be drawn, so rows that show nothing past the
// ones in sight are no more to see.
TEST_F(TextScreenTargetsTest, TheMarksCountOnlyRowsThatShowSomething) {
  const auto draw = [this](const std::vector<std::string>& texts, float offset) {
    auto rows = std::make_shared<Rows>(texts);
    auto table = std::make_shared<TableView>(Rect(0, 0, 375, 132));
    table->setDataSource(rows);
    table->setDelegate(rows);
    screen->view()->addSubview(table);
    table->setContentOffset(Point{0, offset});
    const std::string drawn = ScreenDriver(window()).draw();
    table->removeFromSuperview();
    return drawn;
  };
  const struct {
    std::vector<std::string> texts;
    float offset;
    const char* drawn;
  } cases[] = {
      {{"Pizza", "Sushi", "Tacos", "", ""}, 0, "  ==  ==\n  #0 Pizza\n  #1 Sushi\n  #2 Tacos\n"},
      {{"Pizza", "Sushi", "Tacos", "", "Wraps"}, 0, "  ==  ==\n  #0 Pizza\n  #1 Sushi\n  #2 Tacos\n    ... more below\n"},
      // Scrolled by less than a row: Pizza is still in sight.
      {{"Pizza", "Sushi", "Tacos", "", ""}, 20, "  ==  ==\n  #0 Pizza\n  #1 Sushi\n  #2 Tacos\n"},
      {{"", "", "Pizza", "Sushi", "Tacos"}, 88, "  ==  ==\n  #2 Pizza\n  #3 Sushi\n  #4 Tacos\n"},
      {{"", "Bagels", "Pizza", "Sushi", "Tacos"}, 88,
       "  ==  ==\n    ... more above\n  #2 Pizza\n  #3 Sushi\n  #4 Tacos\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(draw(c.texts, c.offset), c.drawn) << c.drawn;
}

// A control of a kind of its own, as an advert strip is: what it shows, with
// a tap recogniser of its own that handles a person's tap.
class Strip : public Control {
 public:
  explicit Strip(Rect frame) : Control(frame) {}
  void setUp(const std::vector<std::string>& lines) {
    float y = 0;
    for (const auto& line : lines) {
      addSubview(std::make_shared<Label>(Rect(0, y, frame().width(), 20), line));
      y += 20;
    }
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { ++taps; }));
  }
  int taps = 0;
};

TEST_F(TextScreenTargetsTest, AControlOfItsOwnKindIsOneButtonNamedByWhatItShows) {
  auto advert = std::make_shared<Strip>(Rect(0, 0, 375, 50));
  advert->setUp({"Call us today", "Best in town"});
  auto picture = std::make_shared<Strip>(Rect(0, 60, 375, 50));
  picture->setUp({});
  picture->setAccessibilityLabel("Advert");
  auto blank = std::make_shared<Strip>(Rect(0, 120, 375, 50));
  blank->setUp({});
  for (const auto& strip : {advert, picture, blank}) screen->view()->addSubview(strip);
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  [Call us today | Best in town]\n  [Advert]\n");
  ASSERT_EQ(driver.targets().size(), 2u);
  for (const char* name : {"Call us today | Best in town", "Call us today", "Best in town"}) {
    EXPECT_TRUE(tap(name)) << name;
  }
  EXPECT_EQ(advert->taps, 3);
  EXPECT_TRUE(tap("Advert"));
  EXPECT_EQ(picture->taps, 1);
  advert->setEnabled(false);
  EXPECT_NE(driver.draw().find("  (Call us today | Best in town)\n"), std::string::npos);
  EXPECT_FALSE(tap("Call us today"));
  EXPECT_EQ(advert->taps, 3);
}

// A page, label or picture that a single tap acts on (the home screen's
// notification strip) is one button named by what it shows; a view whose tap
// needs more taps, or is switched off, stays text, and inside a control of
// its own kind the control is the button.
TEST_F(TextScreenTargetsTest, AViewThatTakesASingleTapIsOneButtonNamedByWhatItShows) {
  int taps = 0;
  const auto tapped = [&taps] { return std::make_shared<TapGestureRecognizer>([&taps](GestureRecognizer&) { ++taps; }); };
  auto page = std::make_shared<WebView>(Rect(0, 0, 375, 50));
  page->loadHTMLString("<html><body><p>Summer sale<br>Half price</p></body></html>", "");
  page->addGestureRecognizer(tapped());
  auto caption = std::make_shared<Label>(Rect(0, 60, 375, 20), "Tap three times");
  auto tripleTap = tapped();
  tripleTap->setNumberOfTapsRequired(3);
  caption->addGestureRecognizer(tripleTap);
  auto off = std::make_shared<Label>(Rect(0, 90, 375, 20), "Switched off");
  auto offTap = tapped();
  offTap->setEnabled(false);
  off->addGestureRecognizer(offTap);
  auto advert = std::make_shared<Strip>(Rect(0, 120, 375, 40));
  advert->setUp({});
  auto advertPage = std::make_shared<WebView>(Rect(0, 0, 375, 40));
  advertPage->loadHTMLString("<p>Call us today</p>", "");
  advertPage->addGestureRecognizer(tapped());
  advert->addSubview(advertPage);
  for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{page, caption, off, advert}) {
    screen->view()->addSubview(view);
  }
  drain();
  ScreenDriver driver(window());
  EXPECT_EQ(driver.draw(), "  ==  ==\n  [Summer sale | Half price]\n  Tap three times\n  Switched off\n  [Call us today]\n");
  ASSERT_EQ(driver.targets().size(), 2u);
  for (const char* name : {"Summer sale | Half price", "Summer sale", "Half price"}) EXPECT_TRUE(tap(name)) << name;
  EXPECT_EQ(taps, 3);
  EXPECT_FALSE(tap("Tap three times"));
  EXPECT_TRUE(tap("Call us today"));
  EXPECT_EQ(taps, 4);  // the advert's page took the tap in its middle
}

// Tiles whose cells show a badge and a title and are named by the title.
class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  int numberOfItems(CollectionView&, int) override { return 2; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath ip) override {
    auto cell = view.dequeueReusableCell("tile");
    if (cell->contentView()->subviews().empty()) {
      cell->contentView()->addSubview(std::make_shared<Label>(Rect(0, 0, 20, 20)));
      cell->contentView()->addSubview(std::make_shared<Label>(Rect(20, 0, 80, 20)));
    }
    const bool badged = ip.item() == 1;
    cell->setAccessibilityLabel(badged ? "Classifieds" : "Favorites");
    std::static_pointer_cast<Label>(cell->contentView()->subviews()[0])->setText(badged ? "8" : "");
    std::static_pointer_cast<Label>(cell->contentView()->subviews()[1])->setText(cell->accessibilityLabel());
    return cell;
  }
  void didSelectItem(CollectionView&, IndexPath ip) override { selected.push_back(ip.item()); }
  std::vector<int> selected;
};

// A tile is pressed by its name, by its text as drawn and by a part of it.
TEST_F(TextScreenTargetsTest, ATileIsNamedByItsTextAsDrawnAsWellAsByItsName) {
  auto tiles = std::make_shared<Tiles>();
  auto grid = std::make_shared<CollectionView>(Rect(0, 0, 375, 200));
  grid->setFlowLayout({Size{100, 100}, 10, 5, EdgeInsets{10, 5, 10, 5}});
  grid->registerCell("tile", [] { return std::make_shared<CollectionViewCell>("tile"); });
  grid->setDataSource(tiles);
  grid->setDelegate(tiles);
  screen->view()->addSubview(grid);
  EXPECT_NE(ScreenDriver(window()).draw().find("#1 8 Classifieds\n"), std::string::npos);
  for (const char* name : {"8 Classifieds", "Classifieds", "8", "Favorites"}) EXPECT_TRUE(tap(name)) << name;
  EXPECT_EQ(tiles->selected, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_FALSE(tap("8 Favorites"));
}

}  // namespace
}  // namespace kestrova
