/*
 * Carries out a person's actions on the window through its TextScreen drawing. Most actions call
 * begin() to reset the notice and hand-over tracking, then render so targets() is current. They
 * then find a target or view, act on it, and return through settle(), which drains the main run
 * loop. Failures go through fail(), which fills the Error in this file's domain and returns false.
 * Scrolls compute an offset from dragRange and offsetAfterDrag and move by scrollBy. Swipes and
 * range-slider drags search the view tree directly, skipping what ScreenCover says is hidden.
 */
#include "platform/ui/ScreenDriver.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/ScreenCover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace kestrova {
namespace {

constexpr const char* kScreenDriverDomain = "ScreenDriver";
// A scroll of less than half a point moves nothing a person sees: the view
// is where it was (at its end, for a drag).
constexpr float kLeastScroll = 0.5f;

// Always returns false, so callers can write `return fail(...)`; every error from this file uses
// code 1.
bool fail(Error* error, std::string message) {
  setError(error, Error(1, std::move(message), kScreenDriverDomain));
  return false;
}

// The first range slider named `name` that a person can see.
std::shared_ptr<RangeSlider> findRangeSlider(View& view, const std::string& name) {
  // The view itself is checked before its subviews, depth first in subview order, so a matching
  // ancestor wins over any descendant.
  if (auto* range = dynamic_cast<RangeSlider*>(&view)) {
    if (range->accessibilityLabel() == name && range->isVisibleInWindow()) {
      // shared_from_this gives a pointer sharing ownership with the view tree; the static cast
      // holds because the dynamic_cast above succeeded.
      return std::static_pointer_cast<RangeSlider>(range->shared_from_this());
    }
  }
  for (const auto& child : view.subviews()) {
    if (auto found = findRangeSlider(*child, name)) return found;
  }
  return nullptr;
}

// Whether `text` shows `part` between its " | " separators.
bool showsPart(const std::string& text, const std::string& part) {
  constexpr std::string_view kSeparator = " | ";
  size_t start = 0;
  // `<=` lets start reach text.size() after a trailing separator, so an empty last part is still
  // compared. For "Red (2) | ( )" and part "( )": the first part "Red (2)" fails, then start
  // becomes 10 and "( )" matches.
  while (start <= text.size()) {
    const size_t end = text.find(kSeparator, start);
    // Each part runs to the next separator or to the text's end; compare is exact, so "Red" does
    // not match the part "Red (2)".
    if (text.compare(start, (end == std::string::npos ? text.size() : end) - start, part) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + kSeparator.size();
  }
  return false;
}

SlideOutContainer* findContainer(const std::shared_ptr<ViewController>& root) {
  // Follows only each controller's first child, so a container under any later child is not found.
  for (auto c = root; c; c = c->children().empty() ? nullptr : c->children().front()) {
    if (auto* container = dynamic_cast<SlideOutContainer*>(c.get())) return container;
  }
  return nullptr;
}

void addShown(const std::shared_ptr<ViewController>& screen, const Rect& window,
              std::vector<uint64_t>& shown) {
  if (!screen) return;
  // Containers are resolved to what they show: a navigation stack to its top screen, a slide-out
  // to its front screen, with the rear listed before it while revealed.
  if (auto* stack = dynamic_cast<NavigationController*>(screen.get())) {
    addShown(stack->topViewController(), window, shown);
  } else if (auto* container = dynamic_cast<SlideOutContainer*>(screen.get())) {
    if (container->isRevealed()) addShown(container->rearViewController(), window, shown);
    addShown(container->frontViewController(), window, shown);
  } else {
    // Only resolved screens are recorded, by serial, each before the child screens found over it.
    shown.push_back(screen->serial());
    // A child screen in sight over it (a grid over a viewer's pages) is one a person sees too.
    for (const auto& child : screen->children()) {
      // A child counts only with its view loaded, visible in the window and meeting the window's
      // bounds; otherwise it and all its own children are skipped.
      if (child->isViewLoaded() && child->view()->isVisibleInWindow() && child->view()->frameInWindow().intersects(window)) {
        addShown(child, window, shown);
      }
    }
  }
}

// Returns the first exact match of label and kind as a pointer into `targets`; callers subtract
// targets().data() to get its index back.
const TextScreen::Target* findTarget(const std::vector<TextScreen::Target>& targets, const std::string& label,
                                     TextScreen::TargetKind kind) {
  for (const auto& target : targets) {
    if (target.label == label && target.kind == kind) return &target;
  }
  return nullptr;
}

// Whether a person can see some of `view` within `clip` (window
// coordinates); a view of no size may still hold views that are seen.
bool inSight(View& view, const Rect& clip) {
  if (view.isHidden() || view.alpha() <= 0) return false;
  const Rect rect = view.frameInWindow();
  // An empty frame counts as in sight, so that subviews lying outside it are still searched.
  return rect.isEmpty() || rect.intersects(clip);
}

// Calls `visit` on the view and, depth first, on what a person sees of its
// subviews: none that is hidden, out of sight, clipped away or hidden under a
// child screen laid over it (the grid over a viewer's pages). Stops at the
// first view `visit` answers true for, and returns it.
View* findInSight(View& view, const Rect& clip, const std::function<bool(View&)>& visit) {
  if (!inSight(view, clip)) return nullptr;
  if (visit(view)) return &view;
  // A clipping view narrows the clip for its subviews to its own visible part; otherwise they
  // inherit the parent's clip unchanged.
  const Rect within = view.clipsToBounds() ? ScreenCover::overlap(view.frameInWindow(), clip) : clip;
  const auto children = view.subviews();
  for (size_t i = 0; i < children.size(); ++i) {
    // A subview wholly hidden by a later sibling within the clip is skipped along with everything
    // under it.
    if (ScreenCover::hidesSibling(children, i, within)) continue;
    if (View* found = findInSight(*children[i], within, visit)) return found;
  }
  return nullptr;
}

// The first paging view in sight that scrolls along the swipe.
ScrollView* findPagingView(View& root, const Rect& clip, bool horizontal) {
  View* found = findInSight(root, clip, [horizontal](View& view) {
    auto* scroll = dynamic_cast<ScrollView*>(&view);
    // Needs paging and scrolling enabled and a non-empty frame. The content must also be longer
    // than the bounds along the swipe's axis: width 320 with content 960 leaves 640 to scroll.
    if (!scroll || !scroll->isPagingEnabled() || !scroll->isScrollEnabled() || scroll->frameInWindow().isEmpty()) {
      return false;
    }
    const float along = horizontal ? scroll->contentSize().width - scroll->bounds().width()
                                   : scroll->contentSize().height - scroll->bounds().height();
    return along > 0;
  });
  return static_cast<ScrollView*>(found);
}

// The first swipe gesture in sight that wants the direction.
SwipeGestureRecognizer* findSwipe(View& root, const Rect& clip, SwipeGestureRecognizer::Direction direction) {
  SwipeGestureRecognizer* swipe = nullptr;
  // findInSight returns only the view, so the visitor captures the recognizer itself: the first
  // enabled one on a view that accepts the direction.
  findInSight(root, clip, [&swipe, direction](View& view) {
    for (const auto& recognizer : view.gestureRecognizers()) {
      auto* candidate = dynamic_cast<SwipeGestureRecognizer*>(recognizer.get());
      if (candidate && candidate->isEnabled() && candidate->accepts(direction)) {
        swipe = candidate;
        return true;
      }
    }
    return false;
  });
  return swipe;
}

}  // namespace

std::string ScreenDriver::draw(int cursor) { return screen_.render(cursor); }

void ScreenDriver::begin() {
  // Each action starts by resetting what the drawing reports as handed over and by dropping any
  // notice left from the last action.
  screen_.showHandOversFromNow();
  notice_.clear();
}

// std::exchange hands back the notice and leaves it empty, so each notice is read only once.
std::string ScreenDriver::takeNotice() { return std::exchange(notice_, {}); }

bool ScreenDriver::settle(bool result) {
  // The result passes through unchanged, so both success and a fail() call can be wrapped in
  // settle.
  RunLoop::main().drain();
  return result;
}

bool ScreenDriver::activate(int target, Error* error) {
  begin();
  if (target < 0 || static_cast<size_t>(target) >= targets().size()) return fail(error, "Nothing to activate there");
  const TextScreen::Target& chosen = targets()[static_cast<size_t>(target)];
  if (!chosen.enabled) return fail(error, "\"" + chosen.label + "\" is not available now");
  // The action, label and notice are copied before the call, because `chosen` refers into
  // targets(), which the action's effects may change.
  auto action = chosen.activate;
  const std::string label = chosen.label;
  std::string notice = chosen.notice;
  // A failed action still drains the loop, since it may have posted work before answering false.
  if (!action()) return settle(fail(error, "\"" + label + "\" did not respond"));
  // The notice is kept only when the action succeeded.
  notice_ = std::move(notice);
  return settle(true);
}

bool ScreenDriver::isAdjustable(int target) const {
  return target >= 0 && static_cast<size_t>(target) < targets().size() &&
         static_cast<bool>(targets()[static_cast<size_t>(target)].adjust);
}

bool ScreenDriver::adjust(int target, int steps, Error* error) {
  begin();
  // A target with no adjust function is refused with the same hint as an index out of range.
  if (target < 0 || static_cast<size_t>(target) >= targets().size() || !targets()[static_cast<size_t>(target)].adjust) {
    return fail(error, "Left and right move a slider");
  }
  const TextScreen::Target& chosen = targets()[static_cast<size_t>(target)];
  if (!chosen.enabled) return fail(error, "\"" + chosen.label + "\" is not available now");
  auto move = chosen.adjust;
  return settle(move(steps));
}

bool ScreenDriver::slide(const std::string& name, float value, Error* error) {
  begin();
  // Renders first so that targets() reflects the current screen before the name lookup.
  screen_.render();
  const auto* slider = findTarget(targets(), name, TextScreen::TargetKind::Slider);
  if (!slider) return fail(error, "No slider \"" + name + "\" on the screen");
  if (!slider->enabled) return fail(error, "\"" + name + "\" is not available now");
  auto set = slider->setValue;
  set(value);
  return settle(true);
}

bool ScreenDriver::tap(const std::string& title, Error* error) {
  screen_.render();
  // An enabled match is activated at once. The first disabled match is kept only so that activate
  // can report it as not available.
  int disabled = -1;
  for (size_t i = 0; i < targets().size(); ++i) {
    if (targets()[i].label != title) continue;
    if (targets()[i].enabled) return activate(static_cast<int>(i), error);
    if (disabled < 0) disabled = static_cast<int>(i);
  }
  if (disabled >= 0) return activate(disabled, error);
  // Also by another text it shows: a tile's whole drawn text, a line of an advert.
  for (size_t i = 0; i < targets().size(); ++i) {
    const auto& names = targets()[i].otherNames;
    if (std::find(names.begin(), names.end(), title) != names.end()) return activate(static_cast<int>(i), error);
  }
  // A row is also found by one of the parts it shows ("Red (2)" in "Red (2) | ( )").
  for (size_t i = 0; i < targets().size(); ++i) {
    if (targets()[i].kind == TextScreen::TargetKind::Row && showsPart(targets()[i].label, title)) {
      return activate(static_cast<int>(i), error);
    }
  }
  // When no target matches, labels the drawing saw as covered decide the outcome. Behind a
  // presented screen, the tap fails naming that screen; behind an open menu, the tap closes the
  // menu.
  const auto& covered = screen_.coveredLabels();
  const bool behind = std::any_of(covered.begin(), covered.end(), [&title](const std::string& label) {
    return label == title || showsPart(label, title);
  });
  if (behind && isPresenting()) {
    const std::string top = presentedName();
    return fail(error, "\"" + title + "\" is behind " + top + ", which takes the taps until it closes");
  }
  if (behind && screen_.isMenuOpen()) {
    // begin is called here because this path does not go through activate, which would otherwise
    // call it.
    begin();
    return settle(closeMenu());
  }
  return fail(error, "No \"" + title + "\" on the screen");
}

bool ScreenDriver::actOnRow(int index, Error* error, const std::function<bool(TableView&, IndexPath)>& act,
                            const std::string& refusal) {
  begin();
  screen_.render();
  if (isAlertShown()) return fail(error, "An alert is in the way");
  auto table = screen_.primaryTable();
  if (!table) return fail(error, "No list on the screen");
  // Counts the flat index down through the sections: with sections of 3 and 5 rows, index 4
  // becomes section 1, row 1.
  int remaining = index;
  // A negative index fails the `remaining >= 0` test at once and falls through to the error.
  for (int s = 0; s < table->numberOfSections() && remaining >= 0; ++s) {
    const int rows = table->numberOfRows(s);
    // An answer of false from act becomes the refusal error; settle drains the loop either way.
    if (remaining < rows) return settle(act(*table, {s, remaining}) || fail(error, refusal));
    remaining -= rows;
  }
  return fail(error, "No row " + std::to_string(index));
}

bool ScreenDriver::row(int index, Error* error) {
  // While the list is edited, pressing a row that can go deletes it, as it
  // does in the terminal (the row's [Delete]).
  return actOnRow(index, error, [this, index](TableView& table, IndexPath ip) {
    const auto dataSource = table.dataSource();
    // While the table is being edited, deletion comes before any tap; it needs a data source that
    // allows editing that row.
    if (table.isEditing() && dataSource && dataSource->canEditRow(table, ip)) return table.swipeToDelete(ip);
    // Looks up the drawn row with the same table and flat index, so its notice can be kept; a row
    // not drawn leaves no notice.
    const TextScreen::Identity drawn{&table, index};
    const auto target = std::find_if(targets().begin(), targets().end(), [&drawn](const TextScreen::Target& t) {
      return t.kind == TextScreen::TargetKind::Row && t.identity == drawn;
    });
    // The notice is copied before tapRow for the same reason activate copies it: tapping may
    // change targets().
    std::string notice = target == targets().end() ? std::string() : target->notice;
    if (!table.tapRow(ip)) return false;
    notice_ = std::move(notice);
    return true;
  }, "The row did not respond");
}

bool ScreenDriver::swipe(int index, Error* error) {
  return actOnRow(index, error, [](TableView& table, IndexPath ip) { return table.swipeToDelete(ip); },
                  "Row " + std::to_string(index) + " cannot be deleted");
}

std::shared_ptr<ScrollView> ScreenDriver::primaryScroller() {
  screen_.render();
  // A table is preferred; without one, the screen's primary scroll view is used.
  std::shared_ptr<ScrollView> scrolled = screen_.primaryTable();
  return scrolled ? scrolled : screen_.primaryScrollView();
}

bool ScreenDriver::scroll(int direction, float share) {
  begin();
  const auto scrolled = primaryScroller();
  return scrolled && scroll(*scrolled, direction, share);
}

bool ScreenDriver::scrollToEnd(int direction) {
  begin();
  const auto scrolled = primaryScroller();
  return scrolled && scrollToEnd(*scrolled, direction);
}

bool ScreenDriver::scrollToEnd(ScrollView& scrolled, int direction) {
  // A list measures the rows that come into view, whose heights may move
  // its end on: it goes on until it stays there.
  constexpr int MaxScrolls = 8;
  bool moved = false;
  // Each pass scrolls to the current end with an infinite page. layoutIfNeeded lets newly shown
  // rows be measured, which may move the end. The loop stops when a scroll no longer moves or
  // after eight passes.
  for (int i = 0; i < MaxScrolls && scroll(scrolled, direction, std::numeric_limits<float>::infinity()); ++i) {
    moved = true;
    scrolled.layoutIfNeeded();
  }
  return moved;
}

bool ScreenDriver::canScroll(const ScrollView& scrolled, int direction) {
  // Tests a one-page drag; only the vertical offset is considered, and a move under kLeastScroll
  // counts as none.
  return std::abs(offsetAfterDrag(scrolled, direction, 1) - scrolled.contentOffset().y) >= kLeastScroll;
}

std::pair<float, float> ScreenDriver::dragRange(const ScrollView& scrolled) {
  const float from = scrolled.contentOffset().y;
  // A form in a scroll view goes no further than its last shown view.
  const bool form = !dynamic_cast<const TableView*>(&scrolled) && !dynamic_cast<const CollectionView*>(&scrolled) &&
                    !dynamic_cast<const WebView*>(&scrolled);
  const float low = scrolled.minimumOffset().y;
  float high = scrolled.maximumOffset().y;
  if (form) {
    // `end` is the offset that puts the last shown view at the bottom. high is never below the
    // current offset or below low. Example: low 0, maximum 900, end 400 and from 500 give high
    // 500.
    const float end = scrolled.shownContentBottom() - scrolled.bounds().height();
    high = std::max(low, std::min(high, std::max(end, from)));
  }
  return {low, high};
}

float ScreenDriver::offsetAfterDrag(const ScrollView& scrolled, int direction, float pages) {
  const float from = scrolled.contentOffset().y;
  // A zero direction, or pages that are zero, negative or NaN, leave the offset where it is; the
  // negated test is what catches NaN.
  if (direction == 0 || !(pages > 0)) return from;
  const auto [low, high] = dragRange(scrolled);
  // Infinite pages jump straight to the end of the drag range.
  if (std::isinf(pages)) return direction > 0 ? high : low;
  // A page is 80% of the visible height times `pages`, at least one point: height 500 with pages
  // 0.5 gives 200.
  const float page = std::max(scrolled.bounds().height() * 0.8f * pages, 1.0f);
  return std::clamp(from + (direction > 0 ? page : -page), low, high);
}

bool ScreenDriver::scrollTo(ScrollView& scrolled, float offset) {
  begin();
  // Holds a strong reference, when the view is owned by a shared_ptr, so it stays alive through
  // scrollBy and the drain.
  auto keep = scrolled.weak_from_this().lock();
  const auto [low, high] = dragRange(scrolled);
  const float from = scrolled.contentOffset().y;
  const float to = std::clamp(offset, low, high);
  // A move under half a point counts as no scroll and returns false without draining.
  if (std::abs(to - from) < kLeastScroll) return false;
  scrolled.scrollBy(0, to - from);
  return settle(true);
}

bool ScreenDriver::scroll(ScrollView& scrolled, int direction, float share) {
  begin();
  auto keep = scrolled.weak_from_this().lock();
  const float from = scrolled.contentOffset().y;
  const float to = offsetAfterDrag(scrolled, direction, share);
  if (std::abs(to - from) < kLeastScroll) return false;
  scrolled.scrollBy(0, to - from);  // a person's drag: the list hears it end
  return settle(true);
}

bool ScreenDriver::swipe(SwipeGestureRecognizer::Direction direction, Error* error) {
  using Direction = SwipeGestureRecognizer::Direction;
  begin();
  if (isAlertShown()) return fail(error, "An alert is in the way");
  // Only the top view controller's view is searched, and only within the window's bounds.
  auto top = window_ ? window_->topViewController() : nullptr;
  if (!top || !top->isViewLoaded()) return fail(error, "Nothing to swipe");
  auto keep = top->view();
  const Rect clip = window_->bounds();
  const bool horizontal = direction == Direction::Left || direction == Direction::Right;
  // A paging view is tried first; if it cannot turn a page, a swipe gesture may still take the
  // swipe.
  if (ScrollView* pages = findPagingView(*keep, clip, horizontal)) {
    // The content follows the finger: a swipe left brings the next page in.
    const int step = (direction == Direction::Left || direction == Direction::Up) ? 1 : -1;
    // Vertical swipes page along y by the same rule: a swipe up gives +1.
    if (pages->swipePage(horizontal ? step : 0, horizontal ? 0 : step)) return settle(true);
  }
  if (SwipeGestureRecognizer* gesture = findSwipe(*keep, clip, direction)) {
    gesture->swipe(direction);
    return settle(true);
  }
  return fail(error, "Nothing moves for that swipe");
}

// Any first responder counts as editing.
bool ScreenDriver::isEditing() const { return View::firstResponder() != nullptr; }

bool ScreenDriver::isAlertShown() {
  screen_.render();
  return screen_.topAlert() != nullptr;
}

bool ScreenDriver::focusSearch(Error* error) {
  screen_.render();
  for (auto kind : {TextScreen::TargetKind::SearchBar, TextScreen::TargetKind::Field}) {
    for (size_t i = 0; i < targets().size(); ++i) {
      // Search bars are tried before fields; the first target of the kind, in target order, is
      // activated.
      if (targets()[i].kind == kind) return activate(static_cast<int>(i), error);
    }
  }
  return fail(error, "No field to type into");
}

bool ScreenDriver::type(const std::string& text, Error* error) {
  begin();
  // With nothing focused, the search bar or the first field is focused first; a failure there
  // keeps the error it set.
  if (!isEditing() && !focusSearch(error)) return false;
  auto responder = View::firstResponder();
  if (!responder) return fail(error, "The field refused the focus");
  responder->insertText(text);
  return settle(true);
}

bool ScreenDriver::returnKey(Error* error) {
  begin();
  auto responder = View::firstResponder();
  if (!responder) return fail(error, "No field is being edited");
  responder->returnKeyPressed();
  return settle(true);
}

bool ScreenDriver::clearField(Error* error) {
  begin();
  auto responder = View::firstResponder();
  if (!responder) return fail(error, "No field is being edited");
  responder->deleteAll();
  return settle(true);
}

bool ScreenDriver::deleteBackward(Error* error) {
  begin();
  auto responder = View::firstResponder();
  if (!responder) return fail(error, "No field is being edited");
  responder->deleteBackward();
  return settle(true);
}

bool ScreenDriver::endEditing() {
  begin();
  auto responder = View::firstResponder();
  // Returns false without an error when nothing is being edited or the field refuses to resign.
  return settle(responder && responder->resignFirstResponder());
}

bool ScreenDriver::back(Error* error) {
  begin();
  screen_.render();
  // An alert comes first and is left by its cancel button, found by index.
  if (auto alert = screen_.topAlert()) {
    const int cancel = alert->cancelButtonIndex();
    if (cancel < 0) return fail(error, "The alert has no cancel button");
    return settle(alert->press(cancel));
  }
  // A presented screen (a share panel, a composer) is left by its Cancel.
  if (isPresenting()) {
    for (auto kind : {TextScreen::TargetKind::Button, TextScreen::TargetKind::BarButton}) {
      const auto* cancel = findTarget(targets(), "Cancel", kind);
      // The pointer difference turns the found target back into its index for activate.
      if (cancel && cancel->enabled) return activate(static_cast<int>(cancel - targets().data()), error);
    }
  }
  if (screen_.isMenuOpen()) return settle(closeMenu());
  // The front screen may handle escape itself, which counts as leaving.
  if (auto top = screenOnTop(); top && top->accessibilityPerformEscape()) return settle(true);
  for (size_t i = 0; i < targets().size(); ++i) {
    if (targets()[i].kind == TextScreen::TargetKind::Back) return activate(static_cast<int>(i), error);
  }
  // A screen pushed without a back button is left by the bar button in its
  // place: Cancel (the new-contact screen), or a Back of its own (Info).
  for (const char* leave : {"Cancel", "Back"}) {
    const auto* button = findTarget(targets(), leave, TextScreen::TargetKind::BarButton);
    if (button && button->enabled) return activate(static_cast<int>(button - targets().data()), error);
  }
  if (isPresenting()) return fail(error, presentedName() + " has no Cancel or back button");
  return fail(error, "No back button on the screen");
}

std::shared_ptr<ViewController> ScreenDriver::screenOnTop() const {
  auto screen = window_ ? window_->topViewController() : nullptr;
  // Repeats so that nested containers resolve down to a plain screen.
  while (screen) {
    if (auto* stack = dynamic_cast<NavigationController*>(screen.get())) {
      screen = stack->topViewController();
    } else if (auto* container = dynamic_cast<SlideOutContainer*>(screen.get())) {
      screen = container->frontViewController();
    } else {
      break;
    }
  }
  return screen;
}

// More than one entry on the presentation stack means something is presented over the root screen.
bool ScreenDriver::isPresenting() const { return window_ && window_->presentationStack().size() > 1; }

std::string ScreenDriver::presentedName() {
  auto top = window_ ? window_->topViewController() : nullptr;
  // An alert is named by its title, or generically when the title is empty.
  if (auto alert = std::dynamic_pointer_cast<AlertController>(top)) {
    return alert->alertTitle().empty() ? "the alert" : "the alert \"" + alert->alertTitle() + "\"";
  }
  return top && !top->title().empty() ? "\"" + top->title() + "\"" : "the screen on top";
}

bool ScreenDriver::closeMenu() {
  SlideOutContainer* container = window_ ? findContainer(window_->rootViewController()) : nullptr;
  // Returns false, doing nothing, when there is no container or the menu is already closed.
  if (!container || !container->isRevealed()) return false;
  container->toggle(true);
  return true;
}

std::vector<uint64_t> ScreenDriver::shownScreens() const {
  std::vector<uint64_t> shown;
  if (window_) {
    // Each presented layer, root first, adds its shown screens, so the list runs bottom first.
    for (const auto& screen : window_->presentationStack()) addShown(screen, window_->bounds(), shown);
  }
  return shown;
}

// The screen shows an enabled menu button, or lets the menu be dragged open
// over it (the container's drag is on a view that is on screen).
bool ScreenDriver::menuOffered() {
  screen_.render();
  for (auto kind : {TextScreen::TargetKind::Button, TextScreen::TargetKind::BarButton}) {
    const auto* button = findTarget(targets(), "Menu", kind);
    if (button && button->enabled) return true;
  }
  // Relies on window_ and a container being present, which toggleMenu checks before calling this.
  SlideOutContainer* container = findContainer(window_->rootViewController());
  const auto& pan = container->panGestureRecognizer();
  auto dragged = pan ? pan->view() : nullptr;
  // The drag counts only when its recognizer is enabled and attached to a view visible in the
  // window.
  return pan && pan->isEnabled() && dragged && dragged->isVisibleInWindow();
}

bool ScreenDriver::toggleMenu(Error* error) {
  begin();
  if (isAlertShown()) return fail(error, "An alert is in the way");
  if (isPresenting()) return fail(error, presentedName() + " is in the way");
  SlideOutContainer* container = window_ ? findContainer(window_->rootViewController()) : nullptr;
  if (!container) return fail(error, "No side menu");
  // Closing is always allowed; opening needs the screen to offer the menu.
  if (!container->isRevealed() && !menuOffered()) return fail(error, "This screen does not offer the side menu");
  container->toggle(true);
  return settle(true);
}

bool ScreenDriver::slide(const std::string& name, float lower, float upper, Error* error) {
  begin();
  if (isAlertShown()) return fail(error, "An alert is in the way");
  // Only the screen on top takes the drag.
  auto top = window_ ? window_->topViewController() : nullptr;
  // Searches only the top view controller's view for a visible range slider with that
  // accessibility label.
  auto range = top && top->isViewLoaded() ? findRangeSlider(*top->view(), name) : nullptr;
  if (!range) return fail(error, "No \"" + name + "\" slider on the screen");
  return settle(range->slideTo(lower, upper) || fail(error, "The slider did not respond"));
}

bool ScreenDriver::pressAlertButton(int number, Error* error) {
  begin();
  screen_.render();
  auto alert = screen_.topAlert();
  if (!alert) return fail(error, "No alert is shown");
  // Button numbers are 1-based as drawn, so index number − 1 is pressed; an answer of false is
  // reported as a missing button.
  if (!alert->press(number - 1)) return fail(error, "The alert has no button " + std::to_string(number));
  return settle(true);
}

}  // namespace kestrova
