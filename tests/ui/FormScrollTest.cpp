#include "platform/ui/KeyboardFormScroll.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/ui/UiTest.h"

#include <sstream>

namespace kestrova {
namespace {

// A form as the product's forms are built: a caption and a field per row in
// a scroll view shorter than its rows, the last row being a text view.
class FormScreen : public ViewController {
 public:
  static constexpr int kRows = 12;
  std::shared_ptr<ScrollView> form;
  std::vector<std::shared_ptr<TextField>> fields;
  std::shared_ptr<TextView> notes;

  void loadView() override {
    ViewController::loadView();
    form = std::make_shared<ScrollView>(Rect(0, 50, 375, 300));
    view()->addSubview(form);
    for (int i = 0; i < kRows; ++i) {
      const float y = 8 + 40.0f * static_cast<float>(i);
      form->addSubview(std::make_shared<Label>(Rect(8, y, 100, 30), "Field " + std::to_string(i)));
      auto field = std::make_shared<TextField>(Rect(120, y, 200, 30));
      field->setAccessibilityLabel("Field " + std::to_string(i));
      field->setText("value " + std::to_string(i));
      form->addSubview(field);
      fields.push_back(field);
    }
    notes = std::make_shared<TextView>(Rect(8, 8 + 40.0f * kRows, 300, 60));
    notes->setPlaceholder("Notes");
    form->addSubview(notes);
    // Room to spare below the last row, as forms that add up their rows' heights have.
    form->setContentSize(Size{375, 2000});
  }
};

class FormScrollTest : public test::UiTest {
 protected:
  std::shared_ptr<FormScreen> screen = std::make_shared<FormScreen>();
  std::ostringstream out;

  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(screen));
  }
  bool run(const std::string& script, Error* error = nullptr) {
    ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
    std::istringstream in(script);
    return runner.run(in, error);
  }
  std::string draw() { return ScreenDriver(window()).draw(); }
};

// Only the rows inside the scroll view are drawn; scrolling shows the rest,
// and stops at the last row rather than in the empty room below it.
TEST_F(FormScrollTest, AScrollViewShowsWhatLiesWithinItAndScrollsToTheRest) {
  const std::string first = draw();
  EXPECT_NE(first.find("{value 0}"), std::string::npos);
  EXPECT_NE(first.find("{value 7}"), std::string::npos);  // partly shown
  EXPECT_EQ(first.find("{value 8}"), std::string::npos);
  EXPECT_EQ(first.find("... more above"), std::string::npos);
  EXPECT_LT(first.find("{value 7}"), first.find("... more below"));

  Error error;
  EXPECT_FALSE(run("tap \"Field 11\"\n", &error));
  EXPECT_EQ(error.message, "line 1: No \"Field 11\" on the screen");
  EXPECT_TRUE(run("scroll down\nscroll down\n", &error)) << error.message;
  const std::string last = draw();
  EXPECT_NE(last.find("... more above"), std::string::npos);
  EXPECT_EQ(last.find("... more below"), std::string::npos);
  EXPECT_EQ(last.find("{value 0}"), std::string::npos);
  EXPECT_NE(last.find("{~Notes~}"), std::string::npos);
  EXPECT_EQ(screen->form->contentOffset().y, screen->notes->frame().maxY() - 300);
  EXPECT_FALSE(run("scroll down\n", &error));
  EXPECT_TRUE(run("scroll up\nscroll up\n", &error));
  EXPECT_EQ(screen->form->contentOffset().y, 0);
}

// A row half scrolled out of the top is drawn whole, its caption beside
// its field, and nothing is said to lie above it; a text view is a {field}
// over its lines, and an empty field shows its placeholder between tildes,
// not in the parentheses of what is off.
TEST_F(FormScrollTest, AHalfScrolledRowAndAFieldOfSeveralLinesAreDrawnAsTheyShow) {
  screen->form->setContentOffset(Point{0, 20});  // row 0 spans 8 to 38: its lower half shows
  const std::string halfway = draw();
  EXPECT_NE(halfway.find("\n  Field 0 {value 0}\n"), std::string::npos) << halfway;
  EXPECT_EQ(halfway.find("... more above"), std::string::npos) << halfway;
  screen->form->setContentOffset(Point{0, 60});  // row 1 spans 48 to 78: row 0 lies above
  EXPECT_LT(draw().find("  ... more above\n"), draw().find("\n  Field 1 {value 1}\n")) << draw();
  screen->form->setContentOffset(Point{0, 20});

  screen->fields[0]->setText("");
  screen->fields[0]->setPlaceholder("Your Name");
  EXPECT_NE(draw().find("{~Your Name~}"), std::string::npos) << draw();
  ASSERT_TRUE(run("scroll down\n"));  // to the end
  EXPECT_NE(draw().find("\n  {~Notes~}\n"), std::string::npos) << draw();
  screen->notes->setText("Two\nlines");
  EXPECT_NE(draw().find("\n  {Two\n  lines}\n"), std::string::npos) << draw();
  EXPECT_EQ(draw().find('('), std::string::npos) << draw();

  // A tall field scrolled up until its top lies above the bar: the bar stays the first line.
  screen->notes->setFrame(Rect(8, 8 + 40.0f * FormScreen::kRows, 300, 400));
  screen->form->setContentOffset(Point{0, screen->notes->frame().maxY() - 30});
  const std::string tall = draw();
  EXPECT_EQ(tall.rfind("  ==", 0), 0u) << tall;
  EXPECT_LT(tall.find("  ... more above\n"), tall.find("{Two")) << tall;
}

// A field is tapped by its name; "clear" empties it before typing.
TEST_F(FormScrollTest, AFieldIsFocusedByNameClearedAndFilled) {
  Error error;
  ASSERT_TRUE(run("tap \"Field 2\"\nclear\ntype \"(212) 555-0100\"\nreturn\n", &error)) << error.message;
  EXPECT_EQ(screen->fields[2]->text(), "(212) 555-0100");
  EXPECT_NE(out.str().find("{(212) 555-0100_}"), std::string::npos);
  // A text view without a name goes by its placeholder.
  ASSERT_TRUE(run("scroll down\nscroll down\ntap \"Notes\"\ntype \"Two\\nlines\"\n", &error)) << error.message;
  EXPECT_EQ(screen->notes->text(), "Two\nlines");
  ASSERT_TRUE(screen->notes->resignFirstResponder());
  EXPECT_FALSE(run("clear\n", &error));
  EXPECT_EQ(error.message, "line 1: No field is being edited");
}

TEST_F(FormScrollTest, ClearingAsksTheFieldsDelegateAndCtrlUClearsInTheTerminal) {
  struct Refusing : TextFieldDelegate {
    bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::string&) override { return false; }
  };
  auto refusing = std::make_shared<Refusing>();
  screen->fields[0]->setDelegate(refusing);
  screen->fields[0]->deleteAll();
  EXPECT_EQ(screen->fields[0]->text(), "value 0");
  screen->notes->setText("kept");
  screen->notes->setEditable(false);
  screen->notes->deleteAll();
  EXPECT_EQ(screen->notes->text(), "kept");

  EXPECT_EQ(TerminalDriver::parseKeys("a\x15"),
            (std::vector<TerminalDriver::KeyPress>{{TerminalDriver::Key::Character, "a"},
                                                   {TerminalDriver::Key::ClearField, ""}}));
  TerminalDriver driver(window(), out);
  ASSERT_TRUE(screen->fields[1]->becomeFirstResponder());
  driver.handle({TerminalDriver::Key::ClearField, ""});
  driver.handle({TerminalDriver::Key::Character, "x"});
  EXPECT_EQ(screen->fields[1]->text(), "x");
}

// The form below a navigation bar: what the keyboard leaves is measured in the
// screen's own coordinates, from the form's top down to the keyboard.
TEST_F(FormScrollTest, TheKeyboardInsetsTheFormAndAnInputBehindItScrollsUp) {
  auto& view = *screen->view();
  ASSERT_GT(view.frameInWindow().minY(), 0);  // under the bar
  ASSERT_EQ(view.frameInWindow().maxY(), 667);
  const float keyboard = 216;
  const Rect visible = KeyboardFormScroll::visibleArea(view, *screen->form, keyboard);
  EXPECT_EQ(visible, Rect(0, 50, 375, view.bounds().height() - 50 - 216));

  struct Case {
    int row;
    bool inSight;
  };
  // Row N spans 58 + 40N to 88 + 40N in the screen; the keyboard's top is
  // 216 above the screen's bottom: 387 under the bar (667 less the window's).
  ASSERT_EQ(view.bounds().height() - keyboard, 387);
  const Case cases[] = {{0, true}, {7, true}, {8, false}, {11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(KeyboardFormScroll::isInSight(view, *screen->fields[static_cast<size_t>(c.row)], visible), c.inSight);
  }

  KeyboardFormScroll::setBottomInset(*screen->form, keyboard);
  EXPECT_EQ(screen->form->contentInset().bottom, keyboard);
  EXPECT_EQ(screen->form->scrollIndicatorInsets().bottom, keyboard);
  KeyboardFormScroll::reveal(view, *screen->form, keyboard, *screen->fields[0], 999);
  EXPECT_EQ(screen->form->contentOffset().y, 0);  // in sight: stays
  const auto& eleven = *screen->fields[11];
  KeyboardFormScroll::reveal(view, *screen->form, keyboard, eleven, eleven.frame().minY());
  EXPECT_EQ(screen->form->contentOffset().y, eleven.frame().minY());
  EXPECT_TRUE(KeyboardFormScroll::isInSight(view, eleven, visible));  // scrolled: now in sight
  KeyboardFormScroll::setBottomInset(*screen->form, 0);
  EXPECT_EQ(screen->form->contentInset(), EdgeInsets{});
  EXPECT_EQ(screen->form->scrollIndicatorInsets(), EdgeInsets{});
}

}  // namespace
}  // namespace kestrova
