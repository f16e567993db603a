// The modes the viewer's options switch on: the thumbnail grid, selection
// buttons, video pages, the Done button and swipe, and the progress overlay.
#include "platform/ui/Notification.h"
#include "viewer/QVPhotoBrowser.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "viewer/QVGridViewController.h"
#include "viewer/QVResourceImage.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

// Gap between a selection button and the page's right edge, and below the top edge or navigation
// bar.
constexpr float kSelectedButtonMargin = 20;
// Seconds an errored player stays up before it is dismissed.
constexpr double kErrorDismissDelay = 1;
// Seconds a completion message stays before the overlay hides.
constexpr double kCompleteMessageSeconds = 1.5;

}  // namespace

// ---- Grid ----

void QVPhotoBrowser::showGrid(bool animated) {
  // Only one grid is shown at a time. It starts one screen above the view when startOnGrid_ is
  // set, below it otherwise, and slides into place while the strip slides out the other way.
  if (gridController_) return;
  clearCurrentVideo();
  auto self = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  auto grid = std::make_shared<QVGridViewController>();
  grid->setInitialContentOffset(currentGridContentOffset_);
  grid->setBrowser(self);
  grid->setSelectionMode(displaySelectionButtons_);
  const Rect bounds = view()->bounds();
  grid->view()->setFrame(bounds.offsetBy(0, startOnGrid_ ? -bounds.height() : bounds.height()));
  // The next layoutVisiblePages must not put the strip back in place while it slides away.
  skipNextPagingScrollViewPositioning_ = true;
  addChild(grid);
  // Appearance callbacks are passed on only while the browser itself is on screen.
  const bool visible = isVisible();
  if (visible) grid->beginAppearanceTransition(true, animated);
  view()->addSubview(grid->view());
  grid->view()->layoutIfNeeded();
  if (visible) grid->endAppearanceTransition();
  grid->adjustOffsetsAsRequired();
  // An action button in the right slot is taken away while the grid shows and remembered for
  // hideGrid.
  if (actionButton_ && navigationItem().rightBarButtonItem() == actionButton_) {
    gridPreviousRightNavItem_ = actionButton_;
    navigationItem().setRightBarButtonItem(nullptr);
  } else {
    gridPreviousRightNavItem_.reset();
  }
  // Set before updateNavigation and setControlsHidden, so the grid title is used and the controls
  // are kept visible.
  gridController_ = grid;
  updateNavigation();
  setControlsHidden(false, true, true);
  std::weak_ptr<QVPhotoBrowser> weak = self;
  View::animate(animated ? kGridAnimationDuration : 0, [weak, bounds] {
    auto browser = weak.lock();
    // The grid may already have been closed by hideGrid before the animation runs.
    if (!browser || !browser->gridController_) return;
    browser->gridController_->view()->setFrame(bounds);
    const Rect pages = browser->frameForPagingScrollView();
    browser->pagingScrollView_->setFrame(pages.offsetBy(0, browser->startOnGrid_ ? pages.height() : -pages.height()));
  }, [weak, grid](bool) {
    if (auto browser = weak.lock()) grid->didMoveToParent(browser.get());
  });
}

std::vector<std::shared_ptr<ViewController>> QVPhotoBrowser::appearanceChildren() const {
  if (!gridController_) return {};
  return {gridController_};
}

// The grid's scroll offset is saved so the next showGrid opens at the same place. gridController_
// is cleared before updateNavigation so the page title returns, and the grid is only detached once
// its slide ends.
void QVPhotoBrowser::hideGrid() {
  if (!gridController_) return;
  auto grid = gridController_;
  currentGridContentOffset_ = grid->collectionView()->contentOffset();
  // Only the action button taken by showGrid is put back in the right slot.
  if (gridPreviousRightNavItem_ && gridPreviousRightNavItem_ == actionButton_) {
    navigationItem().setRightBarButtonItem(gridPreviousRightNavItem_);
  }
  gridPreviousRightNavItem_.reset();
  const Rect pages = frameForPagingScrollView();
  // The strip jumps to the grid's off-screen side, then slides back in the animation below.
  pagingScrollView_->setFrame(pages.offsetBy(0, startOnGrid_ ? pages.height() : -pages.height()));
  gridController_.reset();
  updateNavigation();
  updateVisiblePageStates();
  const Rect bounds = view()->bounds();
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  View::animate(kGridAnimationDuration, [weak, grid, bounds] {
    auto browser = weak.lock();
    if (!browser) return;
    grid->view()->setFrame(bounds.offsetBy(0, browser->startOnGrid_ ? -bounds.height() : bounds.height()));
    browser->pagingScrollView_->setFrame(browser->frameForPagingScrollView());
  }, [weak, grid](bool) {
    auto browser = weak.lock();
    if (!browser) return;
    browser->removeGrid(grid);
    // Controls show again with the usual hide timer.
    browser->setControlsHidden(false, true, false);
  });
}

// The parent-removal steps go in order: will-move, appearance end if shown, view removal, then
// removal from the parent.
void QVPhotoBrowser::removeGrid(const std::shared_ptr<QVGridViewController>& grid) {
  grid->willMoveToParent(nullptr);
  const bool visible = grid->isVisible();
  if (visible) grid->beginAppearanceTransition(false, true);
  grid->view()->removeFromSuperview();
  if (visible) grid->endAppearanceTransition();
  grid->removeFromParent();
}

// ---- Selection ----

bool QVPhotoBrowser::photoIsSelectedAtIndex(size_t index) {
  // Outside selection mode, or when the delegate does not answer, every photo counts as
  // unselected.
  if (!displaySelectionButtons_) return false;
  auto d = delegate();
  auto answer = d ? d->isPhotoSelectedAtIndex(*this, index) : std::nullopt;
  return answer.value_or(false);
}

// The browser stores no selection; the delegate alone keeps it.
void QVPhotoBrowser::setPhotoSelected(bool selected, size_t index) {
  if (!displaySelectionButtons_) return;
  if (auto d = delegate()) d->photoAtIndexSelectedChanged(*this, index, selected);
}

void QVPhotoBrowser::updateVisiblePageStates() {
  for (const auto& page : visiblePages_) {
    if (auto button = page->selectedButton()) button->setSelected(photoIsSelectedAtIndex(page->index()));
  }
}

void QVPhotoBrowser::addSelectionButton(QVZoomingScrollView& page, size_t index) {
  auto button = Button::make(Button::Type::Custom);
  button->setImage(QVResourceImage::bundleImage("ImageSelectedOff"));
  // A named custom image replaces the bundled selected image when customImageSelectedIconName_ is
  // set.
  button->setImage(customImageSelectedIconName_.empty() ? QVResourceImage::bundleImage("ImageSelectedOn")
                                                       : Image::named(customImageSelectedIconName_),
                   Button::State::Selected);
  button->setAccessibilityLabel("Select");
  // Sized before frameForSelectedButton, which places the button by its current size.
  button->sizeToFit();
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  button->addTarget(Control::Event::TouchUpInside, [weak](Control& sender) {
    if (auto self = weak.lock()) self->selectedButtonTapped(static_cast<Button&>(sender));
  });
  button->setFrame(frameForSelectedButton(*button, index));
  button->setSelected(photoIsSelectedAtIndex(index));
  pagingScrollView_->addSubview(button);
  page.setSelectedButton(button);
}

// The tap flips the button first; the delegate hears only if the button still belongs to a visible
// page.
void QVPhotoBrowser::selectedButtonTapped(Button& button) {
  button.setSelected(!button.isSelected());
  for (const auto& page : visiblePages_) {
    if (page->selectedButton().get() == &button) {
      setPhotoSelected(button.isSelected(), page->index());
      return;
    }
  }
}

Rect QVPhotoBrowser::frameForSelectedButton(Button& button, size_t index) {
  const Rect page = frameForPageAtIndex(index);
  float top = 0;
  if (!areControlsHidden()) {
    // Below the navigation bar, measured in this view's coordinates.
    if (auto* nav = navigationController(); nav && isViewLoaded()) {
      // The navigation bar's bottom and this view's top are compared in window coordinates, never
      // below 0. A bar ending at 64 over a view starting at 0 gives a button top of 84; with
      // controls hidden it is 20.
      top = std::max(0.0f, nav->navigationBar().frameInWindow().maxY() - view()->frameInWindow().minY());
    }
  }
  const Size size = button.frame().size;
  return Rect(page.maxX() - kSelectedButtonMargin - size.width, top + kSelectedButtonMargin, size.width,
                       size.height).integral();
}

// ---- Video ----

void QVPhotoBrowser::addPlayButton(QVZoomingScrollView& page) {
  auto button = Button::make(Button::Type::Custom);
  button->setImage(QVResourceImage::bundleImage("PlayButtonOverlayLarge"));
  button->setImage(QVResourceImage::bundleImage("PlayButtonOverlayLargeTap"), Button::State::Highlighted);
  button->setAccessibilityLabel("Play");
  button->sizeToFit();
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  button->addTarget(Control::Event::TouchUpInside, [weak](Control& sender) {
    if (auto self = weak.lock()) self->playButtonTapped(static_cast<Button&>(sender));
  });
  button->setFrame(frameForPlayButton(*button, page.index()));
  pagingScrollView_->addSubview(button);
  page.setPlayButton(button);
}

Rect QVPhotoBrowser::frameForPlayButton(Button& button, size_t index) const {
  return button.frame().centredIn(frameForPageAtIndex(index));
}

// kNoIndex when the button is on no visible page.
size_t QVPhotoBrowser::indexForPlayButton(const Button& button) const {
  for (const auto& page : visiblePages_) {
    if (page->playButton().get() == &button) return page->index();
  }
  return kNoIndex;
}

void QVPhotoBrowser::playButtonTapped(Button& button) {
  // A loading video counts as playing, since currentVideoIndex_ is set before the URL arrives.
  if (currentVideoIndex_ != kNoIndex) return;  // one video at a time, a loading one included
  const size_t index = indexForPlayButton(button);
  if (index != kNoIndex && !currentVideoPlayer_) playVideoAtIndex(index);
}

void QVPhotoBrowser::playVideoAtIndex(size_t index) {
  auto photo = photoAtIndex(index);
  // Photos that do not answer for a video URL cannot play.
  if (!photo || !photo->answersVideoURL()) return;
  clearCurrentVideo();
  // currentVideoIndex_ marks the wanted video. A clear or another video changes it, and the late
  // URL answer is then dropped by the check below.
  currentVideoIndex_ = index;
  setVideoLoadingIndicatorVisible(true, index);
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  photo->getVideoURL([weak, index](std::optional<std::string> url) {
    // The answer may come on any thread; it is used on the main thread, if still wanted.
    RunLoop::main().post([weak, index, url = std::move(url)] {
      auto self = weak.lock();
      if (!self || self->currentVideoIndex_ != index || !self->viewIsActive_) return;
      if (url) {
        self->playVideo(*url, index);
      } else {
        // With no URL only the loading indicator is removed; currentVideoIndex_ stays set.
        self->setVideoLoadingIndicatorVisible(false, index);
      }
    });
  });
}

void QVPhotoBrowser::playVideo(const std::string& url, size_t index) {
  auto player = MoviePlayerViewController::make(url);
  player->prepareToPlay();
  player->setShouldAutoplay(true);
  player->setScalingMode(MoviePlayerViewController::ScalingMode::AspectFit);
  player->setCrossDissolves(true);
  auto& center = NotificationCenter::defaultCenter();
  // Only one finish observer is kept; an older one is removed first.
  if (videoFinishObserver_) center.removeObserver(videoFinishObserver_);
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  videoFinishObserver_ = center.addObserver(this, MoviePlayerViewController::PlaybackDidFinishNotification, player.get(),
                                            [weak](const Notification& notice) {
    // A missing reason reads as 0.
    const int reason = notice.userInfo.value(MoviePlayerViewController::ReasonKey, 0);
    if (auto self = weak.lock()) self->videoFinished(static_cast<MoviePlayerViewController::FinishReason>(reason));
  });
  currentVideoPlayer_ = player;
  currentVideoIndex_ = index;
  present(player, true);
}

void QVPhotoBrowser::videoFinished(MoviePlayerViewController::FinishReason reason) {
  // The observer is removed before clearing, so it cannot fire again for this player.
  NotificationCenter::defaultCenter().removeObserver(videoFinishObserver_);
  videoFinishObserver_ = 0;
  clearCurrentVideo();
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  auto dismissPlayer = [weak] {
    if (auto self = weak.lock()) self->dismiss(true);
  };
  // After an error the player stays a moment, so its message can be read.
  if (reason == MoviePlayerViewController::FinishReason::PlaybackError) {
    RunLoop::main().postAfter(kErrorDismissDelay, dismissPlayer);
  } else {
    dismissPlayer();
  }
}

// Each step checks its own state, so with no video this only resets the index. The play button on
// the video's page is shown again if that page is still visible.
void QVPhotoBrowser::clearCurrentVideo() {
  if (currentVideoPlayer_) currentVideoPlayer_->stop();
  currentVideoPlayer_.reset();
  if (currentVideoLoadingIndicator_) {
    currentVideoLoadingIndicator_->stopAnimating();
    currentVideoLoadingIndicator_->removeFromSuperview();
    currentVideoLoadingIndicator_.reset();
  }
  if (currentVideoIndex_ != kNoIndex) {
    if (auto page = pageDisplayedAtIndex(currentVideoIndex_)) {
      if (auto button = page->playButton()) button->setHidden(false);
    }
  }
  currentVideoIndex_ = kNoIndex;
}

void QVPhotoBrowser::setVideoLoadingIndicatorVisible(bool visible, size_t index) {
  auto page = pageDisplayedAtIndex(index);
  if (visible) {
    if (!currentVideoLoadingIndicator_) {
      // One 37-by-37 indicator is shared by all pages; it lives on the strip and is re-centred by
      // positionVideoLoadingIndicator.
      currentVideoLoadingIndicator_ = std::make_shared<ActivityIndicator>(Rect(0, 0, 37, 37));
      currentVideoLoadingIndicator_->startAnimating();
      pagingScrollView_->addSubview(currentVideoLoadingIndicator_);
    }
    positionVideoLoadingIndicator();
    // The play button is hidden while its video loads and shown again when loading stops.
    if (page && page->playButton()) page->playButton()->setHidden(true);
  } else {
    if (currentVideoLoadingIndicator_) currentVideoLoadingIndicator_->removeFromSuperview();
    currentVideoLoadingIndicator_.reset();
    if (page && page->playButton()) page->playButton()->setHidden(false);
  }
}

void QVPhotoBrowser::positionVideoLoadingIndicator() {
  // layoutVisiblePages also calls this, so the indicator follows its page after frames change.
  if (!currentVideoLoadingIndicator_ || currentVideoIndex_ == kNoIndex) return;
  currentVideoLoadingIndicator_->setFrame(
      currentVideoLoadingIndicator_->frame().centredIn(frameForPageAtIndex(currentVideoIndex_)));
}

// ---- Done button and swipe ----

void QVPhotoBrowser::doneButtonPressed() {
  // With grid mode on, Done first toggles back to the starting view: to the grid when the browser
  // opened on it, or out of the grid when it did not. Otherwise the delegate may end the
  // presentation itself, and if it does not the browser dismisses.
  if (!doneButton_) return;
  if (enableGrid_) {
    if (startOnGrid_ && !gridController_) {
      showGrid(true);
      return;
    }
    if (!startOnGrid_ && gridController_) {
      hideGrid();
      return;
    }
  }
  auto d = delegate();
  if (!d || !d->photoBrowserDidFinishModalPresentation(*this)) dismiss(true);
}

// ---- Progress overlay ----

const std::shared_ptr<ProgressOverlay>& QVPhotoBrowser::progressHUD() {
  // Made once, on first use, over this view; later calls return the same overlay.
  if (!progressHUD_) {
    progressHUD_ = ProgressOverlay::makeFor(view());
    progressHUD_->setMinimumSize(Size{120, 120});
    progressHUD_->setMinimumShowTime(1);
  }
  return progressHUD_;
}

void QVPhotoBrowser::showProgressHUDWithMessage(const std::string& message) {
  auto& hud = progressHUD();
  hud->setLabelText(message);
  hud->setMode(ProgressOverlay::Mode::Indeterminate);
  hud->show(true);
  // Navigation-bar taps are blocked while the overlay shows, and allowed again by both calls
  // below.
  if (auto* nav = navigationController()) nav->navigationBar().setUserInteractionEnabled(false);
}

void QVPhotoBrowser::hideProgressHUD(bool animated) {
  progressHUD()->hide(animated);
  if (auto* nav = navigationController()) nav->navigationBar().setUserInteractionEnabled(true);
}

void QVPhotoBrowser::showProgressHUDCompleteMessage(const std::optional<std::string>& message) {
  auto& hud = progressHUD();
  // A message switches the overlay to its custom view and hides it after kCompleteMessageSeconds;
  // with no message it hides at once.
  if (message) {
    if (!hud->isShown()) hud->show(true);
    hud->setLabelText(*message);
    hud->setMode(ProgressOverlay::Mode::CustomView);
    hud->hideAfter(kCompleteMessageSeconds);
  } else {
    hud->hide(true);
  }
  if (auto* nav = navigationController()) nav->navigationBar().setUserInteractionEnabled(true);
}

}  // namespace kestrova
