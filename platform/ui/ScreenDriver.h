#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TextScreen.h"

#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

class ScrollView;
class ViewController;
class TableView;
class Window;

// A person's actions on the key window's screen, by what the text
// presentation shows: tap by title, row N, typing, back, the side menu,
// alert buttons and sliders. Every action drains the main loop afterwards, so
// what it posted has run before the screen is drawn again; the drawing shows
// the addresses handed to the system since the last action began. Actions
// that find nothing to act on, or a control that is disabled, return false
// and fill the error.
class ScreenDriver {
 public:
  explicit ScreenDriver(std::shared_ptr<Window> window) : window_(window), screen_(std::move(window)) {}

  // The screen as text, with the cursor on target `cursor`.
  std::string draw(int cursor = -1);
  // Texts drawn longer than `bytes` are cut (TextScreen::setLongestText).
  void setLongestText(size_t bytes) { screen_.setLongestText(bytes); }
  // Forms are drawn whole (TextScreen::setFormsWhole).
  void setFormsWhole(bool whole) { screen_.setFormsWhole(whole); }
  // The first line is the title bar's (TextScreen::setTitleBarFirst).
  void setTitleBarFirst(bool first) { screen_.setTitleBarFirst(first); }
  const std::vector<TextScreen::Target>& targets() const { return screen_.targets(); }
  // Of the last drawing: the cursor's line and where its mark stands in it,
  // and where what is presented on top starts.
  int cursorLine() const { return screen_.cursorLine(); }
  int cursorColumn() const { return screen_.cursorColumn(); }
  int presentedFrom() const { return screen_.presentedFrom(); }
  // Of the last drawing: the rows of the lists drawn (TextScreen::drawnRows).
  const std::vector<TextScreen::DrawnRow>& drawnRows() const { return screen_.drawnRows(); }
  // Of the last drawing: what each line draws of a list or scroll view (TextScreen::scrolledLines).
  const std::vector<TextScreen::ScrolledLine>& scrolledLines() const { return screen_.scrolledLines(); }

  // The target labelled `title`; failing that, the first target that shows
  // it as its whole text or a part (TextScreen::Target::otherNames), or the
  // first row that shows it as one of its " | "-separated parts. What lies
  // behind a presented screen, alert or sheet takes no taps; a touch on the
  // screen behind the open side menu closes the menu.
  bool tap(const std::string& title, Error* error);
  // Presses row N of the first table, counted from 0 across sections; while
  // the table is edited, a row that can be deleted is deleted. A drawn row
  // that opens nothing leaves its notice, as a tap on it does.
  bool row(int index, Error* error);
  // Swipes row N of the first table to delete it.
  bool swipe(int index, Error* error);
  // Scrolls the first table (or, without one, the first scroll view whose
  // content goes on past it) by most of a page, down (+1) or up (-1), as a
  // person's drag; false when it is already at that end or there is nothing
  // to scroll. `share` of that distance moves it less (a terminal window that
  // shows less than the screen).
  bool scroll(int direction, float share = 1);
  // Scrolls that list or scroll view the same way.
  bool scroll(ScrollView& scrolled, int direction, float share = 1);
  // Scrolls it, as a person's drag, to show its content from `offset`
  // (kept within what a drag reaches); false when it is there already.
  bool scrollTo(ScrollView& scrolled, float offset);
  // Whether scroll(scrolled, direction) would move it.
  static bool canScroll(const ScrollView& scrolled, int direction);
  // Scrolls the first table or scroll view (as scroll() chooses), or that
  // one, all the way to its start (-1) or end (+1), as a person's drag (a
  // list whose rows measured there move its end, to where it ends then);
  // false when it is there already or there is nothing to scroll.
  bool scrollToEnd(int direction);
  bool scrollToEnd(ScrollView& scrolled, int direction);
  // A person's swipe across the top screen: a paging view in sight turns one
  // page (a swipe left shows the next page to the right), else a swipe gesture
  // that wants the direction fires. What a child screen covers (the pages
  // under a viewer's grid) or what lies off the window takes no swipe.
  bool swipe(SwipeGestureRecognizer::Direction direction, Error* error);
  // Types into the focused field, or into the search bar (then the first field) when none is focused.
  bool type(const std::string& text, Error* error);
  bool returnKey(Error* error);
  bool deleteBackward(Error* error);
  // Empties the field being edited.
  bool clearField(Error* error);
  // Cancels what is on top: the alert's cancel button, a presented screen's
  // Cancel, the open side menu (closed as by a touch beside it), what the
  // screen shows over its content (its accessibilityPerformEscape); else the
  // navigation bar's back button, or the screen's Cancel when it has none.
  bool back(Error* error);
  // Opens the side menu where the screen offers it (a menu button, or the
  // menu's drag on the screen), and closes it again.
  bool toggleMenu(Error* error);
  // Drags the handles of the range slider named `name` (its accessibility
  // label) on the screen to `lower` and `upper`.
  bool slide(const std::string& name, float lower, float upper, Error* error);
  // Alert button `number`, counted from 1 as drawn.
  bool pressAlertButton(int number, Error* error);
  bool focusSearch(Error* error);
  bool endEditing();
  bool activate(int target, Error* error);
  // What the last action said though it worked (a pressed row that opens
  // nothing, TextScreen::Target::notice), once: taking it empties it.
  std::string takeNotice();
  // Whether the target is a control that moves by steps (a slider).
  bool isAdjustable(int target) const;
  // Moves the adjustable control at `target` (a slider) by steps.
  bool adjust(int target, int steps, Error* error);
  // Slides the slider of that name to the value.
  bool slide(const std::string& name, float value, Error* error);
  bool isEditing() const;
  bool isAlertShown();
  // The screens a person sees, bottom first, containers resolved to what they
  // show, each followed by the child screens in sight over it (a viewer's
  // grid), by their serials: it changes when a new screen, alert, sheet or
  // grid comes up, also one made where a screen gone before was.
  std::vector<uint64_t> shownScreens() const;

 private:
  bool settle(bool result);
  // The first table in the drawing, or without one the first scroll view whose content goes on past it.
  std::shared_ptr<ScrollView> primaryScroller();
  // The offset a person's drag down (+1) or up (-1) by `pages` times most
  // of a page (infinity: to the end) takes the view to, kept within its
  // content (a form's to its last shown view).
  static float offsetAfterDrag(const ScrollView& scrolled, int direction, float pages);
  // The lowest and highest offsets a drag takes the view to.
  static std::pair<float, float> dragRange(const ScrollView& scrolled);
  // Whether a screen, alert or sheet is presented over the root screen.
  bool isPresenting() const;
  // The name of what is presented on top, for messages.
  std::string presentedName();
  // Closes the open side menu, as a touch on the screen beside it does.
  bool closeMenu();
  bool menuOffered();
  // The screen on top, containers resolved to the screen they show in front.
  std::shared_ptr<ViewController> screenOnTop() const;
  // Marks the start of a person's action.
  void begin();
  // Does `act` on row N of the first table, counted from 0 across sections;
  // `refusal` is the error when it answers false.
  bool actOnRow(int index, Error* error, const std::function<bool(TableView&, IndexPath)>& act,
                const std::string& refusal);

  std::shared_ptr<Window> window_;
  TextScreen screen_;
  std::string notice_;
};

}  // namespace kestrova
