#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ScrollView.h"
#include "viewer/QVCaptionView.h"
#include "viewer/QVPhotoProtocol.h"
#include "viewer/QVTapDetectingImageView.h"
#include "viewer/QVTapDetectingView.h"

#include <cstddef>
#include <limits>
#include <memory>

namespace kestrova {

class QVPhotoBrowser;

// One page of the photo viewer: a zoomable view that shows its photo fitted
// and centred in the area above the viewer's action toolbar, a progress
// circle while the photo loads and an error mark when it cannot be shown. A
// single tap toggles the viewer's controls after 0.2 seconds; a double tap
// withdraws that toggle and zooms in about the tapped point, or back out.
// The viewer lays pages out and recycles them; the caption bar and the
// buttons lie beside the page in the viewer's paging view.
class QVZoomingScrollView : public ScrollView,
                            public ScrollViewDelegate,
                            public QVTapDetectingImageViewDelegate,
                            public QVTapDetectingViewDelegate {
 public:
  static constexpr size_t kNoIndex = std::numeric_limits<size_t>::max();
  static constexpr double kSingleTapDelay = 0.2;

  static std::shared_ptr<QVZoomingScrollView> make(std::weak_ptr<QVPhotoBrowser> browser);
  explicit QVZoomingScrollView(std::weak_ptr<QVPhotoBrowser> browser);
  ~QVZoomingScrollView() override;

  size_t index() const { return index_; }
  void setIndex(size_t index) { index_ = index; }
  const std::shared_ptr<QVPhotoProtocol>& photo() const { return photo_; }
  // Shows the photo, or starts its loading and shows the progress circle.
  void setPhoto(std::shared_ptr<QVPhotoProtocol> photo);
  std::shared_ptr<QVCaptionView> captionView() const { return captionView_.lock(); }
  void setCaptionView(const std::shared_ptr<QVCaptionView>& caption) { captionView_ = caption; }
  std::shared_ptr<Button> selectedButton() const { return selectedButton_.lock(); }
  void setSelectedButton(const std::shared_ptr<Button>& button) { selectedButton_ = button; }
  std::shared_ptr<Button> playButton() const { return playButton_.lock(); }
  void setPlayButton(const std::shared_ptr<Button>& button) { playButton_ = button; }

  void displayImage();
  void displayPlaceholderImage();
  void displayPhoto(bool showFailureImageIfFails);
  void displayImageFailure();
  void hideImageFailure();
  void showLoadingIndicator();
  void hideLoadingIndicator();
  // Zoom limits and the starting zoom for the current size and picture.
  void setMaxMinZoomScalesForCurrentBounds();
  float initialZoomScaleWithMinScale() const;
  bool displayingVideo() const;
  void setImageHidden(bool hidden) { photoImageView_->setHidden(hidden); }
  void prepareForReuse();

  // Tap reactions, at a point in the image view's unscaled coordinates.
  void handleSingleTap(Point point);
  void handleDoubleTap(Point point);

  const std::shared_ptr<QVTapDetectingImageView>& photoImageView() const { return photoImageView_; }
  const std::shared_ptr<QVTapDetectingView>& tapView() const { return tapView_; }
  const std::shared_ptr<CircularProgressView>& loadingIndicator() const { return loadingIndicator_; }
  const std::shared_ptr<ImageView>& loadingError() const { return loadingError_; }

  // Scroll-view and tap delegate calls.
  std::shared_ptr<View> viewForZooming(ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ScrollView& scrollView) override;
  void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) override;
  void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidZoom(ScrollView& scrollView) override;
  void imageViewSingleTapDetected(QVTapDetectingImageView& view, const Touch& touch) override;
  void imageViewDoubleTapDetected(QVTapDetectingImageView& view, const Touch& touch) override;
  void viewSingleTapDetected(QVTapDetectingView& view, const Touch& touch) override;
  void viewDoubleTapDetected(QVTapDetectingView& view, const Touch& touch) override;

 protected:
  void layoutSubviews() override;

 private:
  void setUp();
  // The area the picture is fitted into: the page less the action toolbar's height.
  Size visibleArea() const;
  Point imageTapPoint(const Touch& touch);
  Point backgroundTapPoint(const Touch& touch);
  void centreInPage(View& view);
  void setProgress(const void* sender, float progress);

  std::weak_ptr<QVPhotoBrowser> browser_;
  std::shared_ptr<QVTapDetectingView> tapView_;
  std::shared_ptr<QVTapDetectingImageView> photoImageView_;
  std::shared_ptr<CircularProgressView> loadingIndicator_;
  std::shared_ptr<ImageView> loadingError_;
  size_t index_ = kNoIndex;
  std::shared_ptr<QVPhotoProtocol> photo_;
  std::weak_ptr<QVCaptionView> captionView_;
  std::weak_ptr<Button> selectedButton_;
  std::weak_ptr<Button> playButton_;
};

}  // namespace kestrova
