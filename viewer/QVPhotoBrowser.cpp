/*
 * Implements the viewer's photo slots, loading-notice handling and view life cycle. reloadData
 * sizes photos_ and thumbPhotos_ to numberOfPhotos, and the slots fill lazily from the data source
 * or the fixed list. filledSlots_ records which photos_ entries are set. QVPhoto notices are
 * matched to visible pages by sender address, and a loaded current page preloads its neighbours.
 * The constructor registers the observers that the destructor removes.
 */
#include "viewer/QVPhotoBrowser.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Notification.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "viewer/QVGridViewController.h"
#include "viewer/QVImageLoader.h"
#include "viewer/QVPhoto.h"
#include "viewer/QVResourceImage.h"

#include <algorithm>

namespace kestrova {
// The observers take notices from any photo, with no sender filter, and capture a raw this;
// removeObserver(this) in the destructor ends them with the viewer.
QVPhotoBrowser::QVPhotoBrowser() {
  // Loading notices of any photo; the handlers match them to visible pages.
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, QVPhoto::LoadingDidEndNotification, nullptr,
                     [this](const Notification& notice) { handleLoadingDidEndNotification(notice.sender); });
  center.addObserver(this, QVPhoto::PlaceholderNotification, nullptr,
                     [this](const Notification& notice) { handlePlaceholderNotification(notice.sender); });
}

std::shared_ptr<QVPhotoBrowser> QVPhotoBrowser::make(std::weak_ptr<QVPhotoBrowserDelegate> delegate) {
  auto browser = std::make_shared<QVPhotoBrowser>();
  browser->delegate_ = std::move(delegate);
  return browser;
}

std::shared_ptr<QVPhotoBrowser> QVPhotoBrowser::makeWithPhotos(std::vector<QVPhotoPtr> photos) {
  auto browser = std::make_shared<QVPhotoBrowser>();
  browser->fixedPhotos_ = std::move(photos);
  return browser;
}

// Teardown stops the video and detaches the paging view's delegate, then drops observers, delayed
// calls and the timer. Only then does every filled slot unload, the current one included, before
// the loader clears its memory.
QVPhotoBrowser::~QVPhotoBrowser() {
  if (currentVideoPlayer_) currentVideoPlayer_->stop();
  if (videoFinishObserver_) NotificationCenter::defaultCenter().removeObserver(videoFinishObserver_);
  if (pagingScrollView_) pagingScrollView_->setScrollDelegate({});
  NotificationCenter::defaultCenter().removeObserver(this);
  DelayedCalls::cancelAll(this);
  if (controlVisibilityTimer_) controlVisibilityTimer_->invalidate();
  releaseAllUnderlyingPhotos(false);
  QVImageLoader::shared()->clearMemory();
}

// ---- Photos ----

size_t QVPhotoBrowser::numberOfPhotos() {
  // Cached until reloadData. When there is no data source, or it answers none, the count falls
  // back to the fixed list's size.
  if (!photoCount_) {
    std::optional<size_t> count;
    if (auto d = delegate()) count = d->numberOfPhotosInPhotoBrowser(*this);
    photoCount_ = count ? *count : fixedPhotos_.size();
  }
  return *photoCount_;
}

QVPhotoPtr QVPhotoBrowser::askForPhoto(size_t index) {
  if (auto d = delegate()) {
    // The data source's indexed question goes first, then the plain one, then the fixed list; an
    // index past the fixed list gives nullptr.
    const int32_t imageIndex = imageIndexForPage(index);
    if (auto answer = d->photoAtIndexWithImageIndex(*this, index, imageIndex)) return *answer;
    if (auto answer = d->photoAtIndex(*this, index)) return *answer;
  }
  return index < fixedPhotos_.size() ? fixedPhotos_[index] : nullptr;
}

QVPhotoPtr QVPhotoBrowser::photoAtIndex(size_t index) {
  if (index >= photos_.size()) return nullptr;
  if (!photos_[index]) {
    photos_[index] = askForPhoto(index);  // an answer of none is asked for again next time
    if (photos_[index]) filledSlots_.insert(index);
  }
  return photos_[index];
}

QVPhotoPtr QVPhotoBrowser::thumbPhotoAtIndex(size_t index) {
  if (index >= thumbPhotos_.size()) return nullptr;
  if (!thumbPhotos_[index]) {
    auto d = delegate();
    // Thumbnails are asked for only when the data source says it answers them, and they are not
    // tracked in filledSlots_.
    auto answer = d && d->answersThumbPhotos() ? d->thumbPhotoAtIndex(*this, index) : std::nullopt;
    if (answer) thumbPhotos_[index] = *answer;
  }
  return thumbPhotos_[index];
}

std::shared_ptr<QVCaptionView> QVPhotoBrowser::captionViewForPhotoAtIndex(size_t index) {
  std::shared_ptr<QVCaptionView> caption;
  auto d = delegate();
  // The data source's caption view wins; otherwise one is made only for a photo with caption text,
  // whose lookup may itself ask the data source.
  if (auto answer = d ? d->captionViewForPhotoAtIndex(*this, index) : std::nullopt) {
    caption = *answer;
  } else if (auto photo = photoAtIndex(index); photo && photo->caption()) {
    caption = QVCaptionView::make(photo);
  }
  if (caption) caption->setAlpha(areControlsHidden() ? 0 : 1);
  return caption;
}

std::optional<Image> QVPhotoBrowser::imageForPhoto(const QVPhotoPtr& photo) {
  if (!photo) return std::nullopt;
  if (photo->underlyingImage()) return photo->underlyingImage();
  // The picture arrives later through the loading-ended notice; a QVPhoto ignores repeated calls
  // while its load runs.
  photo->loadUnderlyingImageAndNotify();
  return std::nullopt;
}

void QVPhotoBrowser::releasePhotoAtIndex(size_t index) {
  if (index >= photos_.size() || !photos_[index]) return;
  // The slot empties before the photo unloads; the photo object itself lives on wherever else it
  // is held.
  auto photo = std::move(photos_[index]);
  photos_[index] = nullptr;
  filledSlots_.erase(index);
  photo->unloadUnderlyingImage();
}

void QVPhotoBrowser::releaseAllUnderlyingPhotos(bool keepCurrent) {
  // With keepCurrent, only the current slot is spared, and slots stay filled; every thumbnail
  // unloads regardless.
  for (size_t index : filledSlots_) {
    if (keepCurrent && index == currentPageIndex_) continue;
    if (photos_[index]) photos_[index]->unloadUnderlyingImage();
  }
  for (const auto& thumb : thumbPhotos_) {
    if (thumb) thumb->unloadUnderlyingImage();
  }
}

void QVPhotoBrowser::loadAdjacentPhotosIfNecessary(const QVPhotoPtr& photo) {
  auto page = pageDisplayingPhoto(photo.get());
  // Preloading runs only for the current page, so a neighbour's own notice does not cascade: with
  // page 3 current, pages 2 and 4 load and it stops there.
  if (!page || page->index() != currentPageIndex_) return;
  const size_t index = page->index();
  auto preload = [this](size_t neighbour) {
    auto other = photoAtIndex(neighbour);
    if (other && !other->underlyingImage()) other->loadUnderlyingImageAndNotify();
  };
  if (index > 0) preload(index - 1);
  if (index + 1 < numberOfPhotos()) preload(index + 1);
}

void QVPhotoBrowser::reloadData() {
  // The count is asked again first, and pictures are released through the old slots before those
  // slots are replaced.
  photoCount_.reset();
  const size_t count = numberOfPhotos();
  releaseAllUnderlyingPhotos(true);
  photos_.assign(count, nullptr);
  thumbPhotos_.assign(count, nullptr);
  filledSlots_.clear();
  // Clamped to the new last page: current 7 with 5 photos becomes 4, and no photos gives 0.
  currentPageIndex_ = count > 0 ? std::min(currentPageIndex_, count - 1) : 0;
  if (isViewLoaded()) {
    auto children = pagingScrollView_->subviews();
    for (const auto& child : children) child->removeFromSuperview();
    performLayout();
    view()->setNeedsLayout();
  }
}

void QVPhotoBrowser::setCurrentPhotoIndex(size_t index) {
  const size_t count = numberOfPhotos();
  currentPageIndex_ = count == 0 ? 0 : std::min(index, count - 1);
  if (!isViewLoaded()) return;
  jumpToPageAtIndex(currentPageIndex_, false);
  if (!viewIsActive_) tilePages();
}

// ---- Loading notices ----

std::shared_ptr<QVZoomingScrollView> QVPhotoBrowser::pageDisplayingPhoto(const void* photo) const {
  for (const auto& page : visiblePages_) {
    // Matched by address only, among visible pages, so a photo off screen gets no handling.
    if (page->photo() && page->photo().get() == photo) return page;
  }
  return nullptr;
}

void QVPhotoBrowser::handlePlaceholderNotification(const void* photo) {
  auto page = pageDisplayingPhoto(photo);
  if (!page) return;
  auto keep = page->photo();
  // The picture may have been dropped since the notice was posted, for example by a cancel, so the
  // placeholder is shown only while one is present.
  if (keep->underlyingImage()) {
    page->displayPlaceholderImage();
    loadAdjacentPhotosIfNecessary(keep);
  }
  updateNavigation();
}

void QVPhotoBrowser::handleLoadingDidEndNotification(const void* photo) {
  auto page = pageDisplayingPhoto(photo);
  if (!page) return;
  auto keep = page->photo();
  // A missing picture at the end of a load is shown as a failure on the page; a success also
  // starts loading the neighbours.
  if (keep->underlyingImage()) {
    page->displayImage();
    loadAdjacentPhotosIfNecessary(keep);
  } else {
    page->displayImageFailure();
  }
  updateNavigation();
}

// ---- Life cycle ----

void QVPhotoBrowser::viewDidLoad() {
  // startOnGrid turns on the grid, and the grid needs a data source that answers thumbnails; with
  // a fixed photo list, both end up off.
  if (startOnGrid_) enableGrid_ = true;
  if (enableGrid_) {
    auto d = delegate();
    enableGrid_ = d && d->answersThumbPhotos();
  }
  if (!enableGrid_) startOnGrid_ = false;

  auto root = view();
  root->setBackgroundColor(Color::black());
  root->setClipsToBounds(true);

  pagingScrollView_ = std::make_shared<ScrollView>(frameForPagingScrollView());
  pagingScrollView_->setPagingEnabled(true);
  pagingScrollView_->setScrollDelegate(sharedAs<ScrollViewDelegate>());
  pagingScrollView_->setShowsScrollIndicators(false);
  pagingScrollView_->setBackgroundColor(Color::black());
  pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
  root->addSubview(pagingScrollView_);

  toolbar_ = std::make_shared<Toolbar>(frameForToolbar());
  toolbar_->setBackgroundColor(Color::rgb(0, 0, 0, 0.5f));

  // shared_from_this needs the viewer owned by a shared pointer, as the makers give. onSelf turns
  // a member into a button action that holds the viewer weakly, so buttons do not keep it alive.
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  auto onSelf = [weak](void (QVPhotoBrowser::*action)()) {
    return [weak, action](BarButtonItem&) {
      if (auto self = weak.lock()) (self.get()->*action)();
    };
  };
  if (displayNavArrows_) {
    previousButton_ = BarButtonItem::withImage(QVResourceImage::bundleImage("UIBarButtonItemArrowLeft"),
                                               onSelf(&QVPhotoBrowser::gotoPreviousPage));
    previousButton_->setAccessibilityLabel("Previous");
    nextButton_ = BarButtonItem::withImage(QVResourceImage::bundleImage("UIBarButtonItemArrowRight"),
                                           onSelf(&QVPhotoBrowser::gotoNextPage));
    nextButton_->setAccessibilityLabel("Next");
  }
  if (displayActionButton_) {
    const bool pad = Application::shared().isPad();
    // The action image lies beside the viewer's own pictures.
    actionButton_ = BarButtonItem::withImage(QVResourceImage::bundleImage(pad ? "dot_dot_dot_vertical-50" : "dot_dot_dot_vertical-25"),
        onSelf(&QVPhotoBrowser::actionButtonPressed));
    actionButton_->setAccessibilityLabel("Actions");
  }
  // Item views are made before reloadData, so they exist before the first photo is asked for.
  loadItemViews();
  reloadData();
  if (enableSwipeToDismiss_) {
    // An up or down swipe anywhere on the view acts as Done; the weak capture keeps the gesture
    // from owning the viewer.
    auto swipe = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer&) {
      if (auto self = weak.lock()) self->doneButtonPressed();
    });
    swipe->setDirection(SwipeGestureRecognizer::Direction::Up);
    swipe->addDirection(SwipeGestureRecognizer::Direction::Down);
    root->addGestureRecognizer(swipe);
  }
}

void QVPhotoBrowser::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (!viewHasAppearedInitially_) {
    presentingPrefersStatusBarHidden_ = presentingViewControllerPrefersStatusBarHidden();
    leaveStatusBarAlone_ = presentingPrefersStatusBarHidden_;
  }
  // The navigation bar's look is saved when the viewer comes on screen anew, unless it is the
  // stack's root.
  if (!viewIsActive_ && !isFirstScreenOfStack()) storePreviousNavBarAppearance();
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  hideControlsAfterDelay();
  if (!viewHasAppearedInitially_ && startOnGrid_) showGrid(false);
  if (currentPageIndex_ != pageIndexBeforeRotation_) jumpToPageAtIndex(pageIndexBeforeRotation_, false);
  view()->setNeedsLayout();
}

void QVPhotoBrowser::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // The viewer is marked active before the hook runs. Autoplay happens only on the first
  // appearance, and only when the current page is a video.
  viewIsActive_ = true;
  viewDidBecomeActive();
  if (!viewHasAppearedInitially_ && autoPlayOnAppear_) {
    if (auto photo = photoAtIndex(currentPageIndex_); photo && photo->isVideo()) playVideoAtIndex(currentPageIndex_);
  }
  viewHasAppearedInitially_ = true;
}

void QVPhotoBrowser::viewWillDisappear(bool animated) {
  pageIndexBeforeRotation_ = currentPageIndex_;
  // Only leaving the stack ends the stay; a screen pushed on top leaves the viewer active, keeping
  // its video and bar look.
  if (isLeavingStack()) {
    viewIsActive_ = false;
    clearCurrentVideo();
    restorePreviousNavBarAppearance(animated);
  }
  DelayedCalls::cancelAll(this);
  setControlsHidden(false, false, true);
  ViewController::viewWillDisappear(animated);
}

void QVPhotoBrowser::willMoveToParent(ViewController* parent) {
  // Leaving a parent marks the instance, so any later parent raises: pushing, popping and pushing
  // again throws on the second push.
  if (parent && hasBelongedToViewController_) throw QVPhotoBrowserReuseError();
  if (!parent) hasBelongedToViewController_ = true;
}

bool QVPhotoBrowser::isFirstScreenOfStack() {
  auto* nav = navigationController();
  return nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this;
}

bool QVPhotoBrowser::isLeavingStack() {
  auto* nav = navigationController();
  if (!nav) return false;
  // With a Done button, the navigation controller's dismissal counts as leaving.
  if (doneButton_ && nav->isBeingDismissed()) return true;
  const auto& stack = nav->viewControllers();
  const bool onStack = std::any_of(stack.begin(), stack.end(), [this](const auto& s) { return s.get() == this; });
  // Otherwise the viewer is leaving when it is not the root and is no longer on the stack.
  return !isFirstScreenOfStack() && !onStack;
}

void QVPhotoBrowser::didReceiveMemoryWarning() {
  releaseAllUnderlyingPhotos(true);
  recycledPages_.clear();
}

void QVPhotoBrowser::willRotate() {
  // The page is saved so willAnimateRotation can restore it, and hidden controls keep the
  // navigation bar hidden during the turn.
  pageIndexBeforeRotation_ = currentPageIndex_;
  rotating_ = true;
  if (areControlsHidden()) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  }
}

void QVPhotoBrowser::willAnimateRotation() {
  currentPageIndex_ = pageIndexBeforeRotation_;
  hideControlsAfterDelay();
  layoutVisiblePages();
  if (gridController_) gridController_->didRotate();
}

void QVPhotoBrowser::didRotate() {
  rotating_ = false;
  if (areControlsHidden()) {
    if (auto* nav = navigationController()) {
      nav->setNavigationBarHidden(false);
      nav->navigationBar().setAlpha(0);
    }
  }
}

}  // namespace kestrova
