/*
 * Tests a contacts screen's search bar and a bare text field: text set in code reports no change,
 * typed or pasted text reports one change per insert and narrows the list, focus shows and hides
 * the keyboard, and a delegate can refuse focus or characters. SetUp shows a fresh screen of three
 * names for each test. The tests then drive the bar directly or through a terminal driver reading
 * keys.
 */
#include "platform/ui/Notification.h"
#include "platform/ui/SearchBar.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TextField.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <algorithm>
#include <sstream>

namespace kestrova {
namespace {

using test::ContactsScreen;

class SearchBarTest : public test::UiTest {
 protected:
  // With these names, "Sm" keeps Smith and Smyth, "Smi" keeps only Smith, and empty text keeps all
  // three, as the row counts below check.
  std::shared_ptr<ContactsScreen> screen =
      std::make_shared<ContactsScreen>(std::vector<std::string>{"Smith", "Smyth", "Jones"});
  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(screen));
  }
};

TEST_F(SearchBarTest, TextSetInCodeFiresNoCallback) {
  screen->searchBar->setText("Sm");
  EXPECT_EQ(screen->searchBar->text(), "Sm");
  EXPECT_TRUE(screen->searchEvents.empty());
}

TEST_F(SearchBarTest, TypingReportsEveryChangeAndNarrowsTheList) {
  ASSERT_TRUE(screen->searchBar->becomeFirstResponder());
  screen->searchBar->insertText("S");
  screen->searchBar->insertText("mi");  // a paste is one change
  // Inserting nothing is no change, so only two events are recorded.
  screen->searchBar->insertText("");
  EXPECT_EQ(screen->searchEvents, (std::vector<std::string>{"S", "Smi"}));
  EXPECT_EQ(screen->table->numberOfRows(0), 1);
  screen->searchBar->deleteBackward();
  EXPECT_EQ(screen->searchEvents.back(), "Sm");
  EXPECT_EQ(screen->table->numberOfRows(0), 2);
  screen->searchBar->clearText();
  EXPECT_EQ(screen->searchEvents.back(), "");
  EXPECT_EQ(screen->table->numberOfRows(0), 3);
}

TEST_F(SearchBarTest, FocusShowsTheKeyboardWithFramesAndResigningHidesIt) {
  std::vector<Notification> notices;
  for (const char* name : {Keyboard::WillShowNotification, Keyboard::WillHideNotification}) {
    // The observer is keyed by `this` and listens to this window only, so removeObserver(this)
    // below detaches both names at once.
    NotificationCenter::defaultCenter().addObserver(this, name, window().get(),
                                                    [&](const Notification& n) { notices.push_back(n); });
  }
  screen->searchBar->becomeFirstResponder();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].name, Keyboard::WillShowNotification);
  // The keyboard starts just off the bottom edge at y 667 and ends at 667 - 216 = 451, flush with
  // that edge.
  EXPECT_EQ(Keyboard::beginFrame(notices[0]), Rect(0, 667, 375, 216));
  EXPECT_EQ(Keyboard::endFrame(notices[0]), Rect(0, 451, 375, 216));
  EXPECT_DOUBLE_EQ(Keyboard::duration(notices[0]), 0.25);

  // Moving the focus to another field keeps the keyboard up.
  auto field = std::make_shared<TextField>();
  screen->view()->addSubview(field);
  field->becomeFirstResponder();
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_FALSE(screen->searchBar->isFirstResponder());

  field->resignFirstResponder();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].name, Keyboard::WillHideNotification);
  EXPECT_EQ(Keyboard::beginFrame(notices[1]), Rect(0, 451, 375, 216));
  EXPECT_EQ(Keyboard::endFrame(notices[1]), Rect(0, 667, 375, 216));
  NotificationCenter::defaultCenter().removeObserver(this);
  // No observer is left, so showing the keyboard again adds nothing to the count.
  Keyboard::show(Rect(0, 300, 375, 367));
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(SearchBarTest, ASearchBarThatRefusesToBeginEditingStaysUnfocused) {
  struct Refusing : SearchBarDelegate {
    bool searchBarShouldBeginEditing(SearchBar&) override { return false; }
  };
  auto refusing = std::make_shared<Refusing>();
  screen->searchBar->setDelegate(refusing);
  // The delegate's refusal makes becomeFirstResponder fail, so no keyboard is shown.
  EXPECT_FALSE(screen->searchBar->becomeFirstResponder());
  EXPECT_FALSE(Keyboard::isVisible());
}

// Characters the terminal reads together while typing (a paste) are one
// change; before the search bar has the focus they are commands.
TEST_F(SearchBarTest, ThePastedCharactersOfATerminalReadAreOneChange) {
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  // The slash is a command that focuses the bar. "Smi" arrives as one change, the delete key gives
  // "Sm", and "th" gives "Smth": three events.
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("/Smi\x7fth")));
  EXPECT_EQ(screen->searchBar->text(), "Smth");
  EXPECT_EQ(screen->searchEvents, (std::vector<std::string>{"Smi", "Sm", "Smth"}));
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b")));  // Escape ends typing,
  // Once typing has ended, q is a command again, and handleAll returns false as the screen quits.
  EXPECT_FALSE(driver.handleAll(TerminalDriver::parseKeys("q")));    // and q then quits
  EXPECT_EQ(screen->searchBar->text(), "Smth");
}

// A paste reaches the delegate whole, once: refused, none of it goes in.
TEST_F(SearchBarTest, ATextFieldDelegateCanRefuseCharacters) {
  struct DigitsOnly : TextFieldDelegate {
    std::vector<std::string> asked;
    bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::string& s) override {
      asked.push_back(s);
      return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    }
  };
  auto digits = std::make_shared<DigitsOnly>();
  auto field = std::make_shared<TextField>();
  field->setDelegate(digits);
  int changes = 0;
  field->addTarget(Control::Event::EditingChanged, [&](Control&) { ++changes; });
  // The delegate sees the whole paste once, and one refused character keeps every character out.
  field->insertText("5a5é");
  EXPECT_EQ(field->text(), "");
  field->insertText("55");
  field->insertText("6");
  // Deleting asks the delegate with empty text, and all_of over nothing is true. So the delete
  // goes through, and it counts as the third change after "55" and "6".
  field->deleteBackward();
  EXPECT_EQ(field->text(), "55");
  EXPECT_EQ(digits->asked, (std::vector<std::string>{"5a5é", "55", "6", ""}));
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace kestrova
