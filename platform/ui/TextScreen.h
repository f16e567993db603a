#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class AlertController;
class BarButtonItem;
class Control;
class NavigationBar;
class RangeSlider;
class ScrollView;
class SlideOutContainer;
class TableView;
class View;
class ViewController;
class WebView;
class Window;

// Draws a window's visible screen as text, top to bottom: the navigation bar
// (back button, title, bar buttons), then the screen's views in reading order
// (labels, [buttons], {fields}, the search bar, segments and tabs, range
// sliders with their nudge buttons, (pictures) that carry an accessibility
// label, table rows numbered #0, #1, ... across sections, the lines of a web
// page within its view with its [links]), the toolbar, the side menu first when it is revealed, and
// alerts and sheets on top with numbered buttons. While an alert is up only
// its buttons can be pressed. Views side by side on one row share a line (a
// switch beside its name). Every line starts with two columns for the cursor
// ("> "); a later target on a line is marked by a ">" just before it. A
// disabled control is drawn in parentheses and keeps its place among the
// targets; a bar button tinted with a colour that shows nothing is left out. A field is pressed by its name (its accessibility label, else its
// placeholder). A control of a kind of its own (an advert strip), and a page,
// label or picture that takes a single tap (the notification strip), is one
// button named by the text it shows. A row that shows nothing is left out; a
// row that does nothing when pressed (TableViewDelegate::rowResponds) is read
// without its number and is no target; one whose press opens nothing
// (TableViewDelegate::rowOpensSomething) is a target that says so once
// pressed. A scroll view shows only what lies within it, with "... more
// above" and "... more below" where its content goes on (a list's, where
// rows that would be drawn lie); a list's rows in sight are drawn whole, also
// where the list reaches past the screen's foot. A text longer than the longest one asked
// for (a terminal's window holds only so much) is cut, and ends in "...".
//
// Besides the text it lists what a person can activate, in drawing order,
// for the terminal driver.
class TextScreen {
 public:
  enum class TargetKind { Back, BarButton, Button, Row, Segment, Tab, Link, AlertButton, Field, SearchBar, Switch,
                          Slider };
  // What a target acts on, the same from one drawing to the next while the
  // control stays: the view (or bar item, alert, ...) and the item of it
  // (a row, a segment, a button of an alert). The object is known by its
  // serial, never by its address, which a freed object hands on to the next
  // one made. Made from the object, as `{button}` or `{&table, row}`.
  struct Identity {
    Identity() = default;
    Identity(const View* view, long part = 0);
    Identity(const BarButtonItem* barItem, long part = 0);
    Identity(const ViewController* screen, long part = 0);

    uint64_t object = 0;  // the object's serial; 0 for none
    long item = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Target {
    TargetKind kind = TargetKind::Button;
    std::string label;
    std::function<bool()> activate;
    bool enabled = true;
    // An adjustable control (a slider): moved by steps of a hundredth of its
    // range, or set to a value; empty for others.
    std::function<bool(int steps)> adjust;
    std::function<bool(float value)> setValue;
    // A field or search bar that has the keyboard now.
    bool focused = false;
    Identity identity;
    // The list or scroll view the target is drawn in (the innermost), if any.
    std::weak_ptr<ScrollView> scroller;
    // The list's or grid's current item (its selected row or item).
    bool current = false;
    // The item of the list row or grid item it is drawn in, which its
    // controls belong to, numbered or not: as the list names it
    // (TableViewDelegate::itemOfRow), else a grid item's name, else what the
    // row shows first, with its controls' states left out (a slider's
    // values, a switch's mark); "" outside a list's rows.
    std::string row;
    // Other texts a person may call it by: the whole text drawn for it and
    // its parts, where they differ from its label (a tile, an advert strip).
    std::vector<std::string> otherNames;
    // What a person is told once it has been pressed, where nothing shows
    // for the press (a row that only keeps a note of it); empty for others.
    std::string notice;
    // After render: the line it is drawn on.
    int line = -1;
  };
  // What a line draws of a list's or scroll view's content: the innermost
  // one, and where that content lies in it (content coordinates); the
  // marks "... more above" and "... more below" are its lines too, without
  // content.
  struct ScrolledLine {
    std::weak_ptr<ScrollView> scroller;
    float top = 0;
    float bottom = 0;
    bool content = false;
    // Of a mark: which way the content goes on (-1 above, +1 below).
    int goesOn = 0;
  };
  // A list's row as drawn: the list, the row, and the line it is drawn on.
  struct DrawnRow {
    std::weak_ptr<TableView> table;
    IndexPath indexPath;
    int line = -1;
  };

  explicit TextScreen(std::shared_ptr<Window> window);

  // The screen as text; the target at `cursor` (if any) gets the "> " mark.
  // Control characters in the drawn texts are escaped.
  std::string render(int cursor = -1);
  // Texts longer than `bytes` are cut there (at a character's start); by
  // default none is.
  void setLongestText(size_t bytes) { longestText_ = bytes; }
  // A form (a plain scroll view: not a list, grid, web page, pager or
  // zooming view) is drawn whole, whatever part of it its bounds show, as
  // the terminal's column of lines, which its window goes over; by default
  // only what its bounds show, with its marks.
  void setFormsWhole(bool whole) { formsWhole_ = whole; }
  // The first line is the title bar's, empty where the screen shows none
  // (the side menu), so that the terminal, which keeps the bar in sight,
  // keeps no other line there; by default the first line is what comes first.
  void setTitleBarFirst(bool first) { titleBarFirst_ = first; }
  const std::vector<Target>& targets() const { return targets_; }
  // After render: the line the cursor is on, and the first line of the
  // screen, alert or sheet presented over another one (-1: none).
  int cursorLine() const { return cursorLine_; }
  // After render: where the cursor's mark stands in its line, in bytes (-1: no cursor).
  int cursorColumn() const { return cursorColumn_; }
  int presentedFrom() const { return presentedFrom_; }
  // After render: the rows of the lists drawn, top to bottom; not those of
  // a list behind what is presented on top, nor behind the side menu.
  const std::vector<DrawnRow>& drawnRows() const { return drawnRows_; }
  // After render: for each line, what it draws of a list or scroll view
  // (no scroller: it is drawn outside them).
  const std::vector<ScrolledLine>& scrolledLines() const { return scrolledLines_; }
  // After render: the labels of what lies behind the presented screen, alert
  // or open side menu, which take no taps now, and the name of what covers them.
  const std::vector<std::string>& coveredLabels() const { return coveredLabels_; }
  const std::string& coveredBy() const { return coveredBy_; }
  // Whether the side menu is open.
  bool isMenuOpen() const { return menuOpen_; }
  // The first table in the drawing (what "row N" means), if any.
  std::shared_ptr<TableView> primaryTable() const { return primaryTable_.lock(); }
  // The first scroll view in the drawing whose content goes on past it, if any.
  std::shared_ptr<ScrollView> primaryScrollView() const { return primaryScrollView_.lock(); }
  // The alert or sheet on top, if any.
  std::shared_ptr<AlertController> topAlert() const;
  // Shows, below the screen, what the application hands to the system from
  // now on (Application::openedURLs and handedOver); at first, what it
  // handed after construction.
  void showHandOversFromNow();

 private:
  struct Block;
  // Where a target starts in a line's text.
  struct Spot {
    size_t at;
    int target;
  };
  struct Line {
    Line() = default;
    Line(std::string shownText, int target = -1) : text(std::move(shownText)), steady(text), target(target) {}

    std::string text;
    // The text with what shows a control's state (a slider's values, a
    // switch's mark, a field's text) put in a form that does not change:
    // what a list's row is known by while a person works its controls.
    std::string steady;
    int target = -1;          // the first target: the cursor marks the line
    std::vector<Spot> spots;  // every target in the text, where it starts
    TableView* list = nullptr;  // the list whose row the line draws, if any
    IndexPath row;
    // The innermost list or scroll view whose content the line draws, and
    // where that content lies in it; a mark of it has none.
    ScrollView* scroller = nullptr;
    float top = 0;
    float bottom = 0;
    // A mark, and which way it says the content goes on (-1 above, +1 below).
    bool mark = false;
    int goesOn = 0;
    // The navigation bar's line.
    bool bar = false;

    // Appends a piece of text, which starts `target` when one is given.
    void add(const std::string& piece, int target = -1);
    // Appends a piece that shows a control's state; `steadyPiece` stands
    // for it in the steady text.
    void addState(const std::string& piece, const std::string& steadyPiece, int target = -1);
    // Appends another line's text and its targets.
    void add(const Line& other);
    std::vector<Spot> allSpots() const;
    // Takes it as drawn from `scrolled`'s content between `top` and `bottom`.
    void drawsContent(ScrollView& scrolled, float top, float bottom);
    // A mark of `scrolled`: "... more above" (`goesOn` -1) or "... more below" (+1).
    static Line markOf(ScrollView& scrolled, int goesOn);
  };

  void renderController(const std::shared_ptr<ViewController>& controller, std::vector<Line>& out);
  // A screen's views side by side share a line; inside a cell or a bar each view keeps its own part.
  void renderTree(View& view, std::vector<Line>& out, bool rowsShareLines = false);
  // The blocks collected (adding the targets from `base` on) as lines, top
  // to bottom, the targets numbered in that order; `top`: where the top of
  // what they lie in is in the window.
  void arrange(std::vector<Block>& blocks, size_t base, std::vector<Line>& out, bool rowsShareLines, float top);
  // Sets each block's line.
  void placeOnLines(std::vector<Block>& blocks, float top) const;
  // `clip`: the window area the enclosing scroll views show (none: the screen being drawn).
  void collect(View& view, std::vector<Block>& blocks, const std::optional<Rect>& clip = std::nullopt);
  void collectScrolled(ScrollView& scroll, const Rect& rect, std::vector<Block>& blocks);
  // Whether `scroll` is a form drawn whole (setFormsWhole).
  bool drawsWhole(const ScrollView& scroll) const;
  bool describe(View& view, std::vector<Line>& lines);
  Line describeBar(NavigationBar& navBar);
  void addBarItem(Line& line, const std::shared_ptr<BarButtonItem>& item);
  void renderTable(TableView& table, std::vector<Line>& lines);
  // Whether a row out of sight shows anything: one that shows nothing is not drawn.
  bool rowShowsSomething(TableView& table, IndexPath indexPath);
  // Whether the rows before (`step` -1) or after (+1) those in sight show
  // anything, reading a few of them; past those the list is taken to go on.
  bool moreRows(TableView& table, const std::vector<IndexPath>& visible, int step);
  void describeRangeSlider(RangeSlider& range, std::vector<Line>& lines);
  void describeControl(Control& control, std::vector<Line>& lines);
  static bool takesTapsAsWhole(const View& view);
  // One button "[line one | line two]" for a view pressed as a whole, named
  // by what it shows, else by its accessibility label; pressing it taps its middle.
  void describeAsButton(View& view, const std::vector<Line>& inner, bool enabled, std::vector<Line>& lines);
  static void addOtherName(Target& target, const std::string& name);
  void renderPage(WebView& web, std::vector<Line>& lines);
  void renderAlert(AlertController& alert, std::vector<Line>& out);
  int addTarget(TargetKind kind, std::string label, Identity identity, std::function<bool()> activate,
                bool enabled = true);
  // Targets from `first` on that have no scroll view yet are drawn in `scroller`.
  void setScroller(size_t first, ScrollView& scroller);
  // Drops the targets from `first` on (what a presented screen covers); their
  // lines stay, without the cursor marks.
  void coverTargets(size_t first, std::vector<Line>& lines, const std::string& coveredBy);
  // The side menu, and below a rule the name of the screen it covers.
  void renderMenu(SlideOutContainer& container, std::vector<Line>& out);
  void renumber(std::vector<Line>& lines, const std::vector<int>& renumbered, size_t base);
  void dropSliderValueLabels(std::vector<Block>& blocks) const;
  static bool sameRow(const Block& a, const Block& b);
  void joinRow(Line& row, const Line& next);
  // The line with its cursor column; `mark` is set to where the cursor's
  // mark stands when it is on the line.
  std::string draw(const Line& line, int cursor, size_t* mark) const;
  // The text as drawn: cut to the longest text, if it is longer.
  std::string shown(std::string_view text) const;

  std::shared_ptr<Window> window_;
  Rect clip_;  // views outside the screen being drawn are left out
  std::vector<Target> targets_;
  std::weak_ptr<TableView> primaryTable_;
  std::weak_ptr<ScrollView> primaryScrollView_;
  size_t openedURLsFrom_ = 0;
  int cursorLine_ = -1;
  int cursorColumn_ = -1;
  // Inside a list row's cell while it is drawn.
  bool inTableRow_ = false;
  int presentedFrom_ = -1;
  std::vector<DrawnRow> drawnRows_;
  std::vector<ScrolledLine> scrolledLines_;
  std::vector<std::string> coveredLabels_;
  std::string coveredBy_;
  bool menuOpen_ = false;
  size_t handedOverFrom_ = 0;
  size_t longestText_ = std::numeric_limits<size_t>::max();
  bool formsWhole_ = false;
  bool titleBarFirst_ = false;
};

}  // namespace kestrova
