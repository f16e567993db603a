#include "platform/ui/ScriptRunner.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <sstream>

namespace kestrova {
namespace {

using test::ContactsScreen;

class ScriptRunnerTest : public test::UiTest {
 protected:
  std::shared_ptr<ContactsScreen> contacts =
      std::make_shared<ContactsScreen>(std::vector<std::string>{"Adams", "Smith", "Smyth"});
  std::shared_ptr<ContactsScreen> menu = std::make_shared<ContactsScreen>(std::vector<std::string>{"Home"});
  std::ostringstream out;

  void SetUp() override {
    UiTest::SetUp();
    menu->setTitle("Menu");
    show(SlideOutContainer::make(NavigationController::make(menu), NavigationController::make(contacts)));
  }

  bool run(const std::string& script, Error* error = nullptr) {
    ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
    std::istringstream in(script);
    return runner.run(in, error);
  }
};

TEST_F(ScriptRunnerTest, ARunPrintsEachStepAndTheScreenAfterIt) {
  Timer::scheduled(1.5, false, [this](Timer&) { contacts->setTitle("People"); });
  const std::string script =
      "# search, open and call\n"
      "type \"Sm\"\n"
      "row 1\n"
      "tap \"Call\"\n"
      "press 2\n"
      "\n"
      "back\n"
      "wait 2\n"
      "menu\n";
  ASSERT_TRUE(run(script));
  EXPECT_EQ(out.str(),
            "$ type \"Sm\"\n"
            "  == Contacts == [Sort]\n"
            "  / Sm_\n"
            "  #0 Smith\n"
            "  #1 Smyth\n"
            "$ row 1\n"
            "  [< Contacts] == Smyth ==\n"
            "  Smyth\n"
            "  [Call]\n"
            "$ tap \"Call\"\n"
            "  [< Contacts] == Smyth ==\n"
            "  Smyth\n"
            "  [Call]\n"
            "  +-- Call Smyth? --\n"
            "  | The number will be dialled.\n"
            "  | 1) Cancel\n"
            "  | 2) Call\n"
            "  +--\n"
            "$ press 2\n"
            "  [< Contacts] == Smyth ==\n"
            "  Smyth\n"
            "  [Call]\n"
            "$ back\n"
            "  == Contacts == [Sort]\n"
            "  / Sm\n"
            "  #0 Smith\n"
            "  #1 Smyth\n"
            "$ wait 2\n"
            "  == People == [Sort]\n"
            "  / Sm\n"
            "  #0 Smith\n"
            "  #1 Smyth\n"
            "$ menu\n"
            "  == Menu == [Sort]\n"
            "  / ~Search~\n"
            "  #0 Home\n"
            "  -------- (People)\n");
}

TEST_F(ScriptRunnerTest, TheRunStopsAtAStepThatCannotRun) {
  struct Case {
    std::string script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"screen\ntap \"Nope\"\nback\n", "line 2: No \"Nope\" on the screen"},
      {"row 9\n", "line 1: No row 9"},
      {"type \"open\n", "line 1: The text has no closing quote"},
      {"jump 3\n", "line 1: Cannot understand \"jump 3\""},
      {"wait -1\n", "line 1: Cannot understand \"wait -1\""},
      {"press 1\n", "line 1: No alert is shown"},
      {"back\n", "line 1: No back button on the screen"},
      {"link \"https://example.test/x\"\n", "line 1: The application does not open \"https://example.test/x\""},
      {"link \"app://details?id=1\"\n", "line 1: The application does not open \"app://details?id=1\""},
      // Rows and buttons are whole numbers within bounds.
      {"press inf\n", "line 1: Cannot understand \"press inf\""},
      {"press 1e12\n", "line 1: Cannot understand \"press 1e12\""},
      {"press 99999999999\n", "line 1: Cannot understand \"press 99999999999\""},
      {"row 1e300\n", "line 1: Cannot understand \"row 1e300\""},
      {"row 1.5\n", "line 1: Cannot understand \"row 1.5\""},
      {"row -1\n", "line 1: Cannot understand \"row -1\""},
      {"wait nan\n", "line 1: Cannot understand \"wait nan\""},
      {"wait inf\n", "line 1: Cannot understand \"wait inf\""},
      {"slide \"Volume\" 3\n", "line 1: No slider \"Volume\" on the screen"},
  };
  for (const auto& c : cases) {
    out.str({});
    Error error;
    EXPECT_FALSE(run(c.script, &error)) << c.script;
    EXPECT_EQ(error.message, c.message);
    EXPECT_NE(out.str().find("! " + c.message), std::string::npos) << out.str();
  }
}

TEST_F(ScriptRunnerTest, ALinkIsHandedToTheApplicationAsAWebPageToContinue) {
  class Delegate : public ApplicationDelegate {
   public:
    bool willContinueUserActivity(Application&, const std::string& type) override { return true; }
    bool continueUserActivity(Application&, const UserActivity& activity) override {
      activities.push_back(activity.activityType + " " + activity.webpageURL);
      return true;
    }
    bool openURL(Application&, const std::string& url, const nlohmann::json&) override {
      activities.push_back("open " + url);
      return url.rfind("quillary://", 0) == 0;
    }
    std::vector<std::string> activities;
  };
  auto delegate = std::make_shared<Delegate>();
  Application::shared().setDelegate(delegate);
  ASSERT_TRUE(run("link \"https://example.test/listing/ABC\"\n"
                  "link \"quillary://magazine_details?sectionName=News&sectionType=1\"\n"));
  EXPECT_EQ(delegate->activities,
            (std::vector<std::string>{"NSUserActivityTypeBrowsingWeb https://example.test/listing/ABC",
                                      "open quillary://magazine_details?sectionName=News&sectionType=1"}));
  Error error;
  EXPECT_FALSE(run("link \"other://x\"\n", &error));  // the application does not open it
  Application::shared().setDelegate(nullptr);
}

// An address of the application's own scheme is opened as another
// application would open it, not continued as a web page.
TEST_F(ScriptRunnerTest, ALinkOfTheApplicationsSchemeIsOpenedAsAURL) {
  class Delegate : public ApplicationDelegate {
   public:
    bool openURL(Application&, const std::string& url, const nlohmann::json&) override {
      opened.push_back(url);
      return true;
    }
    std::vector<std::string> opened;
  };
  auto delegate = std::make_shared<Delegate>();
  Application::shared().setDelegate(delegate);
  Error error;
  EXPECT_TRUE(run("link \"app://details?id=12\"\n", &error)) << error.message;
  EXPECT_EQ(delegate->opened, std::vector<std::string>{"app://details?id=12"});
  Application::shared().setDelegate(nullptr);
}

// The side menu opens only where the screen offers it: a screen without a
// menu button that does not let the menu be dragged (one that waits for an
// answer) keeps it closed.
TEST_F(ScriptRunnerTest, TheMenuOpensOnlyWhereTheScreenOffersIt) {
  auto waiting = std::make_shared<ViewController>();
  waiting->setTitle("Disclosure");
  contacts->navigationController()->push(waiting, false);
  drain();
  Error error;
  EXPECT_FALSE(run("menu\n", &error));
  EXPECT_EQ(error.message, "line 1: This screen does not offer the side menu");
  TerminalDriver driver(window(), out);
  driver.handle({TerminalDriver::Key::Character, "m"});
  EXPECT_FALSE(contacts->slideOutContainer()->isRevealed());
  EXPECT_NE(driver.frame().find("! This screen does not offer the side menu"), std::string::npos);

  // A menu button offers it.
  auto menuButton = Button::make(Button::Type::Custom, Rect(8, 8, 32, 32));
  menuButton->setAccessibilityLabel("Menu");
  waiting->view()->addSubview(menuButton);
  ASSERT_TRUE(run("menu\n", &error)) << error.message;
  EXPECT_TRUE(contacts->slideOutContainer()->isRevealed());
  ASSERT_TRUE(run("menu\n", &error)) << error.message;  // and closes it again
  EXPECT_FALSE(contacts->slideOutContainer()->isRevealed());
}

TEST_F(ScriptRunnerTest, AMissingScriptFileIsAnError) {
  ScriptRunner runner(window(), out);
  Error error;
  EXPECT_FALSE(runner.runFile((root() / "none.txt").string(), &error));
  EXPECT_NE(error.message.find("Cannot open the script"), std::string::npos);
}

// An end asked of the main loop (a signal) stops the script where it is: a
// wait ends there, and no step after it runs.
TEST_F(ScriptRunnerTest, AnAskedEndStopsTheScript) {
  const struct {
    std::string script;
    bool askedBefore;  // else the first wait asks for it
    std::string message;
    int waits;
  } cases[] = {
      {"screen\nmenu\n", true, "line 1: The run was asked to end", 0},
      {"wait 30\nmenu\n", false, "line 1: The run was asked to end", 1},
      {"wait \"Nobody\"\nmenu\n", false, "line 1: The run was asked to end", 1},
      {"screen\nwait 2\nmenu\n", false, "line 2: The run was asked to end", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    out.str({});
    int waits = 0;
    ScriptRunner runner(window(), out, [&waits](double) {
      ++waits;
      RunLoop::main().requestEnd();
    });
    if (c.askedBefore) RunLoop::main().requestEnd();
    std::istringstream in(c.script);
    Error error;
    EXPECT_FALSE(runner.run(in, &error));
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(waits, c.waits);
    EXPECT_NE(out.str().find("! " + c.message), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("$ menu"), std::string::npos) << out.str();
    RunLoop::main().reset();  // forgets the asked end
  }
}

TEST_F(ScriptRunnerTest, TerminalKeysBecomeActions) {
  using Key = TerminalDriver::Key;
  EXPECT_EQ(TerminalDriver::parseKeys("\x1b[A\x1b[Bx\r\x7fé\x1b[C\x1b[D\x1b"),
            (std::vector<TerminalDriver::KeyPress>{{Key::Up, ""}, {Key::Down, ""}, {Key::Character, "x"},
                                                   {Key::Enter, ""}, {Key::Backspace, ""}, {Key::Character, "é"},
                                                   {Key::Right, ""}, {Key::Left, ""}, {Key::Escape, ""}}));

  TerminalDriver driver(window(), out);
  for (const auto& key : TerminalDriver::parseKeys("/Sm")) ASSERT_TRUE(driver.handle(key));
  EXPECT_EQ(contacts->searchEvents, (std::vector<std::string>{"S", "Sm"}));
  driver.handle({Key::Escape, ""});  // ends editing
  // Targets: Sort, the search bar, row 0, row 1.
  driver.handle({Key::Down, ""});
  driver.handle({Key::Down, ""});
  driver.handle({Key::Down, ""});
  EXPECT_NE(driver.frame().find("> #1 Smyth"), std::string::npos);
  driver.handle({Key::Enter, ""});
  EXPECT_EQ(contacts->navigationController()->topViewController()->title(), "Smyth");
  driver.handle({Key::Escape, ""});
  EXPECT_EQ(contacts->navigationController()->topViewController(), contacts);
  driver.handle({Key::Character, "m"});
  EXPECT_TRUE(contacts->slideOutContainer()->isRevealed());
  EXPECT_FALSE(driver.handle({Key::Character, "q"}));
}

// Rows below the screen are reached by scrolling: the Down key past the last
// target in the terminal, "scroll down" in a script; the screen says there is more.
TEST_F(ScriptRunnerTest, LongListsScrollToRowsBelowTheScreen) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("Name " + std::to_string(i));
  auto longList = std::make_shared<ContactsScreen>(names);
  contacts->navigationController()->push(longList, false);

  TerminalDriver driver(window(), out);
  const std::string first = driver.frame();
  EXPECT_NE(first.find("... more below"), std::string::npos);
  EXPECT_EQ(first.find("... more above"), std::string::npos);
  EXPECT_EQ(first.find("#59 Name 59"), std::string::npos);
  for (int i = 0; i < 200; ++i) driver.handle({TerminalDriver::Key::Down, ""});
  const std::string last = driver.frame();
  EXPECT_NE(last.find("> #59 Name 59"), std::string::npos);
  EXPECT_NE(last.find("more above"), std::string::npos) << last;
  EXPECT_EQ(last.find("more below"), std::string::npos) << last;

  Error error;
  ASSERT_TRUE(run("scroll up\n", &error)) << error.message;
  EXPECT_FALSE(run("scroll down\nscroll down\nscroll down\nscroll down\nscroll down\nscroll down\n", &error));
  EXPECT_EQ(error.message, "line 2: The list cannot scroll down");  // one page back to the end, then no further
}

// A wait for a text, or for a text to go, lets time pass until the screen
// shows it (no longer shows it): here until the title changes 1.5 s on.
TEST_F(ScriptRunnerTest, WaitingForATextLetsTimePassUntilTheScreenShowsItOrNoLonger) {
  for (const char* step : {"wait \"== People ==\"\n", "wait gone \"== Contacts ==\"\n"}) {
    SCOPED_TRACE(step);
    contacts->setTitle("Contacts");
    Timer::scheduled(1.5, false, [this](Timer&) { contacts->setTitle("People"); });
    const TimeInterval start = clock().now();
    Error error;
    ASSERT_TRUE(run(step, &error)) << error.message;
    EXPECT_GE(clock().now() - start, 1.5);
    EXPECT_LT(clock().now() - start, 1.7);
  }
  Error error;
  EXPECT_FALSE(run("wait \"Nobody\"\n", &error));
  EXPECT_EQ(error.message, "line 1: \"Nobody\" did not appear");
  EXPECT_FALSE(run("wait gone \"== People ==\"\n", &error));
  EXPECT_EQ(error.message, "line 1: \"== People ==\" did not go");
}

// A wait for a text that never shows gives up after a minute of the
// program's clock, however much longer than asked each of its steps takes
// (drawing and draining on a loaded machine), and fails its line; a clock
// that does not move still lets it end.
TEST_F(ScriptRunnerTest, AWaitThatRunsOutEndsAfterAMinuteOfTheProgramsClock) {
  const struct {
    const char* name;
    double clockPerAskedSecond;  // how far the clock moves for each second a step asks
    double leastSeconds;
    double mostSeconds;
  } cases[] = {
      {"steps take what they ask", 1, 59.999, 60.2},
      {"steps take three times what they ask", 3, 59.999, 60.4},
      {"the clock stands still", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out.str({});
    ScriptRunner runner(window(), out, [&](double seconds) { advance(seconds * c.clockPerAskedSecond); });
    const TimeInterval start = clock().now();
    std::istringstream in("wait \"Nobody\"\nmenu\n");
    Error error;
    EXPECT_FALSE(runner.run(in, &error));
    EXPECT_EQ(error.message, "line 1: \"Nobody\" did not appear");
    EXPECT_GE(clock().now() - start, c.leastSeconds);
    EXPECT_LE(clock().now() - start, c.mostSeconds);
    EXPECT_EQ(out.str().find("$ menu"), std::string::npos) << "no step runs after it";
  }
}

// Digits press the buttons of an alert or sheet, also while the search
// field keeps the keyboard; a sheet opens with the cursor on its first button.
TEST_F(ScriptRunnerTest, DigitsPressAlertButtons) {
  TerminalDriver driver(window(), out);
  for (const auto& key : TerminalDriver::parseKeys("/Sm")) driver.handle(key);
  ASSERT_TRUE(contacts->navigationItem().rightBarButtonItem()->tap());
  driver.handle({TerminalDriver::Key::Down, ""});
  EXPECT_NE(driver.frame().find("| 2) Last name"), std::string::npos);
  EXPECT_EQ(driver.cursor(), 0) << driver.frame();
  driver.handle({TerminalDriver::Key::Character, "2"});
  EXPECT_EQ(contacts->sheetPresses, std::vector<int>{1});
  EXPECT_EQ(contacts->searchBar->text(), "Sm");
}

// Each new screen starts with the cursor on its first item, not where the
// cursor was on the screen before.
TEST_F(ScriptRunnerTest, ANewScreenStartsWithTheCursorOnItsFirstItem) {
  TerminalDriver driver(window(), out);
  for (int i = 0; i < 4; ++i) driver.handle({TerminalDriver::Key::Down, ""});
  ASSERT_EQ(driver.cursor(), 4);  // Sort, the search bar, three rows: the last row
  driver.handle({TerminalDriver::Key::Enter, ""});
  ASSERT_EQ(contacts->navigationController()->topViewController()->title(), "Smyth");
  EXPECT_EQ(driver.cursor(), 0);
  EXPECT_NE(driver.frame().find("> [< Contacts] == Smyth =="), std::string::npos) << driver.frame();
  driver.handle({TerminalDriver::Key::Down, ""});
  driver.handle({TerminalDriver::Key::Enter, ""});  // "Call": its alert opens on its first button
  EXPECT_NE(driver.frame().find("> | 1) Cancel"), std::string::npos) << driver.frame();
}

// Leaving the search bar with the arrows goes on from the search bar.
TEST_F(ScriptRunnerTest, ArrowsLeaveTheSearchBarFromWhereItIs) {
  TerminalDriver driver(window(), out);
  for (const auto& key : TerminalDriver::parseKeys("/Sm")) driver.handle(key);
  EXPECT_NE(driver.frame().find("> / Sm_"), std::string::npos) << driver.frame();  // the cursor is where the typing goes
  driver.handle({TerminalDriver::Key::Down, ""});
  EXPECT_FALSE(driver.frame().find("/ Sm_") != std::string::npos);
  EXPECT_NE(driver.frame().find("> #0 Smith"), std::string::npos) << driver.frame();
}

// Left and right move the slider under the cursor; elsewhere they page.
TEST_F(ScriptRunnerTest, LeftAndRightMoveASlider) {
  auto slider = std::make_shared<Slider>(Rect(0, 500, 300, 30));
  slider->setRange(0, 100);
  slider->setValue(20);
  contacts->view()->addSubview(slider);
  TerminalDriver driver(window(), out);
  for (int i = 0; i < 6; ++i) driver.handle({TerminalDriver::Key::Down, ""});
  ASSERT_NE(driver.frame().find("> <20>"), std::string::npos) << driver.frame();
  driver.handle({TerminalDriver::Key::Right, ""});
  driver.handle({TerminalDriver::Key::Right, ""});
  driver.handle({TerminalDriver::Key::Left, ""});
  EXPECT_EQ(slider->value(), 21);
  driver.handle({TerminalDriver::Key::Up, ""});
  driver.handle({TerminalDriver::Key::Right, ""});
  EXPECT_EQ(slider->value(), 21);
  EXPECT_NE(driver.frame().find("! Nothing moves for that swipe"), std::string::npos) << driver.frame();
}

// A list whose rows after the first can be deleted, with the Edit button.
class DeletableNames : public ViewController, public TableViewDataSource {
 public:
  std::vector<std::string> names{"Keep", "Adams", "Smith"};
  std::shared_ptr<TableView> table;

  void loadView() override {
    ViewController::loadView();
    table = std::make_shared<TableView>(Rect(0, 0, 375, 440));
    view()->addSubview(table);
  }
  void viewDidLoad() override {
    setTitle("Names");
    table->setDataSource(sharedAs<TableViewDataSource>());
    navigationItem().setRightBarButtonItem(editButtonItem());
  }
  void setEditing(bool editing, bool animated) override {
    ViewController::setEditing(editing, animated);
    table->setEditing(editing, animated);
  }
  int numberOfRows(TableView&, int) override { return static_cast<int>(names.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, "name");
    cell->textLabel().setText(names[static_cast<size_t>(ip.row)]);
    return cell;
  }
  bool canEditRow(TableView&, IndexPath ip) override { return ip.row > 0; }
  void commitEditing(TableView&, EditingStyle, IndexPath ip) override {
    names.erase(names.begin() + ip.row);
    table->reloadData();
  }
};

// Rows go by a swipe in a script, or by their [Delete] while the Edit
// button reads Done; a row that cannot go says so.
TEST_F(ScriptRunnerTest, RowsAreDeletedBySwipeOrInEditMode) {
  auto names = std::make_shared<DeletableNames>();
  contacts->navigationController()->push(names, false);
  ASSERT_TRUE(run("swipe 2\ntap \"Edit\"\n"));
  EXPECT_EQ(names->names, (std::vector<std::string>{"Keep", "Adams"}));
  EXPECT_NE(out.str().find("== Names == [Done]\n  #0 Keep\n  #1 Adams [Delete]\n"), std::string::npos) << out.str();
  ASSERT_TRUE(run("tap \"Delete\"\ntap \"Done\"\n"));
  EXPECT_EQ(names->names, std::vector<std::string>{"Keep"});
  EXPECT_FALSE(names->isEditing());
  Error error;
  EXPECT_FALSE(run("swipe 0\n", &error));
  EXPECT_EQ(error.message, "line 1: Row 0 cannot be deleted");
  EXPECT_FALSE(run("swipe 4\n", &error));
  EXPECT_EQ(error.message, "line 1: No row 4");
}

// While the list is edited, `row N` does what Enter on the row does in the
// terminal: a row that can go is deleted; one that cannot is pressed.
TEST_F(ScriptRunnerTest, ARowPressedWhileTheListIsEditedIsDeleted) {
  auto names = std::make_shared<DeletableNames>();
  contacts->navigationController()->push(names, false);
  ASSERT_TRUE(run("tap \"Edit\"\nrow 2\n"));
  EXPECT_EQ(names->names, (std::vector<std::string>{"Keep", "Adams"}));
  ASSERT_TRUE(run("row 0\n"));
  EXPECT_EQ(names->names, (std::vector<std::string>{"Keep", "Adams"}));
  ASSERT_TRUE(run("tap \"Done\"\nrow 1\n"));
  EXPECT_EQ(names->names, (std::vector<std::string>{"Keep", "Adams"}));
}

}  // namespace
}  // namespace kestrova
