#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <sstream>
#include <string>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

// A screen presented over the whole window with its own Cancel, as a composer is.
class Composer : public ViewController {
 public:
  Composer() { setTitle("New Message"); }
  void loadView() override {
    ViewController::loadView();
    auto cancel = Button::make(Button::Type::System, Rect(0, 0, 80, 44));
    cancel->setTitle("Cancel");
    cancel->addTarget(Control::Event::TouchUpInside, [this](Control&) { dismiss(true); });
    auto send = Button::make(Button::Type::System, Rect(295, 0, 80, 44));
    send->setTitle("Send");
    view()->addSubview(cancel);
    view()->addSubview(send);
  }
};

// A listing: [Call] asks in an alert, [Share] brings up the share panel,
// [Write] a composer.
class ListingScreen : public test::DetailScreen {
 public:
  ListingScreen() : DetailScreen("Smith") {}
  std::vector<std::string> shared;

  void loadView() override {
    DetailScreen::loadView();
    auto share = Button::make(Button::Type::System, Rect(10, 80, 100, 30));
    share->setTitle("Share");
    share->addTarget(Control::Event::TouchUpInside, [this](Control&) {
      auto panel = ActivityViewController::make({std::string("Smith 555-0100")});
      panel->setCompletion([this](const std::string& activity, bool) { shared.push_back(activity); });
      present(panel, true);
    });
    auto write = Button::make(Button::Type::System, Rect(10, 120, 100, 30));
    write->setTitle("Write");
    write->addTarget(Control::Event::TouchUpInside, [this](Control&) { present(std::make_shared<Composer>(), true); });
    view()->addSubview(share);
    view()->addSubview(write);
  }
};

class PresentedScreensTest : public test::UiTest {
 protected:
  std::shared_ptr<test::ContactsScreen> contacts =
      std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Smith"});
  std::shared_ptr<ListingScreen> listing = std::make_shared<ListingScreen>();
  std::ostringstream out;

  void SetUp() override {
    UiTest::SetUp();
    auto stack = NavigationController::make(contacts);
    show(stack);
    stack->push(listing, false);
    drain();
  }
  std::string underCursor(TerminalDriver& driver) { return test::TerminalCursor::label(driver); }
  // Moves the cursor down to the target labelled `label`.
  void moveTo(TerminalDriver& driver, const std::string& label) {
    for (int i = 0; i < 20 && underCursor(driver) != label; ++i) driver.handle({Key::Down, ""});
    ASSERT_EQ(underCursor(driver), label);
  }
};

// While the share panel is up only its buttons take keys and taps; it opens
// with the cursor on its first button, Escape cancels it (not the screen
// under it), and the cursor is back on [Share].
TEST_F(PresentedScreensTest, OnlyTheSharePanelTakesKeysAndEscapeCancelsIt) {
  TerminalDriver driver(window(), out);
  moveTo(driver, "Share");
  driver.handle({Key::Enter, ""});
  ASSERT_NE(driver.frame().find("Share:"), std::string::npos) << driver.frame();
  EXPECT_EQ(underCursor(driver), "Copy") << driver.frame();
  ScreenDriver screen(window());
  screen.draw();
  std::vector<std::string> labels;
  for (const auto& target : screen.targets()) labels.push_back(target.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Copy", "Message", "Mail", "Cancel"}));
  Error error;
  EXPECT_FALSE(screen.tap("Call", &error));
  EXPECT_EQ(error.message, "\"Call\" is behind \"Share\", which takes the taps until it closes");
  EXPECT_FALSE(screen.toggleMenu(&error));

  driver.handle({Key::Escape, ""});
  EXPECT_EQ(listing->shared, std::vector<std::string>{""});  // cancelled
  EXPECT_EQ(window()->topViewController(), window()->rootViewController());
  EXPECT_EQ(contacts->navigationController()->topViewController(), listing);
  EXPECT_EQ(underCursor(driver), "Share") << driver.frame();
}

// Escape leaves a composer by its Cancel; the screen under it stays.
TEST_F(PresentedScreensTest, EscapeCancelsAComposerBeforeGoingBack) {
  TerminalDriver driver(window(), out);
  moveTo(driver, "Write");
  driver.handle({Key::Enter, ""});
  ASSERT_NE(driver.frame().find("[Send]"), std::string::npos) << driver.frame();
  driver.handle({Key::Escape, ""});
  EXPECT_EQ(driver.frame().find("! "), std::string::npos) << driver.frame();
  EXPECT_EQ(window()->topViewController(), window()->rootViewController());
  EXPECT_EQ(contacts->navigationController()->topViewController(), listing);
  EXPECT_EQ(underCursor(driver), "Write") << driver.frame();
  driver.handle({Key::Escape, ""});  // and then back
  EXPECT_EQ(contacts->navigationController()->topViewController(), contacts);
}

// A screen pushed with [Cancel] in place of its back button (a new-contact
// screen): Escape and `back` press its Cancel.
TEST_F(PresentedScreensTest, EscapePressesTheCancelOfAScreenWithoutABackButton) {
  auto form = std::make_shared<ViewController>();
  form->setTitle("New Contact");
  int cancelled = 0;
  form->navigationItem().setHidesBackButton(true);
  form->navigationItem().setLeftBarButtonItem(BarButtonItem::titled("Cancel", [&](BarButtonItem&) {
    ++cancelled;
    form->navigationController()->pop(false);
  }));
  form->navigationItem().setRightBarButtonItem(BarButtonItem::titled("Done"));
  const auto push = [&] {
    contacts->navigationController()->push(form, false);
    drain();
    ASSERT_EQ(contacts->navigationController()->topViewController(), form);
  };
  push();
  TerminalDriver driver(window(), out);
  driver.handle({Key::Escape, ""});
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(driver.frame().find("! "), std::string::npos) << driver.frame();
  EXPECT_EQ(contacts->navigationController()->topViewController(), listing);

  push();
  ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
  Error error;
  std::istringstream script("back\n");
  EXPECT_TRUE(runner.run(script, &error)) << error.message;
  EXPECT_EQ(cancelled, 2);
}

// A screen that shows a panel over its content closes it on Escape (its
// accessibilityPerformEscape) rather than being left.
TEST_F(PresentedScreensTest, EscapeClosesWhatAScreenShowsOverItsContentFirst) {
  class PanelScreen : public ViewController {
   public:
    bool panelOpen = true;
    bool accessibilityPerformEscape() override {
      if (!panelOpen) return false;
      panelOpen = false;
      return true;
    }
  };
  auto screen = std::make_shared<PanelScreen>();
  contacts->navigationController()->push(screen, false);
  drain();
  TerminalDriver driver(window(), out);
  driver.handle({Key::Escape, ""});
  EXPECT_FALSE(screen->panelOpen);
  EXPECT_EQ(contacts->navigationController()->topViewController(), screen);
  driver.handle({Key::Escape, ""});
  EXPECT_EQ(contacts->navigationController()->topViewController(), listing);
}

// After an alert or sheet closes the cursor is on the control that opened
// it, and a control that was pressed and is still there keeps the cursor.
TEST_F(PresentedScreensTest, TheCursorReturnsToTheControlThatOpenedAnAlertOrSheet) {
  TerminalDriver driver(window(), out);
  moveTo(driver, "Call");
  driver.handle({Key::Enter, ""});
  ASSERT_EQ(underCursor(driver), "Cancel") << driver.frame();
  driver.handle({Key::Escape, ""});
  EXPECT_EQ(underCursor(driver), "Call") << driver.frame();
  driver.handle({Key::Enter, ""});
  driver.handle({Key::Character, "2"});
  EXPECT_EQ(listing->callsConfirmed, 1);
  EXPECT_EQ(underCursor(driver), "Call") << driver.frame();

  // Back on the list: [Sort] and its sheet, the list sorted, the cursor on [Sort].
  driver.handle({Key::Escape, ""});
  ASSERT_EQ(contacts->navigationController()->topViewController(), contacts);
  moveTo(driver, "Sort");
  driver.handle({Key::Enter, ""});
  driver.handle({Key::Character, "2"});
  EXPECT_EQ(contacts->sheetPresses, std::vector<int>{1});  // "Last name"
  EXPECT_EQ(underCursor(driver), "Sort") << driver.frame();
}

// An alert taller than the window: End shows its last button with the
// cursor on it, and from Home, Page Down walks down it to its foot, every
// line of its message shown on the way and the cursor on its buttons there.
TEST_F(PresentedScreensTest, TheKeysWalkAnAlertTallerThanTheWindow) {
  auto tip = AlertController::make("Tip: Smart Replace",
                                   "Smart Replace takes common misspellings, mis-types and alternate spellings of "
                                   "names into account when you search. Turn it off in Settings.");
  tip->addButton("View More Tips");
  tip->addButton("Don't Show Future Tips");
  tip->addButton("OK", AlertController::ButtonStyle::Cancel);
  listing->present(tip, true);
  drain();
  TerminalDriver driver(window(), out);
  driver.setWindowSize({37, 9});

  driver.handle({Key::End, ""});
  EXPECT_EQ(underCursor(driver), "OK") << driver.frame();
  driver.handle({Key::Home, ""});
  std::string shown = driver.frame();
  int presses = 0;
  for (std::string before; presses < 10 && driver.frame() != before; ++presses) {
    before = driver.frame();
    driver.handle({Key::PageDown, ""});
    shown += driver.frame();
  }
  EXPECT_LT(presses, 10) << "Page Down never reached the alert's foot";
  EXPECT_NE(driver.frame().find("| 3) OK"), std::string::npos) << driver.frame();
  EXPECT_NE(underCursor(driver), "") << driver.frame();
  for (const char* words : {"Tip: Smart Replace", "misspellings", "into account when", "Settings."}) {
    EXPECT_NE(shown.find(words), std::string::npos) << words << " never shown:\n" << shown;
  }
}

// A list opens on its current (selected) row.
TEST_F(PresentedScreensTest, AListOpensOnItsCurrentRow) {
  TerminalDriver driver(window(), out);
  auto picker = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Baker", "Smith"});
  contacts->navigationController()->push(picker, false);
  drain();
  picker->table->selectRow({0, 2}, false, TableView::ScrollPosition::None);
  driver.handle({Key::Backspace, ""});  // a key that does nothing: the driver sees the new screen
  EXPECT_EQ(underCursor(driver), "Smith") << driver.frame();
}

// Locations to download: [Download] turns into its progress when pressed,
// and [Remove] takes the last location off the list.
class DownloadsPage : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::string> rows{"Hillcrest", "Lakeside", "Demo Town"};
  std::shared_ptr<TableView> table;

  void loadView() override {
    ViewController::loadView();
    auto open = Button::make(Button::Type::System, Rect(10, 0, 100, 30));
    open->setTitle("Open");
    auto download = Button::make(Button::Type::System, Rect(120, 0, 100, 30));
    download->setTitle("Download");
    auto progress = std::make_shared<ProgressView>(Rect(120, 0, 100, 30), ProgressView::Style::Circular);
    progress->setHidden(true);
    download->addTarget(Control::Event::TouchUpInside, [progress](Control& pressed) {
      pressed.setHidden(true);
      progress->setHidden(false);
    });
    auto remove = Button::make(Button::Type::System, Rect(10, 40, 100, 30));
    remove->setTitle("Remove");
    remove->addTarget(Control::Event::TouchUpInside, [this](Control&) {
      rows.pop_back();
      table->reloadData();
    });
    table = std::make_shared<TableView>(Rect(0, 80, 375, 300));
    for (const auto& v : std::vector<std::shared_ptr<View>>{open, download, progress, remove, table}) view()->addSubview(v);
  }
  void viewDidLoad() override {
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  int numberOfRows(TableView&, int) override { return static_cast<int>(rows.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& view, IndexPath ip) override {
    auto cell = view.dequeueReusableCell("location");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "location");
    cell->textLabel().setText(rows[static_cast<size_t>(ip.row)]);
    return cell;
  }
};

// When the control under the cursor goes, the cursor goes to the nearest
// control still there (on its line, else the lines below, else above), never
// back to the back button, where the next Enter would leave the screen.
TEST_F(PresentedScreensTest, TheCursorGoesToTheNearestControlLeftWhenItsOwnGoes) {
  auto page = std::make_shared<DownloadsPage>();
  contacts->navigationController()->push(page, false);
  drain();
  TerminalDriver driver(window(), out);
  moveTo(driver, "Download");
  driver.handle({Key::Enter, ""});
  ASSERT_NE(driver.frame().find("(0%)"), std::string::npos) << driver.frame();
  EXPECT_EQ(underCursor(driver), "Open") << driver.frame();  // the same line

  // The last row goes: the row above it.
  moveTo(driver, "Demo Town");
  page->rows.pop_back();
  page->table->reloadData();
  driver.handle({Key::Backspace, ""});  // a key that does nothing: the driver draws again
  EXPECT_EQ(underCursor(driver), "Lakeside") << driver.frame();

  // [Remove] goes: the next line.
  driver.handle({Key::Up, ""});
  driver.handle({Key::Up, ""});
  ASSERT_EQ(underCursor(driver), "Remove") << driver.frame();
  page->view()->subviews()[3]->setHidden(true);
  driver.handle({Key::Backspace, ""});
  EXPECT_EQ(underCursor(driver), "Hillcrest") << driver.frame();
}

// A picture page whose [Actions] hides the item's toolbar above it.
class ItemPage : public ViewController {
 public:
  void loadView() override {
    ViewController::loadView();
    std::vector<std::shared_ptr<View>> toolbar;
    float x = 10;
    for (const char* title : {"Call", "Email", "Share"}) {
      auto button = Button::make(Button::Type::System, Rect(x, 0, 80, 30));
      button->setTitle(title);
      toolbar.push_back(button);
      view()->addSubview(button);
      x += 90;
    }
    auto actions = Button::make(Button::Type::System, Rect(10, 40, 100, 30));
    actions->setTitle("Actions");
    actions->addTarget(Control::Event::TouchUpInside, [toolbar](Control&) {
      for (const auto& button : toolbar) button->setHidden(!button->isHidden());
    });
    auto menu = Button::make(Button::Type::System, Rect(10, 80, 100, 30));
    menu->setTitle("Menu");
    view()->addSubview(actions);
    view()->addSubview(menu);
  }
};

// A pressed control that is still there keeps the cursor when the controls
// before it go.
TEST_F(PresentedScreensTest, APressedControlKeepsTheCursorWhenOthersGo) {
  contacts->navigationController()->push(std::make_shared<ItemPage>(), false);
  drain();
  TerminalDriver driver(window(), out);
  moveTo(driver, "Actions");
  driver.handle({Key::Enter, ""});
  ASSERT_EQ(driver.frame().find("[Share]"), std::string::npos) << driver.frame();
  EXPECT_EQ(underCursor(driver), "Actions") << driver.frame();
}

class MenuTest : public test::UiTest {
 protected:
  std::shared_ptr<test::ContactsScreen> contacts =
      std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Baker", "Smith"});
  std::shared_ptr<test::ContactsScreen> menu = std::make_shared<test::ContactsScreen>(entries());
  std::ostringstream out;

  static std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("Entry " + std::to_string(i));
    return names;
  }
  void SetUp() override {
    UiTest::SetUp();
    menu->setTitle("Menu");
    show(SlideOutContainer::make(NavigationController::make(menu), NavigationController::make(contacts)));
  }
  bool menuOpen() { return contacts->slideOutContainer()->isRevealed(); }
};

// With the menu open only its entries are targets and the screen behind is
// only named; a touch on it (a tap of what it shows, or Escape) closes the
// menu without pressing anything there.
TEST_F(MenuTest, OnlyTheMenuTakesTapsAndATouchBesideItClosesIt) {
  ScreenDriver driver(window());
  ASSERT_TRUE(driver.toggleMenu(nullptr));
  const std::string drawn = driver.draw();
  EXPECT_NE(drawn.find("  #0 Entry 0\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("  -------- (Contacts)\n"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Adams"), std::string::npos) << drawn;
  for (const auto& target : driver.targets()) EXPECT_EQ(target.label.find("Adams"), std::string::npos);

  ASSERT_TRUE(driver.tap("Adams", nullptr));
  EXPECT_FALSE(menuOpen());
  EXPECT_EQ(contacts->navigationController()->topViewController(), contacts);  // nothing was opened

  ASSERT_TRUE(driver.toggleMenu(nullptr));
  ASSERT_TRUE(driver.back(nullptr));
  EXPECT_FALSE(menuOpen());
}

// Down from the last entry in sight scrolls the menu on to the next one.
TEST_F(MenuTest, DownFromTheLastEntryInSightScrollsTheMenu) {
  TerminalDriver driver(window(), out);
  driver.handle({Key::Character, "m"});
  ASSERT_TRUE(menuOpen());
  ASSERT_EQ(driver.frame().find("#19 Entry 19"), std::string::npos) << driver.frame();
  // Sort, the search bar, the nineteen entries the window has rows for, then the last one.
  for (int i = 0; i < 20; ++i) driver.handle({Key::Down, ""});
  EXPECT_NE(driver.frame().find("> #18 Entry 18"), std::string::npos) << driver.frame();
  driver.handle({Key::Down, ""});
  EXPECT_NE(driver.frame().find("> #19 Entry 19"), std::string::npos) << driver.frame();
  driver.handle({Key::Escape, ""});
  EXPECT_FALSE(menuOpen());
}

}  // namespace
}  // namespace kestrova
