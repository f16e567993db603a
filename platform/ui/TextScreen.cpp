#include "platform/ui/TextScreen.h"

#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/AsciiText.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageLines.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/ScreenCover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrova {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// A text handed to the system, as one line of at most kHandOverWidth
// characters: its lines joined by " / ", other control characters blanked.
constexpr size_t kHandOverWidth = 100;

std::string oneLine(const std::string& text) {
  std::string out;
  size_t characters = 0;
  for (const std::string& line : splitLines(text)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!out.empty()) {
      out += " / ";
      characters += 3;
    }
    for (char c : line) {
      const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
      if (!isUtf8Continuation(c) && ++characters > kHandOverWidth) return out + "...";
      out += control ? ' ' : c;
    }
  }
  return out;
}

std::string percent(float progress) { return fmt::format("{}%", static_cast<int>(std::lround(progress * 100))); }

std::string bar(float progress) {
  const int filled = static_cast<int>(std::lround(progress * 10));
  return "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(10 - filled), '-') + "] " +
         percent(progress);
}

std::string bullets(const std::string& text) {
  std::string out;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out += '*';
  }
  return out;
}

// A field's text, with "_" where the keyboard types; an empty field shows
// its placeholder between tildes ("~Your Name~"), as parentheses mark what
// cannot be used now.
std::string fieldText(const std::string& text, const std::string& placeholder, bool focused) {
  if (focused) return text + "_";
  return text.empty() && !placeholder.empty() ? "~" + placeholder + "~" : text;
}

// What a person calls a field: its accessibility label, else its placeholder.
std::string fieldName(const View& field, const std::string& placeholder) {
  return field.accessibilityLabel().empty() ? placeholder : field.accessibilityLabel();
}

// A grid item's number across sections, for telling items apart.
long flatIndex(IndexPath ip) { return static_cast<long>(ip.section) * 1'000'003L + ip.row; }

// Targets hold the views they act on, so a view that goes meanwhile stays valid.
template <typename T>
std::shared_ptr<T> shared(T* view) {
  return std::static_pointer_cast<T>(view->weak_from_this().lock());
}

}  // namespace

struct TextScreen::Block {
  Rect rect;
  std::vector<Line> lines;
  size_t firstTarget = 0;  // the targets this block added, [firstTarget, endTarget)
  size_t endTarget = 0;
  bool sideBySide = true;  // may share a line with a view beside it
  Rect frame;              // the whole view's, in the window, where the rectangle is the part in sight
  bool picture = false;    // a picture read out by what it shows
  float line = 0;          // the line it reads on: whole points down from the top of what is arranged
};

TextScreen::Identity::Identity(const View* view, long part) : object(view->serial()), item(part) {}

TextScreen::Identity::Identity(const BarButtonItem* barItem, long part) : object(barItem->serial()), item(part) {}

TextScreen::Identity::Identity(const ViewController* screen, long part) : object(screen->serial()), item(part) {}

TextScreen::TextScreen(std::shared_ptr<Window> window) : window_(std::move(window)) { showHandOversFromNow(); }

void TextScreen::showHandOversFromNow() {
  openedURLsFrom_ = Application::shared().openedURLs().size();
  handedOverFrom_ = Application::shared().handedOver().size();
}

std::shared_ptr<AlertController> TextScreen::topAlert() const {
  if (!window_) return nullptr;
  return std::dynamic_pointer_cast<AlertController>(window_->topViewController());
}

int TextScreen::addTarget(TargetKind kind, std::string label, Identity identity, std::function<bool()> activate,
                          bool enabled) {
  Target target;
  target.kind = kind;
  target.label = std::move(label);
  target.activate = std::move(activate);
  target.enabled = enabled;
  target.identity = identity;
  targets_.push_back(std::move(target));
  return static_cast<int>(targets_.size()) - 1;
}

void TextScreen::setScroller(size_t first, ScrollView& scroller) {
  const auto shared = std::static_pointer_cast<ScrollView>(scroller.weak_from_this().lock());
  for (size_t i = first; i < targets_.size(); ++i) {
    if (!targets_[i].scroller.lock()) targets_[i].scroller = shared;
  }
}

void TextScreen::coverTargets(size_t below, std::vector<Line>& lines, const std::string& coveredBy) {
  for (size_t i = 0; i < below; ++i) coveredLabels_.push_back(targets_[i].label);
  coveredBy_ = coveredBy;
  const int shift = static_cast<int>(below);
  targets_.erase(targets_.begin(), targets_.begin() + shift);
  for (auto& line : lines) {
    line.spots = line.allSpots();
    std::erase_if(line.spots, [shift](const Spot& s) { return s.target < shift; });
    for (auto& spot : line.spots) spot.target -= shift;
    line.target = line.target >= shift ? line.target - shift : -1;
  }
}

void TextScreen::Line::add(const std::string& piece, int t) { addState(piece, piece, t); }

void TextScreen::Line::addState(const std::string& piece, const std::string& steadyPiece, int t) {
  if (t >= 0) {
    spots.push_back({text.size(), t});
    if (target < 0) target = t;
  }
  text += piece;
  steady += steadyPiece;
}

void TextScreen::Line::add(const Line& other) {
  const size_t base = text.size();
  for (const Spot& spot : other.allSpots()) spots.push_back({base + spot.at, spot.target});
  if (target < 0) target = other.target;
  text += other.text;
  steady += other.steady;
}

void TextScreen::Line::drawsContent(ScrollView& scrolled, float from, float to) {
  scroller = &scrolled;
  top = from;
  bottom = to;
}

TextScreen::Line TextScreen::Line::markOf(ScrollView& scrolled, int goesOn) {
  Line line(goesOn < 0 ? "  ... more above" : "  ... more below");
  line.scroller = &scrolled;
  line.mark = true;
  line.goesOn = goesOn;
  return line;
}

// A line made as {text, target} holds its target at its start.
std::vector<TextScreen::Spot> TextScreen::Line::allSpots() const {
  std::vector<Spot> all = spots;
  const bool listed = std::any_of(all.begin(), all.end(), [this](const Spot& s) { return s.target == target; });
  if (target >= 0 && !listed) all.insert(all.begin(), Spot{0, target});
  return all;
}

std::string TextScreen::shown(std::string_view text) const {
  if (text.size() <= longestText_) return std::string(text);
  size_t end = longestText_;
  while (end > 0 && isUtf8Continuation(text[end])) --end;
  return std::string(text.substr(0, end)) + "...";
}

// The line with its cursor column: "> " when the cursor is on the line's
// first target (but a link after text), else a ">" just before the target
// it is on.
std::string TextScreen::draw(const Line& line, int cursor, size_t* mark) const {
  constexpr size_t kCursorColumns = 2;
  const auto spots = line.allSpots();
  const auto at = std::find_if(spots.begin(), spots.end(), [cursor](const Spot& spot) { return spot.target == cursor; });
  // At the line's start, but for a link in a page's text: just before it,
  // where it stands in the paragraph however far down the text wraps.
  const bool inText = at != spots.end() && at->at > 0 && cursor >= 0 && static_cast<size_t>(cursor) < targets_.size() &&
                      targets_[static_cast<size_t>(cursor)].kind == TargetKind::Link;
  if (cursor >= 0 && line.target == cursor && !inText) {
    *mark = 0;
    return "> " + line.text;
  }
  std::string text = line.text;
  for (const Spot& spot : line.allSpots()) {
    if (cursor < 0 || spot.target != cursor || spot.at > text.size()) continue;
    if (spot.at > 0 && text[spot.at - 1] == ' ') {
      text[spot.at - 1] = '>';
      *mark = kCursorColumns + spot.at - 1;
    } else {
      text.insert(spot.at, ">");
      *mark = kCursorColumns + spot.at;
    }
    break;
  }
  return "  " + text;
}

void TextScreen::renumber(std::vector<Line>& lines, const std::vector<int>& renumbered, size_t base) {
  auto map = [&](int t) { return t >= static_cast<int>(base) ? renumbered[static_cast<size_t>(t)] : t; };
  for (auto& line : lines) {
    line.target = line.target >= 0 ? map(line.target) : -1;
    for (auto& spot : line.spots) spot.target = map(spot.target);
  }
}

std::string TextScreen::render(int cursor) {
  targets_.clear();
  primaryTable_.reset();
  primaryScrollView_.reset();
  cursorLine_ = -1;
  cursorColumn_ = -1;
  presentedFrom_ = -1;
  drawnRows_.clear();
  scrolledLines_.clear();
  coveredLabels_.clear();
  coveredBy_.clear();
  menuOpen_ = false;
  if (!window_) return {};
  clip_ = window_->bounds();
  window_->layoutNow();
  const auto stack = window_->presentationStack();
  size_t first = 0;
  for (size_t i = 0; i < stack.size(); ++i) {
    if (i == 0 || stack[i]->modalPresentationStyle() == ViewController::PresentationStyle::FullScreen) first = i;
  }
  std::vector<Line> lines;
  for (size_t i = first; i < stack.size(); ++i) {
    auto* alert = dynamic_cast<AlertController*>(stack[i].get());
    if (i == first) {
      renderController(stack[i], lines);
      continue;
    }
    // Only what is presented on top takes taps: drop every target below it.
    presentedFrom_ = static_cast<int>(lines.size());
    const size_t below = targets_.size();
    primaryTable_.reset();
    primaryScrollView_.reset();
    if (alert) {
      renderAlert(*alert, lines);
    } else {
      renderController(stack[i], lines);
    }
    coveredLabels_.clear();
    coverTargets(below, lines, alert ? alert->alertTitle() : stack[i]->title());
  }
  const auto& opened = Application::shared().openedURLs();
  for (size_t i = openedURLsFrom_; i < opened.size(); ++i) {
    const bool opens = Application::shared().canOpenURL(opened[i]);
    lines.push_back({(opens ? "(opened " : "(nothing opens ") + shown(opened[i]) + ")", -1});
  }
  const auto& handed = Application::shared().handedOver();
  for (size_t i = handedOverFrom_; i < handed.size(); ++i) lines.push_back({"(" + oneLine(handed[i]) + ")", -1});
  if (titleBarFirst_ && (lines.empty() || !lines.front().bar)) {
    lines.insert(lines.begin(), Line{});
    if (presentedFrom_ >= 0) ++presentedFrom_;
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const Spot& spot : lines[i].allSpots()) {
      if (spot.target < 0 || static_cast<size_t>(spot.target) >= targets_.size()) continue;
      targets_[static_cast<size_t>(spot.target)].line = static_cast<int>(i);
      if (spot.target == cursor) cursorLine_ = static_cast<int>(i);
    }
    if (lines[i].list && static_cast<int>(i) >= presentedFrom_) {
      drawnRows_.push_back({shared(lines[i].list), lines[i].row, static_cast<int>(i)});
    }
    ScrolledLine scrolled;
    if (lines[i].scroller) {
      scrolled = {shared(lines[i].scroller), lines[i].top, lines[i].bottom, !lines[i].mark, lines[i].goesOn};
    }
    scrolledLines_.push_back(std::move(scrolled));
    // Texts come from files and servers: no control character reaches the terminal.
    size_t mark = std::string::npos;
    const std::string marked = draw(lines[i], cursor, &mark);
    std::string drawn = ControlCharacters::escaped(marked);
    if (mark != std::string::npos) {
      cursorColumn_ = static_cast<int>(ControlCharacters::escaped(std::string_view(marked).substr(0, mark)).size());
    }
    while (!drawn.empty() && drawn.back() == ' ') drawn.pop_back();
    out += drawn;
    out += '\n';
  }
  return out;
}

// While the side menu is open only its entries take taps, as on the phone,
// where a touch on the screen beside it closes it: the screen behind is named
// below a rule, and its targets are kept only as covered labels.
void TextScreen::renderMenu(SlideOutContainer& container, std::vector<Line>& out) {
  menuOpen_ = true;
  renderController(container.rearViewController(), out);
  const auto table = primaryTable_;
  const auto scrolled = primaryScrollView_;
  const size_t before = targets_.size();
  std::vector<Line> behind;
  renderController(container.frontViewController(), behind);
  for (size_t i = before; i < targets_.size(); ++i) coveredLabels_.push_back(targets_[i].label);
  coveredBy_ = "the side menu";
  targets_.erase(targets_.begin() + static_cast<std::ptrdiff_t>(before), targets_.end());
  primaryTable_ = table;
  primaryScrollView_ = scrolled;
  std::string name;
  const auto& front = container.frontViewController();
  if (auto* stack = dynamic_cast<NavigationController*>(front.get())) {
    name = stack->navigationBar().title();
    if (name.empty() && stack->topViewController()) name = stack->topViewController()->title();
  } else if (front) {
    name = front->title();
  }
  out.push_back({"--------" + (name.empty() ? std::string() : " (" + name + ")"), -1});
}

void TextScreen::renderController(const std::shared_ptr<ViewController>& controller, std::vector<Line>& out) {
  if (!controller || !controller->isViewLoaded()) return;
  auto* container = dynamic_cast<SlideOutContainer*>(controller.get());
  if (container && container->isRevealed()) {
    renderMenu(*container, out);
    return;
  }
  // The screen is drawn whole, also when the side menu pushed it partly off
  // the window; what lies outside the screen's own frame is not.
  const Rect saved = clip_;
  const Rect frame = controller->view()->frameInWindow();
  clip_ = frame.isEmpty() ? window_->bounds() : frame;
  renderTree(*controller->view(), out, true);
  clip_ = saved;
}

void TextScreen::renderTree(View& view, std::vector<Line>& out, bool rowsShareLines) {
  const size_t base = targets_.size();
  std::vector<Block> blocks;
  collect(view, blocks);
  arrange(blocks, base, out, rowsShareLines, view.frameInWindow().minY());
}

void TextScreen::arrange(std::vector<Block>& blocks, size_t base, std::vector<Line>& out, bool rowsShareLines,
                         float top) {
  dropSliderValueLabels(blocks);
  placeOnLines(blocks, top);
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
    return a.line != b.line ? a.line < b.line : a.rect.minX() < b.rect.minX();
  });
  // Number the targets in drawing order, so the cursor moves down the screen.
  std::vector<Target> ordered(std::make_move_iterator(targets_.begin()),
                              std::make_move_iterator(targets_.begin() + static_cast<std::ptrdiff_t>(base)));
  std::vector<int> renumbered(targets_.size(), -1);
  for (const auto& block : blocks) {
    for (size_t t = block.firstTarget; t < block.endTarget; ++t) {
      renumbered[t] = static_cast<int>(ordered.size());
      ordered.push_back(std::move(targets_[t]));
    }
  }
  targets_ = std::move(ordered);
  const Block* previous = nullptr;
  for (auto& block : blocks) {
    renumber(block.lines, renumbered, base);
    if (block.lines.empty()) continue;
    if (rowsShareLines && previous && sameRow(*previous, block) && !out.empty()) {
      joinRow(out.back(), block.lines.front());
    } else {
      out.insert(out.end(), block.lines.begin(), block.lines.end());
    }
    previous = &block;
  }
}

// Lines are counted from the top of what is arranged, not of the window: a
// row or a form scrolled by part of a point reads as it does elsewhere. In a
// row, a picture beside a text and within its height reads on the text's
// line, left to right: where the row puts it along the text (centred, so
// lower in a taller row, or at the top) changes nothing a person reads.
void TextScreen::placeOnLines(std::vector<Block>& blocks, float top) const {
  for (Block& block : blocks) block.line = std::floor(block.rect.minY() - top);
  if (!inTableRow_) return;
  for (Block& picture : blocks) {
    if (!picture.picture || picture.lines.empty()) continue;
    for (const Block& text : blocks) {
      const bool beside = !text.picture && text.sideBySide && !text.lines.empty() &&
                          text.rect.minY() <= picture.rect.minY() && picture.rect.maxY() <= text.rect.maxY();
      if (beside) picture.line = std::min(picture.line, text.line);
    }
  }
}

// A label over a slider's track that reads the slider's value (a value
// that follows the thumb) says again what the slider's "<20>" says: it is
// left out.
void TextScreen::dropSliderValueLabels(std::vector<Block>& blocks) const {
  for (const Block& slider : blocks) {
    const bool isSlider = slider.endTarget == slider.firstTarget + 1 && slider.lines.size() == 1 &&
                          targets_[slider.firstTarget].kind == TargetKind::Slider;
    if (!isSlider) continue;
    for (Block& label : blocks) {
      const bool plainText = label.firstTarget == label.endTarget && label.lines.size() == 1;
      const float centre = label.rect.minX() + label.rect.width() / 2;
      const bool overTrack = centre >= slider.rect.minX() && centre <= slider.rect.maxX() &&
                             label.rect.maxY() <= slider.rect.minY() + 1 &&
                             label.rect.minY() >= slider.rect.minY() - slider.rect.height();
      if (plainText && overTrack && "<" + label.lines.front().text + ">" == slider.lines.front().text) {
        label.lines.clear();
      }
    }
  }
}

// Views side by side: one line each, tops on the same point.
bool TextScreen::sameRow(const Block& a, const Block& b) {
  return a.sideBySide && b.sideBySide && a.lines.size() == 1 && b.lines.size() == 1 && a.line == b.line;
}

// Adds a view's line to the row's line. A switch or slider without a name of
// its own is named by the text before it, as its label reads.
void TextScreen::joinRow(Line& row, const Line& next) {
  for (const Spot& spot : next.allSpots()) {
    Target& target = targets_[static_cast<size_t>(spot.target)];
    const bool control = target.kind == TargetKind::Switch || target.kind == TargetKind::Slider;
    if (control && target.label.empty() && row.spots.empty() && row.target < 0) target.label = row.text;
  }
  row.add(" ");
  row.add(next);
  if (!row.scroller) {
    row.scroller = next.scroller;
    row.top = next.top;
    row.bottom = next.bottom;
    row.mark = next.mark;
    row.goesOn = next.goesOn;
  } else if (row.scroller == next.scroller && !row.mark && !next.mark) {
    // The line draws the content of both.
    row.top = std::min(row.top, next.top);
    row.bottom = std::max(row.bottom, next.bottom);
  }
}

void TextScreen::collect(View& view, std::vector<Block>& blocks, const std::optional<Rect>& clip) {
  if (view.isHidden() || view.alpha() <= 0) return;
  const Rect frame = view.frameInWindow();
  if (!frame.isEmpty() && !frame.intersects(clip.value_or(clip_))) return;
  // A view is placed by the part of it in sight: a field half scrolled out
  // of a form comes after the form's "more above", where a person sees it.
  const Rect rect = frame.isEmpty() ? frame : ScreenCover::overlap(frame, clip.value_or(clip_));
  auto* container = dynamic_cast<SlideOutContainer*>(view.viewController());
  Block block{rect, {}, targets_.size(), 0, true, frame};
  if (container && container->isRevealed()) {
    renderController(container->weak_from_this().lock(), block.lines);
    block.endTarget = targets_.size();
    blocks.push_back(std::move(block));
    return;
  }
  if (describe(view, block.lines)) {
    if (takesTapsAsWhole(view)) {
      std::vector<Line> drawn = std::move(block.lines);
      targets_.resize(block.firstTarget);
      block.lines.clear();
      describeAsButton(view, drawn, view.isUserInteractionEnabled(), block.lines);
    } else {
      block.picture = dynamic_cast<ImageView*>(&view) != nullptr;
    }
    block.endTarget = targets_.size();
    blocks.push_back(std::move(block));
    return;
  }
  if (auto* scroll = dynamic_cast<ScrollView*>(&view)) {
    // What it shows is drawn whole, also where it reaches past the screen's
    // foot (a terminal's window holds more of a form), as a list's rows are.
    const Rect shown = clip ? rect : Rect(rect.minX(), rect.minY(), rect.width(), std::max(rect.maxY(), frame.maxY()) - rect.minY());
    collectScrolled(*scroll, shown, blocks);
    return;
  }
  // A view that clips to its bounds shows nothing of its subviews beyond them.
  const std::optional<Rect> within = view.clipsToBounds() ? std::optional(ScreenCover::overlap(frame, clip.value_or(clip_))) : clip;
  auto children = view.subviews();
  for (size_t i = 0; i < children.size(); ++i) {
    if (!ScreenCover::hidesSibling(children, i, within.value_or(clip_))) collect(*children[i], blocks, within);
  }
}

// A plain scroll view: what lies within it, the views its edges cut drawn
// whole with those beside them (a caption beside the half of a field in
// sight), and marks where its content goes on above or below. Its views
// are drawn together, in their order within it, whatever lies beside or
// below it on the screen.
bool TextScreen::drawsWhole(const ScrollView& scroll) const {
  return formsWhole_ && !dynamic_cast<const TableView*>(&scroll) && !dynamic_cast<const CollectionView*>(&scroll) &&
         !dynamic_cast<const WebView*>(&scroll) && !scroll.isPagingEnabled() &&
         !(scroll.maximumZoomScale() > scroll.minimumZoomScale());
}

void TextScreen::collectScrolled(ScrollView& scroll, const Rect& rect, std::vector<Block>& blocks) {
  const Rect visible = scroll.bounds();
  const bool whole = drawsWhole(scroll);
  float top = visible.minY();
  float bottom = visible.maxY();
  for (const auto& child : scroll.subviews()) {
    const Rect frame = child->frame();
    if (child->isHidden() || (!whole && (frame.minY() >= visible.maxY() || frame.maxY() <= visible.minY()))) continue;
    top = std::min(top, frame.minY());
    bottom = std::max(bottom, frame.maxY());
  }
  bool above = false;
  bool below = false;
  for (const auto& child : scroll.subviews()) {
    if (child->isHidden()) continue;
    above = above || child->frame().minY() < top;
    below = below || child->frame().maxY() > bottom;
  }
  const Rect shown(rect.minX(), rect.minY() - (visible.minY() - top), rect.width(),
                   rect.height() + (visible.minY() - top) + (bottom - visible.maxY()));
  if ((above || below) && !primaryScrollView_.lock()) {
    primaryScrollView_ = std::static_pointer_cast<ScrollView>(scroll.weak_from_this().lock());
  }
  const size_t firstTarget = targets_.size();
  std::vector<Block> inner;
  for (const auto& child : scroll.subviews()) collect(*child, inner, shown);
  // Where each view's lines lie in the content (a view of a scroll view
  // inside this one is placed by that one).
  const float shift = scroll.contentOffset().y - scroll.frameInWindow().minY();
  for (Block& block : inner) {
    for (Line& line : block.lines) {
      if (!line.scroller) line.drawsContent(scroll, block.frame.minY() + shift, block.frame.maxY() + shift);
    }
  }
  std::vector<Line> lines;
  if (above) lines.push_back(Line::markOf(scroll, -1));
  // Where the content's top lies in the window.
  arrange(inner, firstTarget, lines, !inTableRow_, scroll.frameInWindow().minY() - visible.minY());
  if (below) lines.push_back(Line::markOf(scroll, 1));
  setScroller(firstTarget, scroll);
  if (lines.empty()) return;
  blocks.push_back({rect, std::move(lines), firstTarget, targets_.size(), false, scroll.frameInWindow()});
}

bool TextScreen::describe(View& view, std::vector<Line>& lines) {
  auto keep = view.weak_from_this().lock();
  if (auto* navBar = dynamic_cast<NavigationBar*>(&view)) {
    lines.push_back(describeBar(*navBar));
    return true;
  }
  if (auto* label = dynamic_cast<Label*>(&view)) {
    for (const auto& line : splitLines(shown(label->text()))) {
      if (!line.empty()) lines.push_back({line, -1});
    }
    const auto& links = label->links();
    for (size_t i = 0; i < links.size(); ++i) {
      const std::string url = links[i].url;
      lines.push_back({"[" + links[i].text + "]",
                       addTarget(TargetKind::Link, links[i].text, {label, static_cast<long>(i)},
                                 [label = shared(label), url] { return label->tapLink(url); })});
    }
    return true;
  }
  if (auto* button = dynamic_cast<Button*>(&view)) {
    const std::string title = shown(button->displayTitle());
    if (title.empty()) return true;
    const bool enabled = button->isEnabled();
    lines.push_back({enabled ? "[" + title + "]" : "(" + title + ")",
                     addTarget(TargetKind::Button, title, {button}, [button = shared(button)] { return button->tap(); }, enabled)});
    return true;
  }
  if (auto* field = dynamic_cast<TextField*>(&view)) {
    const std::string text = shown(field->isSecureTextEntry() ? bullets(field->text()) : field->text());
    const std::string name = fieldName(*field, field->placeholder());
    const int target = addTarget(TargetKind::Field, name, {field}, [field = shared(field)] { return field->becomeFirstResponder(); });
    targets_[static_cast<size_t>(target)].focused = field->isFirstResponder();
    Line line;
    line.addState("{" + fieldText(text, field->placeholder(), field->isFirstResponder()) + "}", "{" + name + "}", target);
    lines.push_back(std::move(line));
    return true;
  }
  if (auto* search = dynamic_cast<SearchBar*>(&view)) {
    Line line;
    const int target = addTarget(TargetKind::SearchBar, "Search", {search}, [search = shared(search)] { return search->becomeFirstResponder(); });
    targets_[static_cast<size_t>(target)].focused = search->isFirstResponder();
    line.addState("/ " + fieldText(shown(search->text()), search->placeholder(), search->isFirstResponder()), "/", target);
    if (search->showsCancelButton()) {
      line.add(" ");
      line.add("[Cancel]", addTarget(TargetKind::Button, "Cancel", {search, 1}, [search = shared(search)] { return search->tapCancel(); }));
    }
    lines.push_back(std::move(line));
    return true;
  }
  if (auto* textView = dynamic_cast<TextView*>(&view)) {
    const bool field = textView->isEditable();
    auto shownLines = splitLines(fieldText(shown(textView->text()), textView->placeholder(), textView->isFirstResponder()));
    // A field of several lines is one {field}: its first line opens it, its last closes it.
    if (field) {
      shownLines.front().insert(0, "{");
      shownLines.back() += "}";
    }
    int target = field ? addTarget(TargetKind::Field, fieldName(*textView, textView->placeholder()), {textView}, [textView = shared(textView)] { return textView->becomeFirstResponder(); })
                       : -1;
    if (target >= 0) targets_[static_cast<size_t>(target)].focused = textView->isFirstResponder();
    for (auto& line : shownLines) {
      lines.push_back({std::move(line), target});
      target = -1;
    }
    return true;
  }
  if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) {
    Line line;
    line.add("<");
    for (size_t i = 0; i < segments->numberOfSegments(); ++i) {
      const std::string title = segments->titleForSegment(i);
      const bool selected = segments->selectedSegmentIndex() == static_cast<int>(i);
      const bool enabled = segments->isEnabled() && segments->isSegmentEnabled(i);
      line.add(i ? " | " : " ");
      line.addState(!enabled ? "(" + title + ")" : selected ? "*" + title + "*" : title, title,
                    addTarget(TargetKind::Segment, title, {segments, static_cast<long>(i)}, [segments = shared(segments), i] { return segments->tapSegment(i); }, enabled));
    }
    line.add(" >");
    lines.push_back(std::move(line));
    return true;
  }
  // A tab bar reads as segments do: every tab can be pressed, the selected one between stars.
  if (auto* tabs = dynamic_cast<TabBar*>(&view)) {
    Line line;
    line.add("<");
    for (size_t i = 0; i < tabs->items().size(); ++i) {
      const TabBarItem& item = tabs->items()[i];
      std::string title = item.title;
      if (!item.badgeValue.empty()) title += " (" + item.badgeValue + ")";
      const bool selected = tabs->selectedIndex() == static_cast<int>(i);
      line.add(i ? " | " : " ");
      line.addState(!item.enabled ? "(" + title + ")" : selected ? "*" + title + "*" : title, item.title,
                    addTarget(TargetKind::Tab, item.title, {tabs, static_cast<long>(i)}, [tabs = shared(tabs), i] { return tabs->tapItem(i); }, item.enabled));
    }
    line.add(" >");
    lines.push_back(std::move(line));
    return true;
  }
  // A bar without items (a caption bar, say) shows what lies on it.
  if (auto* toolbar = dynamic_cast<Toolbar*>(&view); toolbar && !toolbar->items().empty()) {
    Line line;
    for (const auto& item : toolbar->items()) {
      if (item->isSpace()) continue;
      addBarItem(line, item);
    }
    if (!line.text.empty()) lines.push_back(std::move(line));
    return true;
  }
  if (auto* toggle = dynamic_cast<Switch*>(&view)) {
    const std::string name = toggle->accessibilityLabel();
    Line line;
    line.addState(toggle->isOn() ? "[x]" : "[ ]", "[ ]",
                  addTarget(TargetKind::Switch, name, {toggle}, [toggle = shared(toggle)] { return toggle->toggle(); },
                            toggle->acceptsTouches()));
    line.add(name.empty() ? "" : " " + name);
    lines.push_back(std::move(line));
    return true;
  }
  if (auto* slider = dynamic_cast<Slider*>(&view)) {
    const int target = addTarget(TargetKind::Slider, slider->accessibilityLabel(), {slider}, [] { return false; },
                                 slider->acceptsTouches());
    targets_[static_cast<size_t>(target)].setValue = [slider = shared(slider)](float value) {
      const float before = slider->value();
      slider->slideTo(value);
      return slider->value() != before;
    };
    targets_[static_cast<size_t>(target)].adjust = [slider = shared(slider)](int steps) {
      const float before = slider->value();
      slider->slideTo(before + static_cast<float>(steps) * (slider->maximumValue() - slider->minimumValue()) / 100);
      return slider->value() != before;
    };
    Line line;
    line.addState(fmt::format("<{:g}>", slider->value()), "<>", target);
    lines.push_back(std::move(line));
    return true;
  }
  if (auto* range = dynamic_cast<RangeSlider*>(&view)) {
    describeRangeSlider(*range, lines);
    return true;
  }
  if (auto* control = dynamic_cast<Control*>(&view)) {
    describeControl(*control, lines);
    return true;
  }
  if (auto* progress = dynamic_cast<ProgressView*>(&view)) {
    if (progress->style() == ProgressView::Style::Bar) {
      lines.push_back({bar(progress->progress()), -1});
      return true;
    }
    const std::string shownPercent = percent(progress->progress());
    // In a list's row it stands where the row's buttons stood (a download's
    // progress): the cursor can stay there, as on a control that cannot be
    // used now, rather than leave the row.
    const int target = inTableRow_ ? addTarget(TargetKind::Button, shownPercent, {progress}, [] { return false; }, false)
                                   : -1;
    lines.push_back({"(" + shownPercent + ")", target});
    return true;
  }
  if (auto* spinner = dynamic_cast<ActivityIndicator*>(&view)) {
    if (spinner->isAnimating()) lines.push_back({"(working...)", -1});
    return true;
  }
  if (auto* overlay = dynamic_cast<ProgressOverlay*>(&view)) {
    std::string text = overlay->labelText();
    if (overlay->mode() == ProgressOverlay::Mode::Determinate || overlay->mode() == ProgressOverlay::Mode::Circular) {
      text += (text.empty() ? "" : " ") + percent(overlay->progress());
    }
    lines.push_back({"(" + (text.empty() ? std::string("working...") : text) + ")", -1});
    if (!overlay->detailsText().empty()) lines.push_back({"(" + overlay->detailsText() + ")", -1});
    return true;
  }
  if (auto* table = dynamic_cast<TableView*>(&view)) {
    renderTable(*table, lines);
    return true;
  }
  if (auto* grid = dynamic_cast<CollectionView*>(&view)) {
    int n = 0;
    const size_t firstTarget = targets_.size();
    const auto delegate = grid->delegate();
    const auto preferred = delegate ? delegate->indexPathForPreferredFocusedView(*grid) : std::nullopt;
    for (const IndexPath& ip : grid->indexPathsForVisibleItems()) {
      auto cell = grid->cellForItem(ip);
      if (!cell) continue;
      Line line;
      line.add(fmt::format("#{}", n++), addTarget(TargetKind::Row, {}, {grid, static_cast<long>(flatIndex(ip))}, [grid = shared(grid), ip] { return grid->tapItem(ip); }));
      const int item = line.target;
      std::vector<Line> inner;
      renderTree(*cell, inner);
      std::string content;
      std::string steady;
      for (const auto& part : inner) {
        line.add(" ");
        line.add(part);
        content += (content.empty() ? "" : " ") + part.text;
        steady += (steady.empty() ? "" : " ") + part.steady;
      }
      // An item is pressed by its name (the cell's accessibility label) or by what it shows, whole or in part.
      Target& tile = targets_[static_cast<size_t>(item)];
      const std::string& name = cell->accessibilityLabel();
      tile.label = !name.empty() ? name : content;
      tile.current = ip == preferred || grid->indexPathsForSelectedItems().count(ip) > 0;
      for (const auto& part : inner) addOtherName(tile, part.text);
      addOtherName(tile, content);
      // The controls in the cell belong to the item, known by its name, else
      // by what it shows in the form its controls' states do not change.
      for (size_t t = static_cast<size_t>(item); t < targets_.size(); ++t) targets_[t].row = !name.empty() ? name : steady;
      if (const auto rect = grid->rectForItem(ip)) line.drawsContent(*grid, rect->minY(), rect->maxY());
      lines.push_back(std::move(line));
    }
    setScroller(firstTarget, *grid);
    return true;
  }
  if (auto* web = dynamic_cast<WebView*>(&view)) {
    renderPage(*web, lines);
    return true;
  }
  if (auto* image = dynamic_cast<ImageView*>(&view)) {
    // A picture that says what it shows is read out; others are decoration.
    if (!image->accessibilityLabel().empty()) lines.push_back({"(" + shown(image->accessibilityLabel()) + ")", -1});
    return true;
  }
  return false;
}

void TextScreen::addBarItem(Line& line, const std::shared_ptr<BarButtonItem>& item) {
  if (item->isInvisible()) return;  // nothing to read, and nothing a person would press
  const std::string title = item->displayTitle();
  const bool enabled = item->isEnabled();
  if (!line.text.empty()) line.add(" ");
  line.add(enabled ? "[" + title + "]" : "(" + title + ")",
           addTarget(TargetKind::BarButton, title, {item.get()}, [item] { return item->tap(); }, enabled));
}

// The navigation bar: the back button and left items, the title between
// "==", the right items (a control in the bar is drawn and pressed as itself).
TextScreen::Line TextScreen::describeBar(NavigationBar& navBar) {
  Line line;
  if (navBar.showsBackButton()) {
    line.add("[< " + navBar.backButtonTitle() + "]",
             addTarget(TargetKind::Back, "Back", {&navBar}, [navBar = shared(&navBar)] { return navBar->tapBack(); }));
  }
  for (const auto& item : navBar.leftItems()) addBarItem(line, item);
  std::string title = shown(navBar.title());
  if (title.empty() && navBar.titleView()) {
    std::vector<Line> inner;
    renderTree(*navBar.titleView(), inner);
    for (const auto& part : inner) title += part.text;
  }
  if (!line.text.empty()) line.add(" ");
  line.add("== " + title + " ==");
  line.bar = true;
  for (const auto& item : navBar.rightItems()) {
    if (!item->customView()) {
      addBarItem(line, item);
      continue;
    }
    std::vector<Line> inner;
    renderTree(*item->customView(), inner);
    for (const auto& part : inner) {
      line.add(" ");
      line.add(part);
    }
  }
  return line;
}

// "<Price 5 [-] [+] to 25 [-] [+]>": each handle's value with the buttons
// that nudge it, named after the slider ("Price from +", "Price to -").
void TextScreen::describeRangeSlider(RangeSlider& range, std::vector<Line>& lines) {
  const std::string name = range.accessibilityLabel();
  Line line("<" + (name.empty() ? std::string() : name + " "));
  const bool touchable = range.acceptsTouches();
  const auto handle = [&](RangeSlider::Handle which, const char* word, float value) {
    line.addState(range.valueText(value), "");
    if (!touchable) return;
    for (const int direction : {-1, 1}) {
      const std::string label = (name.empty() ? std::string() : name + " ") + word + (direction < 0 ? " -" : " +");
      line.add(" ");
      line.add(direction < 0 ? "[-]" : "[+]", addTarget(TargetKind::Button, label, {&range, static_cast<long>(which == RangeSlider::Handle::Lower ? 0 : 2) + (direction > 0)}, [range = shared(&range), which, direction] {
                 return range->nudge(which, direction);
               }));
    }
  };
  handle(RangeSlider::Handle::Lower, "from", range.lowerValue());
  line.add(" to ");
  handle(RangeSlider::Handle::Upper, "to", range.upperValue());
  line.add(">");
  lines.push_back(std::move(line));
}

// A control of a kind the presentation does not know (an advert strip) is one
// button, "[line one | line two]", named by what it shows (whole or a line of
// it), else by its accessibility label; pressing it is a person's tap in its
// middle, which the control's own gestures handle. What lies inside it is not
// pressed on its own.
void TextScreen::describeControl(Control& control, std::vector<Line>& lines) {
  const size_t base = targets_.size();
  std::vector<Line> inner;
  for (const auto& child : control.subviews()) renderTree(*child, inner);
  targets_.resize(base);
  describeAsButton(control, inner, control.acceptsTouches(), lines);
}

// A page, a label or a picture that a single tap acts on (the home screen's
// notification strip) is pressed as a whole, as a control is; inside a
// control the control is the button.
bool TextScreen::takesTapsAsWhole(const View& view) {
  if (!dynamic_cast<const WebView*>(&view) && !dynamic_cast<const Label*>(&view) &&
      !dynamic_cast<const ImageView*>(&view)) {
    return false;
  }
  for (const View* above = view.superview(); above; above = above->superview()) {
    if (dynamic_cast<const Control*>(above)) return false;
  }
  const auto& recognizers = view.gestureRecognizers();
  return std::any_of(recognizers.begin(), recognizers.end(), [](const auto& recognizer) {
    const auto* tap = dynamic_cast<const TapGestureRecognizer*>(recognizer.get());
    return tap && tap->isEnabled() && tap->numberOfTapsRequired() == 1;
  });
}

void TextScreen::describeAsButton(View& view, const std::vector<Line>& inner, bool enabled, std::vector<Line>& lines) {
  std::vector<std::string> parts;
  std::string name;
  for (const auto& line : inner) {
    if (line.text.empty()) continue;
    parts.push_back(line.text);
    name += (name.empty() ? "" : " | ") + line.text;
  }
  if (name.empty()) name = view.accessibilityLabel();
  if (name.empty()) return;
  const int target = addTarget(TargetKind::Button, name, {&view}, [view = shared(&view)] {
    Window* window = view->window();
    const Rect frame = view->frameInWindow();
    return window && window->tap(Point{frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
  }, enabled);
  if (parts.size() > 1) {
    for (const auto& part : parts) addOtherName(targets_[static_cast<size_t>(target)], part);
  }
  lines.push_back({enabled ? "[" + name + "]" : "(" + name + ")", target});
}

void TextScreen::addOtherName(Target& target, const std::string& name) {
  if (name.empty() || name == target.label) return;
  if (std::find(target.otherNames.begin(), target.otherNames.end(), name) == target.otherNames.end()) {
    target.otherNames.push_back(name);
  }
}

void TextScreen::renderTable(TableView& table, std::vector<Line>& lines) {
  if (!primaryTable_.lock()) primaryTable_ = std::static_pointer_cast<TableView>(table.weak_from_this().lock());
  const auto visible = table.indexPathsForVisibleRows();
  const Rect viewport = table.bounds();
  // What the list has in sight is drawn whole, also where it reaches past
  // the screen's foot (a terminal's window holds more of a list).
  const Rect screenClip = clip_;
  const auto within = [&screenClip](const Rect& shown) {
    const float left = std::min(screenClip.minX(), shown.minX()), top = std::min(screenClip.minY(), shown.minY());
    return Rect(left, top, std::max(screenClip.maxX(), shown.maxX()) - left,
                std::max(screenClip.maxY(), shown.maxY()) - top);
  };
  auto tablePtr = std::static_pointer_cast<TableView>(table.weak_from_this().lock());
  const auto delegate = table.delegate();
  // The marks count rows as they are drawn: a row that shows nothing is no more to see.
  if (table.contentOffset().y > table.minimumOffset().y && moreRows(table, visible, -1)) {
    lines.push_back(Line::markOf(table, -1));
  }
  const size_t firstTarget = targets_.size();
  int flatBase = 0;
  for (int s = 0; s < table.numberOfSections(); ++s) {
    const auto header = table.rectForHeader(s);
    if (header && header->intersects(viewport)) {
      // A header view shows the section's name itself; the title is drawn only without one.
      std::string title;
      if (auto headerView = table.headerView(s)) {
        std::vector<Line> inner;
        clip_ = within(headerView->frameInWindow());
        renderTree(*headerView, inner);
        clip_ = screenClip;
        for (const auto& line : inner) title += (title.empty() ? "" : " ") + line.text;
      }
      if (title.empty()) title = shown(table.headerTitle(s));
      if (!title.empty()) {
        lines.push_back({"-- " + title + " --", -1});
        lines.back().drawsContent(table, header->minY(), header->maxY());
      }
    }
    for (const IndexPath& ip : visible) {
      if (ip.section != s) continue;
      auto cell = table.cellForRow(ip);
      if (!cell) continue;
      // The row comes first among its targets, then the controls in its cell.
      // While the list is edited, pressing a row that can go deletes it. A
      // row that does nothing when pressed is read without its number, and
      // only the controls in it are pressed.
      auto dataSource = table.dataSource();
      const bool deletable = table.isEditing() && dataSource && dataSource->canEditRow(table, ip);
      const bool pressable = deletable || (table.allowsSelection() && (!delegate || delegate->rowResponds(table, ip)));
      const size_t before = targets_.size();
      int row = -1;
      if (deletable) {
        row = addTarget(TargetKind::Button, "Delete", {&table, flatBase + ip.row}, [tablePtr, ip] { return tablePtr->swipeToDelete(ip); });
      } else if (pressable) {
        row = addTarget(TargetKind::Row, {}, {&table, flatBase + ip.row}, [tablePtr, ip] { return tablePtr->tapRow(ip); });
      }
      const bool selected = table.indexPathForSelectedRow() == ip;
      Line line;
      if (pressable) line.add(fmt::format("#{}{} ", flatBase + ip.row, selected ? "*" : ""), row);
      std::vector<Line> inner;
      const bool outerRow = std::exchange(inTableRow_, true);
      clip_ = within(cell->frameInWindow());
      renderTree(*cell, inner);
      clip_ = screenClip;
      inTableRow_ = outerRow;
      // A row that shows nothing (a spacer between groups) is nothing to read or press.
      const bool accessory = cell->accessoryType() != TableViewCell::Accessory::None;
      if (inner.empty() && !accessory && !deletable && targets_.size() == before + (pressable ? 1 : 0)) {
        targets_.resize(before);
        continue;
      }
      std::string text;
      for (size_t i = 0; i < inner.size(); ++i) {
        if (i) line.add(" | ");
        line.add(inner[i]);
        text += (i ? " | " : "") + inner[i].text;
      }
      // The row's item: as the list names it, else by what the row shows
      // first, in the form its controls' states do not change.
      std::string item = delegate ? delegate->itemOfRow(table, ip) : std::string();
      if (item.empty() && !inner.empty()) item = inner.front().steady.substr(0, inner.front().steady.find(" | "));
      if (pressable && !deletable) {
        Target& pressed = targets_[static_cast<size_t>(row)];
        pressed.label = text;
        if (delegate && !delegate->rowOpensSomething(table, ip)) {
          // Named by what it shows first, its heading ("Company" of "Company | Acme").
          pressed.notice = "Nothing opens for \"" + text.substr(0, text.find(" | ")) + "\"";
        }
      }
      if (pressable) targets_[static_cast<size_t>(row)].current = selected;
      for (size_t t = before; t < targets_.size(); ++t) targets_[t].row = item;
      if (cell->accessoryType() == TableViewCell::Accessory::DisclosureIndicator) line.add(" >");
      if (cell->accessoryType() == TableViewCell::Accessory::Checkmark) line.add(" (v)");
      if (deletable) line.add(" [Delete]");
      line.list = &table;
      line.row = ip;
      if (const auto rect = table.rectForRow(ip)) line.drawsContent(table, rect->minY(), rect->maxY());
      lines.push_back(std::move(line));
    }
    flatBase += table.numberOfRows(s);
  }
  setScroller(firstTarget, table);
  if (table.contentOffset().y < table.maximumOffset().y && moreRows(table, visible, 1)) {
    lines.push_back(Line::markOf(table, 1));
  }
}

bool TextScreen::rowShowsSomething(TableView& table, IndexPath indexPath) {
  auto dataSource = table.dataSource();
  if (table.isEditing() && dataSource && dataSource->canEditRow(table, indexPath)) return true;  // [Delete]
  bool shows = true;  // a row that cannot be read is taken to show something
  table.readCellOutOfSight(indexPath, [&](TableViewCell& cell) {
    const size_t base = targets_.size();
    const Rect clip = clip_;
    const auto primaryTable = primaryTable_;
    const auto primaryScrollView = primaryScrollView_;
    clip_ = cell.frame();
    std::vector<Line> inner;
    renderTree(cell, inner);
    clip_ = clip;
    primaryTable_ = primaryTable;
    primaryScrollView_ = primaryScrollView;
    targets_.resize(base);
    shows = !inner.empty() || cell.accessoryType() != TableViewCell::Accessory::None;
  });
  return shows;
}

bool TextScreen::moreRows(TableView& table, const std::vector<IndexPath>& visible, int step) {
  constexpr int kRowsRead = 8;
  if (visible.empty()) return true;
  IndexPath at = step < 0 ? visible.front() : visible.back();
  const Rect viewport = table.bounds();
  // A section's title out of sight is more to see too.
  const auto titleOutOfSight = [&](int section) {
    if (table.headerTitle(section).empty() && !table.headerView(section)) return false;
    const auto header = table.rectForHeader(section);
    return header && !header->intersects(viewport);
  };
  for (int read = 0; read < kRowsRead; ++read) {
    // The row next to `at`, across sections.
    at.row += step;
    while (at.row < 0 || at.row >= table.numberOfRows(at.section)) {
      if (step < 0 && titleOutOfSight(at.section)) return true;
      at.section += step;
      if (at.section < 0 || at.section >= table.numberOfSections()) return false;
      if (step > 0 && titleOutOfSight(at.section)) return true;
      at.row = step < 0 ? table.numberOfRows(at.section) - 1 : 0;
    }
    if (rowShowsSomething(table, at)) return true;
  }
  return true;
}

// Only the page's lines within the view are walked, as a list's rows; a
// link is drawn in brackets where its text stands in the page.
void TextScreen::renderPage(WebView& web, std::vector<Line>& lines) {
  const PageLines& page = web.pageLines();
  if (web.isLoading() && page.page().lines().empty()) lines.push_back({"(loading...)", -1});
  if (const auto& error = web.lastError()) lines.push_back({"(The page could not be loaded: " + error->message + ")", -1});
  const Rect visible = web.bounds();
  // A view of no height shows its page whole.
  const auto [first, end] = visible.height() > 0 ? page.linesIn(visible.minY(), visible.maxY(), visible.width())
                                                 : std::pair<size_t, size_t>{0, page.size()};
  if (first > 0) lines.push_back(Line::markOf(web, -1));
  const size_t firstTarget = targets_.size();
  for (size_t n = first; n < end; ++n) {
    const std::string drawn = shown(page.text(n, longestText_));
    Line line;
    size_t from = 0;
    for (const PageLines::Placed& placed : page.links(n, longestText_)) {
      if (placed.at >= drawn.size()) break;  // cut off with the rest of a text too long to show
      const HtmlText::Link& link = page.page().links()[placed.link];
      const std::string label = link.text.empty() ? link.url : link.text;
      line.add(drawn.substr(from, placed.at - from));
      // Links side by side are drawn a space apart: the cursor's mark takes
      // that space, and the text wraps alike wherever the cursor stands.
      if (!line.spots.empty() && placed.at > 0 && drawn[placed.at - 1] == ']') line.add(" ");
      line.add("", addTarget(TargetKind::Link, label, {&web, static_cast<long>(placed.link)},
                             [web = shared(&web), url = link.url] {
                               web->tapLink(url);
                               return true;
                             }));
      from = placed.at;
    }
    line.add(drawn.substr(from));
    const auto [top, bottom] = page.extent(n, visible.width());
    line.drawsContent(web, top, bottom);
    lines.push_back(std::move(line));
  }
  setScroller(firstTarget, web);
  if (end < page.size()) lines.push_back(Line::markOf(web, 1));
  if ((first > 0 || end < page.size()) && !primaryScrollView_.lock()) {
    primaryScrollView_ = shared(static_cast<ScrollView*>(&web));
  }
}

void TextScreen::renderAlert(AlertController& alert, std::vector<Line>& out) {
  const bool sheet = alert.style() == AlertController::Style::ActionSheet;
  out.push_back({std::string(sheet ? "+== " : "+-- ") + shown(alert.alertTitle()) + (sheet ? " ==" : " --"), -1});
  for (const auto& line : splitLines(shown(alert.message()))) {
    if (!line.empty()) out.push_back({"| " + line, -1});
  }
  auto shared = std::static_pointer_cast<AlertController>(alert.weak_from_this().lock());
  for (size_t i = 0; i < alert.buttons().size(); ++i) {
    const std::string& title = alert.buttons()[i].title;
    const int index = static_cast<int>(i);
    out.push_back({fmt::format("| {}) {}", i + 1, title),
                   addTarget(TargetKind::AlertButton, title, {&alert, index}, [shared, index] { return shared->press(index); })});
  }
  out.push_back({"+--", -1});
}

}  // namespace kestrova
