#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "viewer/QVCaptionView.h"
#include "viewer/QVPhotoBrowserDelegate.h"
#include "viewer/QVZoomingScrollView.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

class QVGridViewController;
class Timer;

// Raised when a viewer that once left its navigation stack is given a parent again.
class QVPhotoBrowserReuseError : public std::logic_error {
 public:
  static constexpr const char* kName = "QVPhotoBrowser Instance Reuse";
  QVPhotoBrowserReuseError() : std::logic_error("QVPhotoBrowser instances cannot be reused.") {}
  const char* name() const { return kName; }
};

// The photo viewer: a full-screen screen that pages sideways through the
// photos a data source gives (or a fixed list), one zooming page each, with
// a title per page, a bottom toolbar, controls that hide after a delay, and
// the modes its options switch on (thumbnail grid, selection buttons, video
// pages, a Done button and swipe, a progress overlay).
//
// Only the pages in sight exist, and at most 2 are kept for reuse; photos
// further than one page from the current one are released. The data source
// is held weakly; photos report loading through QVPhoto's notices, which the
// viewer matches to its visible pages by identity. An instance serves one
// stay on a navigation stack: pushing it again raises QVPhotoBrowserReuseError.
//
// A viewer that shows more than one picture per page, or an action toolbar,
// builds on this class through its protected hooks. Main thread only.
class QVPhotoBrowser : public ViewController, public ScrollViewDelegate {
 public:
  static constexpr size_t kNoIndex = std::numeric_limits<size_t>::max();
  static constexpr float kPagePadding = 10;
  static constexpr float kToolbarHeight = 44;
  static constexpr float kLandscapePhoneToolbarHeight = 32;
  static constexpr double kControlsAnimationDuration = 0.35;
  static constexpr double kGridAnimationDuration = 0.3;

  // initWithDelegate: the data source, held weakly.
  static std::shared_ptr<QVPhotoBrowser> make(std::weak_ptr<QVPhotoBrowserDelegate> delegate);
  // initWithPhotos: a fixed list of photos and no data source.
  static std::shared_ptr<QVPhotoBrowser> makeWithPhotos(std::vector<QVPhotoPtr> photos);

  QVPhotoBrowser();
  ~QVPhotoBrowser() override;

  // Options, set before the viewer is shown.
  std::shared_ptr<QVPhotoBrowserDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QVPhotoBrowserDelegate> delegate) { delegate_ = std::move(delegate); }
  bool displayActionButton() const { return displayActionButton_; }
  void setDisplayActionButton(bool display) { displayActionButton_ = display; }
  bool displayNavArrows() const { return displayNavArrows_; }
  void setDisplayNavArrows(bool display) { displayNavArrows_ = display; }
  bool displaySelectionButtons() const { return displaySelectionButtons_; }
  void setDisplaySelectionButtons(bool display) { displaySelectionButtons_ = display; }
  bool zoomPhotosToFill() const { return zoomPhotosToFill_; }
  void setZoomPhotosToFill(bool fill) { zoomPhotosToFill_ = fill; }
  bool alwaysShowControls() const { return alwaysShowControls_; }
  void setAlwaysShowControls(bool always) { alwaysShowControls_ = always; }
  bool enableGrid() const { return enableGrid_; }
  void setEnableGrid(bool enable) { enableGrid_ = enable; }
  bool startOnGrid() const { return startOnGrid_; }
  void setStartOnGrid(bool start) { startOnGrid_ = start; }
  bool enableSwipeToDismiss() const { return enableSwipeToDismiss_; }
  void setEnableSwipeToDismiss(bool enable) { enableSwipeToDismiss_ = enable; }
  bool autoPlayOnAppear() const { return autoPlayOnAppear_; }
  void setAutoPlayOnAppear(bool autoPlay) { autoPlayOnAppear_ = autoPlay; }
  unsigned delayToHideElements() const { return delayToHideElements_; }
  void setDelayToHideElements(unsigned seconds) { delayToHideElements_ = seconds; }
  const std::string& customImageSelectedIconName() const { return customImageSelectedIconName_; }
  void setCustomImageSelectedIconName(std::string name) { customImageSelectedIconName_ = std::move(name); }
  const std::string& customImageSelectedSmallIconName() const { return customImageSelectedSmallIconName_; }
  void setCustomImageSelectedSmallIconName(std::string name) { customImageSelectedSmallIconName_ = std::move(name); }

  // Pages.
  size_t currentIndex() const { return currentPageIndex_; }
  // Makes the page current (clamped to the last; 0 without pages), jumping there once the view exists.
  void setCurrentPhotoIndex(size_t index);
  // Forgets the count and every photo, and lays everything out again.
  virtual void reloadData();
  size_t numberOfPhotos();
  QVPhotoPtr photoAtIndex(size_t index);
  QVPhotoPtr thumbPhotoAtIndex(size_t index);
  std::shared_ptr<QVCaptionView> captionViewForPhotoAtIndex(size_t index);
  // The photo's picture, or none after starting its load.
  std::optional<Image> imageForPhoto(const QVPhotoPtr& photo);

  // Geometry.
  Rect frameForPagingScrollView();
  Rect frameForPageAtIndex(size_t index) const;
  Size contentSizeForPagingScrollView();
  Point contentOffsetForPageAtIndex(size_t index) const;
  Rect frameForToolbar();
  Rect frameForCaptionView(QVCaptionView& caption, size_t index);
  Rect frameForSelectedButton(Button& button, size_t index);
  Rect frameForPlayButton(Button& button, size_t index) const;

  // The first and last page that a paging view's bounds show, the page
  // margins left out: computed in single precision, clamped at 0, and at the
  // last page when there are pages.
  static std::pair<size_t, size_t> pageRange(const Rect& bounds, size_t count);

  // Paging.
  void jumpToPageAtIndex(size_t index, bool animated);
  void showPreviousPhotoAnimated(bool animated);
  void showNextPhotoAnimated(bool animated);
  void gotoPreviousPage() { showPreviousPhotoAnimated(false); }
  void gotoNextPage() { showNextPhotoAnimated(false); }

  // Controls: the navigation bar, the bottom toolbar, captions and selection buttons.
  void setControlsHidden(bool hidden, bool animated, bool permanent);
  void hideControls() { setControlsHidden(true, true, false); }
  void showControls() { setControlsHidden(false, true, false); }
  void toggleControls() { setControlsHidden(!areControlsHidden(), true, false); }
  void hideControlsAfterDelay();
  void cancelControlHiding();
  bool areControlsHidden() const;
  bool prefersStatusBarHidden() const { return leaveStatusBarAlone_ ? presentingPrefersStatusBarHidden_ : statusBarShouldBeHidden_; }

  // Grid.
  void showGrid(bool animated);
  void showGridAnimated() { showGrid(true); }
  void hideGrid();
  const std::shared_ptr<QVGridViewController>& gridController() const { return gridController_; }

  // Selection.
  bool photoIsSelectedAtIndex(size_t index);
  void setPhotoSelected(bool selected, size_t index);
  void updateVisiblePageStates();

  // Video.
  void playVideoAtIndex(size_t index);
  void clearCurrentVideo();
  size_t currentVideoIndex() const { return currentVideoIndex_; }
  const std::shared_ptr<MoviePlayerViewController>& currentVideoPlayer() const { return currentVideoPlayer_; }
  const std::shared_ptr<ActivityIndicator>& currentVideoLoadingIndicator() const { return currentVideoLoadingIndicator_; }

  // Done button and swipe.
  void doneButtonPressed();

  // Progress overlay.
  void showProgressHUDWithMessage(const std::string& message);
  void hideProgressHUD(bool animated);
  void showProgressHUDCompleteMessage(const std::optional<std::string>& message);
  const std::shared_ptr<ProgressOverlay>& progressHUD();

  // The action button's target.
  void actionButtonPressed();

  // The item layer's action toolbar along the bottom, if any: pages fit their
  // pictures above it and captions sit above it while it is shown.
  const std::shared_ptr<Toolbar>& actionToolbar() const { return actionToolbar_; }

  // Views, for openers, the item layer and tests.
  const std::shared_ptr<ScrollView>& pagingScrollView() const { return pagingScrollView_; }
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  const std::shared_ptr<BarButtonItem>& actionButton() const { return actionButton_; }
  const std::shared_ptr<BarButtonItem>& previousButton() const { return previousButton_; }
  const std::shared_ptr<BarButtonItem>& nextButton() const { return nextButton_; }
  const std::shared_ptr<BarButtonItem>& doneButton() const { return doneButton_; }
  const std::vector<std::shared_ptr<QVZoomingScrollView>>& visiblePages() const { return visiblePages_; }
  size_t recycledPageCount() const { return recycledPages_.size(); }
  std::shared_ptr<QVZoomingScrollView> pageDisplayedAtIndex(size_t index) const;
  std::shared_ptr<QVZoomingScrollView> pageDisplayingPhoto(const void* photo) const;
  // The photos held in slots now (made and not released).
  std::vector<size_t> filledPhotoSlots() const { return {filledSlots_.begin(), filledSlots_.end()}; }

  // Memory relief: every photo but the current one drops its picture.
  void didReceiveMemoryWarning();
  // Rotation, at the system's three moments.
  void willRotate();
  void willAnimateRotation();
  void didRotate();

  // Life cycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void willMoveToParent(ViewController* parent) override;
  // The grid, while shown, appears and disappears with the viewer.
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  // The paging view's calls.
  void scrollViewDidScroll(ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

 protected:
  // Hooks for a viewer built on this one.
  // Views of its own, made at view loading before the first photo is asked for.
  virtual void loadItemViews() {}
  // At each appearance, once the viewer is active (before any autoplay).
  virtual void viewDidBecomeActive() {}
  // After the page start when the current page changed from `previousIndex`.
  virtual void didChangePage(size_t previousIndex) {}
  // The action button's work when the data source does not take it.
  virtual void actionButtonNotHandled() {}
  // The image number asked of the data source for a page (0: the first).
  virtual int32_t imageIndexForPage(size_t index) { return 0; }
  // Title, arrows and action button; a viewer built on this one adds its own steps.
  virtual void updateNavigation();
  void setActionToolbar(std::shared_ptr<Toolbar> toolbar) { actionToolbar_ = std::move(toolbar); }
  // Releases the photo in slot `index`: it drops its picture and the slot empties.
  void releasePhotoAtIndex(size_t index);
  bool isViewActive() const { return viewIsActive_; }
  void configurePage(QVZoomingScrollView& page, size_t index);

 private:
  struct SavedNavigationBar {
    bool hidden = false;
    bool translucent = true;
    Color tint;
    Color barTint;
  };

  void performLayout();
  void layoutVisiblePages();
  void layOutFirstPages(size_t currentIndex);
  void tilePages();
  void recyclePage(const std::shared_ptr<QVZoomingScrollView>& page);
  void addPage(size_t index);
  std::shared_ptr<QVZoomingScrollView> dequeueRecycledPage();
  bool isDisplayingPageForIndex(size_t index) const;
  void didStartViewingPageAtIndex(size_t index);
  void loadAdjacentPhotosIfNecessary(const QVPhotoPtr& photo);
  void releaseAllUnderlyingPhotos(bool keepCurrent);
  void handlePlaceholderNotification(const void* photo);
  void handleLoadingDidEndNotification(const void* photo);
  void buildToolbarItems(size_t count);
  void placeBackOrDoneButton();
  void layoutControls(bool hidden);
  void storePreviousNavBarAppearance();
  void restorePreviousNavBarAppearance(bool animated);
  bool presentingViewControllerPrefersStatusBarHidden();
  bool isFirstScreenOfStack();
  bool isLeavingStack();
  void addSelectionButton(QVZoomingScrollView& page, size_t index);
  void addPlayButton(QVZoomingScrollView& page);
  void selectedButtonTapped(Button& button);
  void playButtonTapped(Button& button);
  size_t indexForPlayButton(const Button& button) const;
  void playVideo(const std::string& url, size_t index);
  void videoFinished(MoviePlayerViewController::FinishReason reason);
  void setVideoLoadingIndicatorVisible(bool visible, size_t index);
  void positionVideoLoadingIndicator();
  void removeGrid(const std::shared_ptr<QVGridViewController>& grid);
  QVPhotoPtr askForPhoto(size_t index);

  // Options.
  std::weak_ptr<QVPhotoBrowserDelegate> delegate_;
  bool displayActionButton_ = true;
  bool displayNavArrows_ = false;
  bool displaySelectionButtons_ = false;
  bool zoomPhotosToFill_ = true;
  bool alwaysShowControls_ = false;
  bool enableGrid_ = true;
  bool startOnGrid_ = false;
  bool enableSwipeToDismiss_ = true;
  bool autoPlayOnAppear_ = false;
  unsigned delayToHideElements_ = 5;
  std::string customImageSelectedIconName_;
  std::string customImageSelectedSmallIconName_;

  // Pages.
  std::vector<QVPhotoPtr> photos_;
  std::vector<QVPhotoPtr> thumbPhotos_;
  std::set<size_t> filledSlots_;
  std::optional<size_t> photoCount_;
  std::vector<QVPhotoPtr> fixedPhotos_;
  size_t currentPageIndex_ = 0;
  size_t pageIndexBeforeRotation_ = 0;
  size_t previousPageIndex_ = kNoIndex;
  size_t currentVideoIndex_ = kNoIndex;
  std::vector<std::shared_ptr<QVZoomingScrollView>> visiblePages_;
  std::vector<std::shared_ptr<QVZoomingScrollView>> recycledPages_;
  Rect previousLayoutBounds_;

  // Views and controls.
  std::shared_ptr<ScrollView> pagingScrollView_;
  std::shared_ptr<Toolbar> toolbar_;
  std::shared_ptr<Toolbar> actionToolbar_;
  std::shared_ptr<BarButtonItem> previousButton_;
  std::shared_ptr<BarButtonItem> nextButton_;
  std::shared_ptr<BarButtonItem> actionButton_;
  std::shared_ptr<BarButtonItem> doneButton_;
  std::shared_ptr<QVGridViewController> gridController_;
  std::shared_ptr<BarButtonItem> gridPreviousRightNavItem_;
  std::optional<Point> currentGridContentOffset_;
  std::shared_ptr<MoviePlayerViewController> currentVideoPlayer_;
  std::shared_ptr<ActivityIndicator> currentVideoLoadingIndicator_;
  uint64_t videoFinishObserver_ = 0;
  std::shared_ptr<ProgressOverlay> progressHUD_;
  std::shared_ptr<Timer> controlVisibilityTimer_;

  // What the viewer changed on the navigation stack, given back when it leaves.
  std::optional<SavedNavigationBar> previousNavigationBar_;
  std::shared_ptr<BarButtonItem> previousViewControllerBackButton_;
  std::weak_ptr<ViewController> backButtonOwner_;
  bool replacedBackButton_ = false;

  // Flags.
  bool viewIsActive_ = false;
  bool leaveStatusBarAlone_ = false;
  bool presentingPrefersStatusBarHidden_ = false;
  bool statusBarShouldBeHidden_ = false;
  bool hasBelongedToViewController_ = false;
  bool performingLayout_ = false;
  // Pages are made from the first layout pass on, and the photos asked for
  // before it (for the title, the action button) are asked for again then,
  // so that each asks for its picture at the size the view is laid out at,
  // not at the size it loaded at.
  bool laidOut_ = false;
  bool rotating_ = false;
  bool viewHasAppearedInitially_ = false;
  bool skipNextPagingScrollViewPositioning_ = false;
};

}  // namespace kestrova
