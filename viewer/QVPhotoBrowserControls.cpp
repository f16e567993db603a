// The viewer's controls: their visibility and hide timer, the title and
// buttons, the action button, and the navigation bar it borrows.
#include "viewer/QVPhotoBrowser.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"

#include <fmt/core.h>

#include <optional>

namespace kestrova {
namespace {

// Distance, in points, that the toolbar and captions move down while hidden; layoutControls adds
// it to their y as they fade out.
constexpr float kHiddenOffset = 20;

}  // namespace

// Only an existing toolbar at alpha exactly 0 counts as hidden, so with no toolbar this is false
// and hideControlsAfterDelay will still arm a timer.
bool QVPhotoBrowser::areControlsHidden() const { return toolbar_ && toolbar_->alpha() == 0; }

// A request to hide is turned into "show" when there are no photos, the grid is up, or
// alwaysShowControls_ is set. Any pending timer is cancelled first, so an older timer cannot hide
// what is being shown now. Unless permanent, a new hide timer is then armed, so showing with
// permanent false leaves the controls up for delayToHideElements_.
void QVPhotoBrowser::setControlsHidden(bool hidden, bool animated, bool permanent) {
  if (numberOfPhotos() == 0 || gridController_ || alwaysShowControls_) hidden = false;
  cancelControlHiding();
  if (!leaveStatusBarAlone_) statusBarShouldBeHidden_ = hidden;
  const double duration = animated ? kControlsAnimationDuration : 0;
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  // The block holds a weak pointer, so a browser destroyed before the animation runs is skipped.
  View::animate(duration, [weak, hidden] {
    if (auto self = weak.lock()) self->layoutControls(hidden);
  });
  if (!permanent) hideControlsAfterDelay();
}

// Fades to alpha 0 or 1 and shifts down by kHiddenOffset or 0. Captions keep their current x and
// take only y and size from frameForCaptionView, so they stay on their pages.
void QVPhotoBrowser::layoutControls(bool hidden) {
  const float alpha = hidden ? 0 : 1;
  const float drop = hidden ? kHiddenOffset : 0;
  if (auto* nav = navigationController()) nav->navigationBar().setAlpha(alpha);
  if (toolbar_) {
    // The toolbar's frame is recomputed only once the view is loaded; before that it keeps its
    // frame and only its alpha changes.
    toolbar_->setFrame(isViewLoaded() ? frameForToolbar().offsetBy(0, drop) : toolbar_->frame());
    toolbar_->setAlpha(alpha);
  }
  // The toolbar's alpha is set above before this loop, so frameForSelectedButton, which asks
  // areControlsHidden, sees the new state. Selection buttons move but never fade.
  for (const auto& page : visiblePages_) {
    if (auto caption = page->captionView()) {
      const Rect frame = frameForCaptionView(*caption, page->index());
      caption->setFrame(Rect(caption->frame().minX(), frame.minY() + drop, frame.width(), frame.height()));
      caption->setAlpha(alpha);
    }
    if (auto button = page->selectedButton()) {
      const Rect frame = frameForSelectedButton(*button, page->index());
      button->setFrame(Rect(button->frame().minX(), frame.minY(), frame.width(), frame.height()));
    }
  }
}

// Does nothing while already hidden; otherwise it replaces any armed timer, so repeated calls push
// the hide back rather than stacking timers.
void QVPhotoBrowser::hideControlsAfterDelay() {
  if (areControlsHidden()) return;
  cancelControlHiding();
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  controlVisibilityTimer_ = Timer::scheduled(delayToHideElements_, false, [weak](Timer&) {
    if (auto self = weak.lock()) self->hideControls();
  });
}

void QVPhotoBrowser::cancelControlHiding() {
  // Invalidating before dropping the handle stops a timer that is already scheduled; with no timer
  // this only clears the empty handle.
  if (controlVisibilityTimer_) controlVisibilityTimer_->invalidate();
  controlVisibilityTimer_.reset();
}

// Grid mode titles are "Select Photos", or a count such as "1 photo" or "3 photos". Page mode uses
// the delegate's title or a 1-based position: index 1 of 5 gives "2 of 5". With no photos and no
// grid the title is empty.
void QVPhotoBrowser::updateNavigation() {
  const size_t count = numberOfPhotos();
  std::string title;
  if (gridController_) {
    title = displaySelectionButtons_ ? "Select Photos" : fmt::format("{} {}", count, count == 1 ? "photo" : "photos");
  } else if (count > 0) {
    auto d = delegate();
    auto answer = d ? d->titleForPhotoAtIndex(*this, currentPageIndex_) : std::nullopt;
    title = answer ? *answer : fmt::format("{} of {}", currentPageIndex_ + 1, count);
  }
  setTitle(title);
  if (previousButton_) previousButton_->setEnabled(currentPageIndex_ > 0);
  // count is checked first because count - 1 on an unsigned zero would wrap to the largest value.
  if (nextButton_) nextButton_->setEnabled(count > 0 && currentPageIndex_ < count - 1);
  if (actionButton_) {
    // Without a picture (or on a video page) the button has nothing to act
    // on: it is off, and tinted clear so that it is not seen either.
    auto photo = photoAtIndex(currentPageIndex_);
    const bool actionable = photo && photo->underlyingImage() && !photo->isVideo();
    actionButton_->setEnabled(actionable);
    // nullopt puts back the bar's default tint.
    actionButton_->setTintColor(actionable ? std::nullopt : std::optional<Color>(Color::clear()));
  }
}

void QVPhotoBrowser::actionButtonPressed() {
  auto photo = photoAtIndex(currentPageIndex_);
  // Gives up when there is no photo or its image has not loaded.
  if (numberOfPhotos() == 0 || !photo || !photo->underlyingImage()) return;
  auto d = delegate();
  // The delegate gets the first chance; actionButtonNotHandled runs when there is no delegate or
  // it answers false.
  if (!d || !d->actionButtonPressedForPhotoAtIndex(*this, currentPageIndex_)) actionButtonNotHandled();
  // Controls stay shown with no hide timer while the action runs.
  setControlsHidden(false, true, true);
}

bool QVPhotoBrowser::presentingViewControllerPrefersStatusBarHidden() {
  // The toolkit has no status bar of its own: every screen below shows it.
  return false;
}

// Without a navigation controller the earlier snapshot, if any, is left as it was.
void QVPhotoBrowser::storePreviousNavBarAppearance() {
  auto* nav = navigationController();
  if (!nav) return;
  NavigationBar& bar = nav->navigationBar();
  previousNavigationBar_ = SavedNavigationBar{nav->isNavigationBarHidden(), bar.isTranslucent(), bar.tintColor(),
                                              bar.barTintColor()};
}

// Bar appearance is restored only from a snapshot. The back item goes back to the controller it
// was taken from, held weakly; if that controller is gone, the saved item is simply dropped.
// Clearing replacedBackButton_ lets placeBackOrDoneButton replace it again later.
void QVPhotoBrowser::restorePreviousNavBarAppearance(bool animated) {
  auto* nav = navigationController();
  if (nav && previousNavigationBar_) {
    NavigationBar& bar = nav->navigationBar();
    nav->setNavigationBarHidden(previousNavigationBar_->hidden, animated);
    bar.setTintColor(previousNavigationBar_->tint);
    bar.setTranslucent(previousNavigationBar_->translucent);
    bar.setBarTintColor(previousNavigationBar_->barTint);
  }
  if (replacedBackButton_) {
    if (auto owner = backButtonOwner_.lock()) owner->navigationItem().setBackBarButtonItem(previousViewControllerBackButton_);
    previousViewControllerBackButton_.reset();
    backButtonOwner_.reset();
    replacedBackButton_ = false;
  }
}

}  // namespace kestrova
