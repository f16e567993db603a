#pragma once

#include "platform/ui/CursorPlaces.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalKeyReader.h"
#include "platform/ui/ColumnPlace.h"
#include "platform/ui/TerminalFit.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextScreen.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

class RawMode;
class TableView;
class Window;

// Runs the application in a terminal: draws the screen as text and turns keys
// into actions. Up and down move the cursor over what can be pressed, Enter
// presses it, digits press an alert's buttons, '/' focuses the search bar and
// typed characters then go to it (Enter is the keyboard's return, Ctrl-U
// empties the field, Escape ends editing), Escape cancels what is presented
// on top (an alert, a sheet, a composer, the side menu) or else goes back, the
// left and right arrows move a slider under the cursor and otherwise page
// (right shows the next page, left the previous), Page Down and Page Up show
// the next window, Home and End go to the screen's first and last control
// with its lists scrolled to their
// start or end, 'm' toggles the side menu and 'q' quits. While an alert or
// sheet is up, keys go to it rather than to a field being edited.
//
// A key sent with Shift, Alt or Ctrl acts as the plain key, but in a field
// being typed into, where it does nothing (it neither types nor leaves the
// field). A paste (the terminal brackets it: RawMode) is text for the field
// being typed into, never keys, and does nothing elsewhere. Ctrl-L writes
// the whole frame again, over whatever else wrote to the window.
//
// The screen is one column of lines: every view adds its lines in order, a
// list, form or page those of its content it draws (fitted to the window,
// TerminalFit), and the window shows a run of whole rows of that column
// below the title bar (FrameWindow); a line taller than the rows left is cut
// at the window's edge. The keys walk that column, every line on the way,
// forward only, wherever the cursor stands:
// - Page Down: a list, form or page whose content the window shows to its
//   end scrolls on, the line after the last one shown coming first; else
//   the window moves on, the row after the last one shown coming first. The
//   cursor goes to the first control the window then shows past its own
//   (in a run of page keys, past the last one it stood on); else it stays
//   on a control the window still shows (one beside a list), else it is on
//   none. At the end nothing moves.
// - Page Up: the same upward, to the last control of what came.
// - Up and Down: to the next control; a list, form or page that goes on
//   before it (a notice's text before its links) shows the rest of it
//   first, and where the next control is more than a window away, the
//   window moves on by a window toward it, as a page key does. On no
//   control they go on from the lines the person reads.
// - Home and End show the screen's start and end, the cursor on its first
//   or last control where the window shows it there, else on none.
//
// Keys that arrive together (a slow link, a paste the terminal does not
// mark) are acted on one at a time, each once the run loop has run what the
// ones before posted and the work it awaits is done (a search as you type),
// as if typed one by one; characters typed (and text pasted) together into
// a field are one text change. What a key of
// them could not do stays on the last row with what the others could not.
// The run ends at 'q', at the end of input, or when the run loop is asked to
// end (a signal); the cursor is then left on a fresh line below the frame. A
// stop (Ctrl-Z) gives the terminal back until the process goes on, and the
// whole frame is drawn again then (RawMode).
//
// The frame fits the terminal's window: lines are wrapped to its width and a
// window of the frame is shown that holds the title bar and the cursor's line
// (FrameWindow), with the key hints (or the last message) on the last row.
//
// What a screen shows: one opened shows its lists and pages where its own
// code scrolled them (ScrollView::askedScrolls), in the window's terms (a
// row at the top, middle or foot of the list's part of the window, or the
// least move that shows it, asked again once the list is fitted), and from
// their start where it scrolled none: an offset a resize, a person's scroll
// or another screen left never decides it. What the screen scrolls later (on
// going back, after a key) shows the same way.
//
// Where the cursor lands: a new screen, alert or sheet starts on its list's
// current item, else on its first control in the window; back on screens
// shown before (an alert or sheet closed, a screen popped) the window stands
// where it stood and the cursor returns to the control it was on, its list
// row found by its item and brought into the window, or, where the screen
// scrolled a list to a row as it came back (the listing last viewed), on that
// row. On the same screen it stays on its control while that is there. When
// the control goes (a [Download] that turns into its progress, a deleted
// row, a location deleted from an alert) the cursor goes to the nearest
// control still there, its own row's first (CursorPlaces). While a field has
// the keyboard the cursor stands on it. The screen is drawn again after each
// key, whenever timers or work posted to the main loop ran (at once: the
// loop's wait ends when work is posted) and when the window changes size;
// a frame that shows what the window shows already is not written again.
// With nothing posted, no timer due and no key, the loop waits in poll.
class TerminalDriver {
 public:
  using Key = TerminalKeyReader::Key;
  using KeyPress = TerminalKeyReader::KeyPress;

  TerminalDriver(std::shared_ptr<Window> window, std::ostream& out);

  // The window the frame must fit, in columns and rows (80 x 24 until told).
  // A text is drawn up to what such a window could show of it, so a text of
  // megabytes costs a key what a window of it does. Lists, forms and pages
  // take the rows the window has (TerminalFit); the cursor keeps its control.
  void setWindowSize(TerminalSize::Size size);

  // The terminal the keys come from: from rxvt, an Escape before an arrow's
  // sequence in one read is Alt and the arrow; from others, Escape, then the
  // arrow (TerminalKeyReader). REQUIRES: no input taken yet.
  void setTerminal(TerminalKeyReader::Terminal terminal) { reader_ = TerminalKeyReader(terminal); }

  // Handles one key now; false when it asks to quit.
  bool handle(const KeyPress& key);
  // Handles keys read together as the terminal does (see above), waiting for
  // the work each key's successor awaits. False when one asks to quit.
  bool handleAll(const std::vector<KeyPress>& keys);
  // How long the keys of a burst wait, in all, for the work they await (in
  // handleAll() and in the run); past it they go on without the work, each
  // at once (by default, long enough for any search; a test gives less).
  void setLongestWait(double seconds) { longestWait_ = seconds; }
  // The screen with the cursor, as much as fits the window, and the key
  // hints or the last message on its last row; rows end in line breaks but
  // the last.
  std::string frame();
  // The target the cursor is on; -1 when it is on no control.
  int cursor() const { return cursor_; }
  // The target Enter presses now: the cursor's control in the screen drawn
  // afresh for the window (-1: none); targets() are then that drawing's.
  int pressedTarget();
  // What can be pressed in the screen as the terminal draws it (its forms
  // whole), which cursor() counts in.
  const std::vector<TextScreen::Target>& targets() const { return driver_.targets(); }
  // Reads keys from the descriptor until 'q', the end of input or an asked
  // end of the main run loop. Returns the exit status.
  int run(int inputFd);
  // One turn of the run's loop once its wait has ended: runs the work due on
  // the main run loop, acts on the keys held, and writes the frame when it
  // changed (or whole, after Ctrl-L). False when a key asks to quit.
  bool turn();
  // Takes what the terminal sent: its keys are held to be acted on in the
  // next turns; an Escape alone waits a moment for the rest of a sequence.
  void takeInput(std::string_view bytes);

  // The keys of complete input (TerminalKeyReader, what it holds at the end flushed).
  static std::vector<KeyPress> parseKeys(std::string_view bytes,
                                         TerminalKeyReader::Terminal terminal = TerminalKeyReader::Terminal::Other);

 private:
  using Identity = TextScreen::Identity;
  using Placing = CursorPlaces::Placing;
  using Shown = std::vector<uint64_t>;
  enum class Acted { AllKeys, Waiting, Quit };

  // Handles one key, its message added to those of the keys before it.
  bool act(const KeyPress& key);
  // Acts on the keys held from a burst while the run loop awaits no work;
  // the run loop has run what they posted when it returns, and the cursor
  // has landed. `changed` turns true when keys or work ran.
  Acted actOnPendingKeys(bool* changed);
  // The next held key; characters for a field being typed into come as one.
  KeyPress takeKey();
  // Starts the held keys' wait when they begin to wait, ends it with them.
  void timeBurstWait();
  // Whether the held keys have waited for work as long as they may.
  bool burstWaitIsOver() const;
  void say(const std::string& message);
  // The run's loop; the exit status.
  int readKeys(int inputFd, RawMode& raw);
  // How long the run's loop may wait for input.
  int pollTimeout(bool keysWait) const;
  // Reads what the terminal sent; false at the end of input.
  bool readInput(int inputFd);
  // Takes a held Escape, after which nothing came in its wait, as the key.
  void takeHeldEscape();
  // Holds keys read to be acted on in turn.
  void takeKeys(const std::vector<KeyPress>& keys);
  bool handleEditing(const KeyPress& key);
  // Up (-1) or Down (+1): to the next control, the column of lines shown
  // on the way (see above).
  void moveCursor(int delta);
  // Page Down (+1) or Page Up (-1): the next window (see above).
  void movePage(int direction);
  // Home (-1) or End (+1).
  void moveToEnd(int direction);
  // A row of the window as the last drawing's line and its row of that line.
  struct RowAt {
    int line = -1;
    int row = 0;
    auto operator<=>(const RowAt&) const = default;
  };
  // What a key brought into sight: from its first row to its last (none: line -1).
  struct Brought {
    RowAt first;
    RowAt last;
    // A list or page scrolled in place, the window showing what is above
    // and below it still: the cursor goes only among what came.
    bool inPlace = false;
    // The line of the cursor's row in the list scrolled, which may have gone
    // out of the drawing: rows of the list after it are ahead of it.
    std::optional<TextScreen::ScrolledLine> left;
  };
  // The next window that way, from where the window stands: a list, form or
  // page whose content the window shows to its end scrolls on, else the
  // window moves on. None when it is at the end.
  Brought pageOn(int direction, const FrameWindow::Lines& view);
  // The lines a list or scroll view takes in the last drawing, its marks
  // too, and those of its content (-1: none).
  struct Scrolled {
    std::shared_ptr<ScrollView> scroller;
    int first = -1;
    int last = -1;
    int firstContent = -1;
    int lastContent = -1;
  };
  // Those that go on that way (their mark says so; a grid, which draws
  // none, scrolls that way), in drawing order.
  std::vector<Scrolled> scrolledOn(int direction) const;
  // The lists and pages past the window that way that go on toward it (a
  // screen scrolled them): their start (end) lies between, and a page key
  // shows it first. Scrolls them there; those that moved.
  std::vector<std::shared_ptr<ScrollView>> fromTheirStart(int direction, const FrameWindow::Lines& view);
  // Where the start (end) of one of them came into the window: the window
  // goes on from that line; none where none did.
  std::optional<Brought> toTheirStart(int direction, const std::vector<std::shared_ptr<ScrollView>>& started);
  // One that goes on that way and whose end that way lies between line
  // `from` and target `to` (`to` not in it; past the targets: after
  // `from`): the keys show the rest of it before they go on to `to`.
  std::optional<Scrolled> scrolledBetween(int direction, int from, int to) const;
  // One that goes on that way whose content the window shows to its end:
  // the next window goes on with its content (down, the first such; up,
  // the last).
  std::optional<Scrolled> scrolledToPage(int direction, const FrameWindow::Lines& view) const;
  // One that goes on the other way whose hidden start (Down) or end (Up)
  // lies between line `from` and target `to`: scrolled to its end (by End),
  // it hides lines that come next.
  std::optional<Scrolled> scrolledBehind(int direction, int from, int to) const;
  // Scrolls it to its start (down) or end (up), the window going on from
  // there; what it brought.
  Brought fromItsStart(const Scrolled& scrolled, int direction);
  // Whether the window shows its content's end that way.
  bool endShown(const Scrolled& scrolled, int direction, const FrameWindow::Lines& view) const;
  // Scrolls it on past the content it drew, the window going on with it;
  // what it brought of its content (none when nothing came).
  Brought pageScrolled(const Scrolled& scrolled, int direction, const FrameWindow::Lines& view);
  // Scrolls it to show what lies past content point `edge` that way, which
  // is then where that point lies; false when it did not move.
  bool scrollPast(const std::shared_ptr<ScrollView>& scroller, float& edge, int direction);
  // Moves the window on by a window: the row after (before) those it shows
  // comes first (last).
  Brought moveWindow(int direction, const FrameWindow::Lines& view);
  // After a key brought `brought`: the cursor goes to the first (last)
  // control the window shows where it stands ahead of the cursor's (on
  // none: after an arrow, of the row read; after a page key, of the control
  // it left); the title bar's, up, only at the screen's start.
  // Else it stays on a control of the screen the window still shows, or
  // goes to none, the person reading on from what came.
  void landAmong(int direction, const Brought& brought);
  // The target of the last drawing that acts on `identity`; -1: none.
  int targetOf(const TextScreen::Identity& identity) const;
  // Where target `index`'s mark stands in the last drawing.
  RowAt markOf(int index);
  // Whether the window would stay where it stands with the cursor on target `index`.
  bool landsInView(int index);
  // Whether the window can show target `index` by moving on Down (+1) or
  // Up (-1) from where it stands with no row between passed unseen.
  bool inReach(int index, int delta);
  // The window as it would stand with the cursor on target `index`.
  FrameWindow::Lines viewWithCursor(int index);
  // Whether the window shows the drawing's first (last) row, and with no
  // list or scroll view that goes on that way, the screen's start (end).
  bool windowAtEnd(int direction, const FrameWindow::Lines& view) const;
  bool showsEnd(int direction, const FrameWindow::Lines& view) const;
  // How many rows of the window line `line` of the last drawing takes, and
  // the row below the title bar that row `row` of it is at, shown whole.
  int rowsOf(int line) const;
  int bodyRow(int line, int row) const;
  int targetLine(int index) const;
  // Where the arrows go on from with the cursor on no control: the row the
  // person reads, else the window's top (Down) or foot (Up).
  RowAt readingAt(int delta, const FrameWindow::Lines& view) const;
  // A list scrolled to its end (+1) or start (-1) where its rows show
  // nothing comes back until its last (first) row that shows something is
  // at its foot (top): for the keys, that is where the list ends. True
  // when it moved.
  bool backToDrawnEnd(TableView& list, int direction);
  // Where the content `view` draws now ends (+1) or starts (-1), in its
  // content's coordinates; none when it draws none.
  std::optional<float> drawnEdge(const ScrollView& view, int direction);
  // The list or scroll view target `index` of the last drawing is in, if any.
  std::shared_ptr<ScrollView> scrollerOf(int index) const;
  // Draws the screen for its targets, its lists, forms and pages fitted to
  // the window where it stands (the cursor's line kept drawn), and takes
  // them as places.
  void draw() { drawKeeping(cursorContent()); }
  void drawKeeping(const std::optional<TextScreen::ScrolledLine>& keep);
  // Notes where the window stands in the column after it was fitted to a frame.
  void noteWindow();
  // The window from row `row` of line `line` on (`edge` +1), or up to it (-1).
  void placeWindow(int line, int row, int edge);
  // The window's last rows: the key hints, or the last message.
  std::vector<std::string> keyRows();
  // The line of a form's or page's content the cursor is on in the last drawing, if any.
  std::optional<TextScreen::ScrolledLine> cursorContent() const;
  // Likewise for target `target`.
  std::optional<TextScreen::ScrolledLine> contentOf(int target) const;
  // Puts the cursor on target `index` of the last drawing.
  void setCursor(int index);
  // Takes the cursor off every target of the last drawing.
  void letGo();
  // The screen drawn with the cursor on target `cursor` (-1: none), as the window fits it.
  FrameWindow::Frame drawnFrame(int cursor);
  // How many rows of the window the drawing may take.
  int drawingRows();
  // Fits the window to the frame as it is now: where the person sees it
  // (the keys of a burst act before their frame is written).
  void fitWindow();
  // The lines below the title bar the window shows of the last drawing,
  // where it stands now (not moved for a cursor).
  FrameWindow::Lines linesInView();
  // Puts the cursor where it lands after an action or timers (see above).
  void land();
  // After a resize the window keeps its place in the column; a cursor's
  // control it no longer shows takes the window to itself.
  void windowToCursor();
  // Where the cursor lands on the last drawing for a placing made before
  // (CursorPlaces::landing()), else on the first landing.
  int landingFor(const Placing& placing) const;
  // Where a new screen's cursor starts: its list's current item, else the first.
  int firstLanding() const;
  // Puts the cursor on the field that has the keyboard, if one has.
  void followFocus();
  // Writes the frame, unless it is the one written last and the window
  // still shows it (not `anew`: no resize, no return from a stop).
  void redraw(bool anew = false);
  // A screen left for one that opened over it or in its place: where the
  // cursor was, where the window stood, and the list row of the cursor's
  // control (found again by its item, wherever a reload moved it).
  struct Landing {
    Shown shown;
    Placing placing;
    ColumnPlace windowAt;
    int windowRow = 0;
    int windowEdge = 1;
    std::weak_ptr<TableView> list;
    IndexPath listRow;
    // The row the screen's code last scrolled a list to before it was left.
    std::weak_ptr<ScrollView> askedList;
    std::optional<IndexPath> askedRow;
  };
  // Notes the screen left for one that opens over it or in its place.
  void remember(const Shown& shown, const Placing& placing);
  // Where the cursor was on `shown` when it is a screen left for one that
  // opened, which it is back on now; the screens left after it are forgotten.
  std::optional<Landing> takeLanding(const Shown& shown);
  // Back on a screen left before: the window shows what its own code
  // scrolled to, else where it stood; the cursor on the listing the screen
  // scrolled to where that is another than it scrolled to before it was
  // left (the listing last viewed), else on the control it was on, its row
  // brought into the window.
  void backOnScreen(const Landing& back);
  // Scrolls the list of the landing's row to show that row's item.
  void bringRow(const Landing& back);
  // The last row a list of the last drawing was scrolled to by its screen's
  // code, and that list; none when no list was.
  std::pair<std::shared_ptr<ScrollView>, std::optional<IndexPath>> lastAskedRowDrawn() const;
  // A screen just opened: where its code scrolled its lists and pages
  // (from their start where it scrolled none), the cursor on its first control.
  void startOnScreen();
  void startCursor();
  // The list of target `index` where it is its list's current item, else none.
  std::shared_ptr<ScrollView> currentsScroller(int index) const;
  // Its lists and pages at their start, but for `kept` and those the
  // screen scrolled since it opened.
  void showFromTheStart(const std::shared_ptr<ScrollView>& kept);
  // Notes the lists and pages of the screens shown until now when `shown`
  // opens something over them, which then leaves them where they stand.
  void noteScreensUnder(const Shown& shown);
  // The scrolls the screen's code asked of the lists and pages drawn since
  // the cursor last landed, each view's in the order asked.
  using Asked = std::vector<std::pair<std::shared_ptr<ScrollView>, std::vector<ScrollView::AskedScroll>>>;
  Asked freshAsks() const;
  // Adds them to those of the screen just opened.
  void takeOpeningAsks(const Asked& asked);
  // Shows them as the window's rows: a row at the top (middle, bottom) of
  // the list's part of the window, or the least move that shows it whole,
  // asked again once the list is fitted to the window, and an offset as it
  // was asked: as a screen opens (or is gone back to), a list's offset as
  // the row it put at the top; later (after a key, a resize) as it stands.
  void showAsked(const Asked& asked, bool opening = true);
  void showAsked(ScrollView& scroller, const ScrollView::AskedScroll& ask, bool opening);
  // A list's offset asked as the row it put at the list's top (its last row
  // at its foot, where it was the list's end); no row where none lies there.
  static ScrollView::AskedScroll offsetAsRow(TableView& list, const ScrollView::AskedScroll& ask);
  // The last of them that scrolled a list to a row, and the line of the
  // last drawing that row is on (-1: none).
  const ScrollView::AskedScroll* lastAskedRow(const Asked& asked, int* line) const;
  // The target of the list row the last of them scrolled to, -1: none.
  int askedRowTarget(const Asked& asked) const;
  // A window too short to show that row from the screen's start goes to it.
  void windowToAskedRow(const Asked& asked);

  ScreenDriver driver_;
  std::ostream& out_;
  int cursor_ = 0;
  // The places of the last drawing, and those when the cursor was last put.
  CursorPlaces places_;
  Placing placed_;
  // The control the cursor stood on last in a run of page keys one way
  // (pagedWay_, 0 outside such a run): the keys land it only further on.
  std::optional<TextScreen::Identity> pagedFrom_;
  int pagedWay_ = 0;
  // The row of the window each line of the last drawing starts at when the
  // drawing is shown whole, and its end last.
  std::vector<int> rowStarts_;
  Shown shown_;
  // The screens left for one that opened, the latest last: the way back.
  std::vector<Landing> landings_;
  // The stamp of the last scroll asked before the cursor last landed
  // (ScrollView::lastAskStamp()): those after it are the screen's fresh ones.
  uint64_t asksTaken_ = 0;
  // The scrolls the screen just opened asked: until a key its lists and
  // pages show them, in the window's terms whatever its size, the others
  // their start.
  Asked openedAsks_;
  std::string message_;
  // The frame written last.
  std::string written_;
  double longestWait_ = 120;
  TerminalSize::Size size_;
  FrameWindow window_;
  TerminalFit fit_;
  // Where the window stands in the screen's column of lines: from row
  // windowRow_ of the line at windowAt_ on (windowEdge_ +1; none: the
  // screen's start), or, after the keys up, up to that row (-1; none: the
  // screen's end). Kept so, the window stays where the last key left it
  // while the lists, forms and pages are fitted to it again.
  ColumnPlace windowAt_;
  int windowRow_ = 0;
  int windowEdge_ = 1;
  // With the cursor on no control, where the person reads: the first (last)
  // row the last key brought into sight down (up).
  ColumnPlace reading_;
  int readingRow_ = 0;
  TerminalKeyReader reader_;
  // Keys read together and not yet acted on.
  std::deque<KeyPress> pending_;
  // Until when they wait for the work they await (longestWait_ from the
  // burst's first wait).
  std::optional<std::chrono::steady_clock::time_point> burstDue_;
  // Until when a held Escape waits for the rest of a sequence.
  std::optional<std::chrono::steady_clock::time_point> escapeDue_;
  // The next frame is written whole (Ctrl-L), though the window may show it.
  bool anew_ = false;
  // The screen shown opened and no key came since: it stays at its start.
  bool justOpened_ = false;
  // The lists and pages of the screens under the one that opened over them.
  std::vector<std::weak_ptr<ScrollView>> under_;
  // A frame was made: the window's size is known.
  bool framed_ = false;
};

}  // namespace kestrova
