/*
 * Shows one photo's picture in a zooming scroll view, used as a page of the photo browser. make()
 * builds the page and then wires up its subviews, delegates and progress observer, which needs the
 * page to be held by a shared pointer already. setPhoto asks the browser for the picture and
 * either displays it or parks the page at a tiny zoom behind a loading indicator fed by progress
 * notices. Taps on the picture and on the black background go to the same single- and double-tap
 * handlers: a single tap toggles the browser's controls after a delay, and a double tap cancels
 * that delayed toggle and zooms instead.
 */
#include "viewer/QVZoomingScrollView.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Notification.h"
#include "platform/ui/NotificationCenter.h"
#include "viewer/QVPhoto.h"
#include "viewer/QVPhotoBrowser.h"
#include "viewer/QVResourceImage.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

// While a picture loads, the zoom and both of its limits are pinned to this value.
constexpr float kLoadingZoomScale = 0.1f;
// Side of the square loading indicator; its starting frame is replaced by centring in
// layoutSubviews while it shows.
constexpr float kIndicatorSize = 40;

// How the text presentation names a picture: its name and size.
std::string describe(const Image& image) {
  // Accessibility label; an unnamed picture is called "image", and {:g} drops trailing zeros, so a
  // 640 by 480 picture reads "picture image 640x480".
  return fmt::format("picture {} {:g}x{:g}", image.name.empty() ? "image" : image.name, image.size.width, image.size.height);
}

}  // namespace

// setUp calls shared_from_this, so it can only run once the shared pointer exists; a page built
// with the constructor alone has no subviews.
std::shared_ptr<QVZoomingScrollView> QVZoomingScrollView::make(std::weak_ptr<QVPhotoBrowser> browser) {
  auto page = std::make_shared<QVZoomingScrollView>(std::move(browser));
  page->setUp();
  return page;
}

QVZoomingScrollView::QVZoomingScrollView(std::weak_ptr<QVPhotoBrowser> browser) : browser_(std::move(browser)) {}

// Removes the observer registered in setUp under the same key, this.
QVZoomingScrollView::~QVZoomingScrollView() {
  if (photo_) photo_->cancelAnyLoading();
  NotificationCenter::defaultCenter().removeObserver(this);
}

void QVZoomingScrollView::setUp() {
  auto self = std::static_pointer_cast<QVZoomingScrollView>(shared_from_this());
  tapView_ = std::make_shared<QVTapDetectingView>(bounds());
  // The tap delegates are held weakly, so the page's subviews do not keep the page alive.
  tapView_->setTapDelegate(std::static_pointer_cast<QVTapDetectingViewDelegate>(self));
  tapView_->setBackgroundColor(Color::black());
  addSubview(tapView_);

  photoImageView_ = std::make_shared<QVTapDetectingImageView>();
  photoImageView_->setTapDelegate(std::static_pointer_cast<QVTapDetectingImageViewDelegate>(self));
  photoImageView_->setContentMode(ImageView::ContentMode::Center);
  photoImageView_->setBackgroundColor(Color::black());
  addSubview(photoImageView_);

  loadingIndicator_ = std::make_shared<CircularProgressView>(Rect(140, 30, kIndicatorSize, kIndicatorSize));
  loadingIndicator_->setUserInteractionEnabled(false);
  loadingIndicator_->setThicknessRatio(0.1f);
  loadingIndicator_->setRoundedCorners(false);
  addSubview(loadingIndicator_);

  std::weak_ptr<QVZoomingScrollView> weak = self;
  // A null sender filter takes notices from every photo; setProgress keeps only those from the
  // current one.
  NotificationCenter::defaultCenter().addObserver(this, QVPhoto::ProgressNotification, nullptr,
                                                  [weak](const Notification& notice) {
    // A notice without the key counts as no progress.
    const float progress = notice.userInfo.value(QVPhoto::ProgressKey, 0.0f);
    const void* sender = notice.sender;
    // Progress may come on the loader's thread: the page is touched on the main thread only.
    RunLoop::main().post([weak, sender, progress] {
      // If the page is gone before the posted call runs, nothing happens.
      if (auto page = weak.lock()) page->setProgress(sender, progress);
    });
  });

  setBackgroundColor(Color::black());
  setScrollDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
  setShowsScrollIndicators(false);
}

void QVZoomingScrollView::setProgress(const void* sender, float progress) {
  // Progress from any other photo is dropped, as after the page has been given a new photo.
  if (!photo_ || photo_.get() != sender) return;
  // Out-of-range values are clamped, so 1.3 shows as full.
  loadingIndicator_->setProgress(std::clamp(progress, 0.0f, 1.0f));
}

void QVZoomingScrollView::setPhoto(std::shared_ptr<QVPhotoProtocol> photo) {
  if (!photo && photo_) photo_->cancelAnyLoading();
  photo_ = std::move(photo);
  auto browser = browser_.lock();
  // Without a browser, or without a picture yet, the page waits behind the loading indicator.
  if (browser && browser->imageForPhoto(photo_)) {
    displayImage();
  } else {
    showLoadingIndicator();
  }
}

// The failure mark goes first; clearing the photo then cancels its load and leaves the page in the
// loading state until setPhoto is called again.
void QVZoomingScrollView::prepareForReuse() {
  hideImageFailure();
  setPhoto(nullptr);
  captionView_.reset();
  selectedButton_.reset();
  playButton_.reset();
  photoImageView_->setHidden(false);
  photoImageView_->setImage({});
  photoImageView_->setAccessibilityLabel({});
  index_ = kNoIndex;
}

bool QVZoomingScrollView::displayingVideo() const { return photo_ && photo_->isVideo(); }

void QVZoomingScrollView::displayImage() { displayPhoto(true); }

// Only fills an empty image view, and never shows the failure mark.
void QVZoomingScrollView::displayPlaceholderImage() {
  if (photoImageView_->image().isEmpty()) displayPhoto(false);
}

// Zoom is reset to 1 and the content emptied first, so the new frame and content size are set in
// unzoomed coordinates; with no picture, and no failure mark wanted or a picture already shown,
// the view keeps what it had.
void QVZoomingScrollView::displayPhoto(bool showFailureImageIfFails) {
  if (!photo_) return;
  setMaximumZoomScale(1);
  setMinimumZoomScale(1);
  setZoomScale(1);
  setContentSize(Size{});
  auto browser = browser_.lock();
  const std::optional<Image> image = browser ? browser->imageForPhoto(photo_) : std::nullopt;
  if (image) {
    hideLoadingIndicator();
    photoImageView_->setImage(*image);
    photoImageView_->setAccessibilityLabel(describe(*image));
    photoImageView_->setHidden(false);
    // The frame takes the picture's natural size; the zoom limits set next scale it to fit.
    photoImageView_->setFrame(Rect(0, 0, image->size.width, image->size.height));
    setContentSize(image->size);
    setMaxMinZoomScalesForCurrentBounds();
  } else if (showFailureImageIfFails && photoImageView_->image().isEmpty()) {
    displayImageFailure();
  }
  setNeedsLayout();
}

// No mark is shown over a picture already there or for a photo that stands for an item without a
// picture; the mark view is made once and reused until hideImageFailure drops it.
void QVZoomingScrollView::displayImageFailure() {
  hideLoadingIndicator();
  if (!photoImageView_->image().isEmpty()) return;  // a placeholder stays, without a mark
  if (photo_ && photo_->emptyImage()) return;
  if (!loadingError_) {
    loadingError_ = std::make_shared<ImageView>();
    if (auto mark = QVResourceImage::imageForResourcePath("QVPhotoBrowser.bundle/ImageError", "png")) {
      loadingError_->setImage(*mark);
    }
    loadingError_->setAccessibilityLabel("Image not available");
    loadingError_->setUserInteractionEnabled(false);
    // Sized to the mark so that centring places it correctly; if the resource is missing, the view
    // still carries its label.
    loadingError_->sizeToFit();
    addSubview(loadingError_);
  }
  centreInPage(*loadingError_);
}

void QVZoomingScrollView::hideImageFailure() {
  if (!loadingError_) return;
  loadingError_->removeFromSuperview();
  loadingError_.reset();
}

void QVZoomingScrollView::showLoadingIndicator() {
  // Parked below any real zoom until the picture arrives.
  setZoomScale(kLoadingZoomScale);
  setMinimumZoomScale(kLoadingZoomScale);
  setMaximumZoomScale(kLoadingZoomScale);
  // Each load starts from an empty indicator, and any earlier failure mark is removed.
  loadingIndicator_->setProgress(0);
  loadingIndicator_->setHidden(false);
  hideImageFailure();
}

void QVZoomingScrollView::hideLoadingIndicator() { loadingIndicator_->setHidden(true); }

// The page's size minus the browser's toolbar height; without a browser or toolbar, the whole
// page.
Size QVZoomingScrollView::visibleArea() const {
  auto browser = browser_.lock();
  auto toolbar = browser ? browser->actionToolbar() : nullptr;
  const float toolbarHeight = toolbar ? toolbar->frame().height() : 0;
  return Size{bounds().width(), bounds().height() - toolbarHeight};
}

// Fits the zoom limits to the picture and the visible area: in a 320 by 480 area, a 640 by 480
// picture gets scales 0.5 and 1, so the minimum is 0.5, and a 200 by 100 picture stays at 1.
void QVZoomingScrollView::setMaxMinZoomScalesForCurrentBounds() {
  setMaximumZoomScale(1);
  setMinimumZoomScale(1);
  setZoomScale(1);
  const Image& image = photoImageView_->image();
  // No picture or a zero side leaves every limit at 1 and avoids dividing by zero.
  if (image.isEmpty() || image.size.width <= 0 || image.size.height <= 0) return;
  const Rect frame = photoImageView_->frame();
  // Back to the origin, because layoutSubviews may have moved the frame to centre it.
  photoImageView_->setFrame(Rect(0, 0, frame.width(), frame.height()));
  const Size area = visibleArea();
  const float xScale = area.width / image.size.width;
  const float yScale = area.height / image.size.height;
  const float maxScale = Application::shared().isPad() ? 4 : 3;
  // A picture smaller than the page is never enlarged to fit.
  const float minScale = (xScale >= 1 && yScale >= 1) ? 1 : std::min(xScale, yScale);
  setMaximumZoomScale(maxScale);
  setMinimumZoomScale(minScale);
  setZoomScale(initialZoomScaleWithMinScale());
  if (zoomScale() != minScale) {
    // Centres the scaled picture when the initial zoom fills the page: a 640 by 480 picture at 1
    // in a 320 by 480 area scrolls to (160, 0).
    setContentOffset(Point{(image.size.width * zoomScale() - area.width) / 2,
                           (image.size.height * zoomScale() - area.height) / 2});
  }
  // Scrolling stays off until zooming begins, which turns it back on.
  setScrollEnabled(false);
  if (displayingVideo()) {
    // A video page is locked at its initial zoom.
    setMaximumZoomScale(zoomScale());
    setMinimumZoomScale(zoomScale());
  }
  setNeedsLayout();
}

// The minimum zoom, or, when the browser zooms photos to fill, a filling scale for a near-matching
// shape: a 320 by 460 area (0.696) and a 300 by 400 picture (0.75) differ by 0.054, so the scale
// is max(1.067, 1.15) = 1.15, kept within the limits.
float QVZoomingScrollView::initialZoomScaleWithMinScale() const {
  float scale = minimumZoomScale();
  auto browser = browser_.lock();
  const Image& image = photoImageView_->image();
  if (!browser || !browser->zoomPhotosToFill() || image.size.width <= 0 || image.size.height <= 0) return scale;
  const Size area = visibleArea();
  if (area.height <= 0) return scale;
  // A page and a picture of nearly the same shape: fill the page.
  if (std::fabs(area.width / area.height - image.size.width / image.size.height) < 0.17f) {
    scale = std::max(area.width / image.size.width, area.height / image.size.height);
    scale = std::min(maximumZoomScale(), std::max(scale, minimumZoomScale()));
  }
  return scale;
}


void QVZoomingScrollView::centreInPage(View& view) {
  // In the page's content coordinates, whatever the zoom and scroll.
  view.setFrame(view.frame().centredIn(Rect(0, 0, bounds().width(), bounds().height())));
}

// The tap view covers the visible area, and a smaller picture is centred on whole points: a frame
// 200 wide in a 320-wide area gets x = 60; the frame is set only when it changes.
void QVZoomingScrollView::layoutSubviews() {
  const Size area = visibleArea();
  tapView_->setFrame(Rect(0, 0, area.width, area.height));
  if (!loadingIndicator_->isHidden()) centreInPage(*loadingIndicator_);
  if (loadingError_) centreInPage(*loadingError_);
  // The picture is centred in the area while it is smaller than it.
  const Rect frame = photoImageView_->frame();
  const float x = frame.width() < area.width ? std::floor((area.width - frame.width()) / 2) : 0;
  const float y = frame.height() < area.height ? std::floor((area.height - frame.height()) / 2) : 0;
  const Rect centred(x, y, frame.width(), frame.height());
  if (centred != frame) photoImageView_->setFrame(centred);
}

// The picture's view is the one scaled by zooming.
std::shared_ptr<View> QVZoomingScrollView::viewForZooming(ScrollView&) { return photoImageView_; }

// Dragging keeps the controls up; ending a drag starts their delayed hiding again.
void QVZoomingScrollView::scrollViewWillBeginDragging(ScrollView&) {
  if (auto browser = browser_.lock()) browser->cancelControlHiding();
}

void QVZoomingScrollView::scrollViewWillBeginZooming(ScrollView&, View*) {
  setScrollEnabled(true);
  if (auto browser = browser_.lock()) browser->cancelControlHiding();
}

void QVZoomingScrollView::scrollViewDidEndDragging(ScrollView&, bool) {
  if (auto browser = browser_.lock()) browser->hideControlsAfterDelay();
}

// Relays out on each zoom step, so a picture smaller than the page stays centred.
void QVZoomingScrollView::scrollViewDidZoom(ScrollView&) {
  setNeedsLayout();
  layoutIfNeeded();
}

// The toggle is delayed so that a double tap can cancel it; the tap point is not used.
void QVZoomingScrollView::handleSingleTap(Point) {
  auto browser = browser_.lock();
  if (!browser) return;
  std::weak_ptr<QVPhotoBrowser> weak = browser;
  DelayedCalls::perform(browser.get(), kSingleTapDelay, [weak] {
    if (auto target = weak.lock()) target->toggleControls();
  });
}

// Video pages do not zoom on a double tap. The cancellation covers every delayed call registered
// for the browser.
void QVZoomingScrollView::handleDoubleTap(Point point) {
  if (displayingVideo()) return;
  auto browser = browser_.lock();
  if (browser) DelayedCalls::cancelAll(browser.get());  // the single tap's pending toggle
  // Zoomed away from both the minimum and the initial scale: back to the minimum. Otherwise zoom
  // around the point at the midway scale, e.g. with limits 0.5 and 3 the scale is 1.75, and a 320
  // by 460 area gives a 182.9 by 262.9 rectangle centred on the point.
  if (zoomScale() != minimumZoomScale() && zoomScale() != initialZoomScaleWithMinScale()) {
    setZoomScale(minimumZoomScale(), true);
  } else {
    const Size area = visibleArea();
    const float scale = (maximumZoomScale() + minimumZoomScale()) / 2;
    const float width = area.width / scale;
    const float height = area.height / scale;
    zoomToRect(Rect(point.x - width / 2, point.y - height / 2, width, height), true);
  }
  if (browser) browser->hideControlsAfterDelay();
}

// The location in the tap view is divided by the zoom and shifted by the content offset.
Point QVZoomingScrollView::backgroundTapPoint(const Touch& touch) {
  const Point p = touch.locationIn(*tapView_);
  return Point{p.x / zoomScale() + contentOffset().x, p.y / zoomScale() + contentOffset().y};
}

Point QVZoomingScrollView::imageTapPoint(const Touch& touch) {
  // The image view is the zooming view: its unscaled coordinates.
  const Point p = touch.locationIn(*photoImageView_);
  // A zoom of zero counts as 1, so the division stays defined.
  const float scale = zoomScale() > 0 ? zoomScale() : 1;
  return Point{p.x / scale, p.y / scale};
}

// Taps on the picture and on the background reach the same handlers, each with its own point
// conversion.
void QVZoomingScrollView::imageViewSingleTapDetected(QVTapDetectingImageView&, const Touch& touch) {
  handleSingleTap(imageTapPoint(touch));
}

void QVZoomingScrollView::imageViewDoubleTapDetected(QVTapDetectingImageView&, const Touch& touch) {
  handleDoubleTap(imageTapPoint(touch));
}

void QVZoomingScrollView::viewSingleTapDetected(QVTapDetectingView&, const Touch& touch) {
  handleSingleTap(backgroundTapPoint(touch));
}

void QVZoomingScrollView::viewDoubleTapDetected(QVTapDetectingView&, const Touch& touch) {
  handleDoubleTap(backgroundTapPoint(touch));
}

}  // namespace kestrova
