/*
 * Builds and runs one grid thumbnail cell. The constructor creates the picture, video mark,
 * selection button and progress circle. make() then subscribes the cell to photo loading notices,
 * which needs shared_from_this and so cannot happen inside the constructor. setPhoto chooses
 * between the picture, the progress circle and the error mark. Later notices about the same photo
 * object reach loadingNoticed, which completes that choice. prepareForReuse drops the photo, so a
 * reused cell ignores notices about its old photo.
 */
#include "viewer/QVGridCell.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Notification.h"
#include "platform/ui/NotificationCenter.h"
#include "viewer/QVGridViewController.h"
#include "viewer/QVPhoto.h"
#include "viewer/QVPhotoBrowser.h"
#include "viewer/QVResourceImage.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

constexpr float kVideoMarkInset = 10;
constexpr float kSelectionButtonSize = 44;
constexpr float kCellIndicatorSize = 40;

}  // namespace

std::shared_ptr<QVGridCell> QVGridCell::make() {
  auto cell = std::make_shared<QVGridCell>();
  // This must follow construction, because observeLoading takes a weak pointer through
  // shared_from_this and so needs the cell already owned by a shared_ptr.
  cell->observeLoading();
  return cell;
}

QVGridCell::QVGridCell() : CollectionViewCell(kReuseIdentifier) {
  setBackgroundColor(Color::rgb(0.12f, 0.12f, 0.12f));
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ImageView::ContentMode::AspectFill);
  imageView_->setClipsToBounds(true);
  addSubview(imageView_);

  videoIndicator_ = std::make_shared<ImageView>(Rect(), QVResourceImage::bundleImage("VideoOverlay"));
  videoIndicator_->setAccessibilityLabel("Video");
  videoIndicator_->sizeToFit();
  videoIndicator_->setHidden(true);
  addSubview(videoIndicator_);

  selectedButton_ = Button::make(Button::Type::Custom, Rect(0, 0, kSelectionButtonSize, kSelectionButtonSize));
  selectedButton_->setImage(QVResourceImage::bundleImage("ImageSelectedSmallOff"));
  selectedButton_->setImage(QVResourceImage::bundleImage("ImageSelectedSmallOn"), Button::State::Selected);
  selectedButton_->setAccessibilityLabel("Select");
  selectedButton_->setHidden(true);
  addSubview(selectedButton_);

  loadingIndicator_ = std::make_shared<CircularProgressView>(Rect(0, 0, kCellIndicatorSize, kCellIndicatorSize));
  loadingIndicator_->setUserInteractionEnabled(false);
  loadingIndicator_->setThicknessRatio(0.1f);
  loadingIndicator_->setRoundedCorners(false);
  addSubview(loadingIndicator_);
}

// Removes every observer that observeLoading registered with this pointer as its key.
QVGridCell::~QVGridCell() { NotificationCenter::defaultCenter().removeObserver(this); }

void QVGridCell::observeLoading() {
  // Every handler captures only this weak pointer, so neither the button nor the notification
  // center keeps the cell alive.
  std::weak_ptr<QVGridCell> weak = std::static_pointer_cast<QVGridCell>(shared_from_this());
  selectedButton_->addTarget(Control::Event::TouchDown, [weak](Control&) {
    if (auto self = weak.lock()) self->selectionButtonPressed();
  });
  auto& center = NotificationCenter::defaultCenter();
  // The progress and sender are copied out and the update is posted to the main run loop. By the
  // time it runs the cell may hold another photo, so the sender is compared again there.
  center.addObserver(this, QVPhoto::ProgressNotification, nullptr, [weak](const Notification& notice) {
    const float progress = notice.userInfo.value(QVPhoto::ProgressKey, 0.0f);
    const void* sender = notice.sender;
    RunLoop::main().post([weak, sender, progress] {
      auto self = weak.lock();
      if (self && self->photo_ && self->photo_.get() == sender) {
        // Clamping keeps the circle within 0..1; a notice reporting 1.2 draws a full circle.
        self->loadingIndicator_->setProgress(std::clamp(progress, 0.0f, 1.0f));
      }
    });
  });
  center.addObserver(this, QVPhoto::PlaceholderNotification, nullptr, [weak](const Notification& notice) {
    if (auto self = weak.lock()) self->loadingNoticed(notice.sender, false);
  });
  center.addObserver(this, QVPhoto::LoadingDidEndNotification, nullptr, [weak](const Notification& notice) {
    if (auto self = weak.lock()) self->loadingNoticed(notice.sender, true);
  });
}

// Each notice carries its photo object as sender, and one about any other photo is ignored. A
// placeholder notice with no picture yet only hides the circle. An ended load with no picture
// shows the error mark.
void QVGridCell::loadingNoticed(const void* photo, bool ended) {
  if (!photo_ || photo_.get() != photo) return;
  if (photo_->underlyingImage()) {
    displayImage();
  } else if (ended) {
    showImageFailure();
  }
  hideLoadingIndicator();
}

void QVGridCell::setIndex(size_t index) {
  index_ = index;
  // The label counts from 1, so index 0 reads "Photo 1".
  setAccessibilityLabel(fmt::format("Photo {}", index + 1));
}

void QVGridCell::setGridController(const std::shared_ptr<QVGridViewController>& grid) {
  gridController_ = grid;
  auto browser = grid ? grid->browser() : nullptr;
  // A browser with a custom icon name replaces the selected-state image that the constructor set.
  if (browser && !browser->customImageSelectedSmallIconName().empty()) {
    selectedButton_->setImage(Image::named(browser->customImageSelectedSmallIconName()), Button::State::Selected);
  }
}

void QVGridCell::setPhoto(std::shared_ptr<QVPhotoProtocol> photo) {
  photo_ = std::move(photo);
  videoIndicator_->setHidden(!(photo_ && photo_->isVideo()));
  // With no photo the error mark is shown. A photo that already holds its picture only hides the
  // circle, and drawing the picture is left to displayImage.
  if (!photo_) {
    showImageFailure();
  } else if (photo_->underlyingImage()) {
    hideLoadingIndicator();
  } else {
    showLoadingIndicator();
  }
}

void QVGridCell::displayImage() {
  if (!photo_ || !photo_->underlyingImage()) return;
  const Image& image = *photo_->underlyingImage();
  imageView_->setImage(image);
  imageView_->setAccessibilityLabel("picture " + image.name);
  // The selection toggle appears only once a picture is drawn, and only in selection mode.
  selectedButton_->setHidden(!selectionMode_);
  hideImageFailure();
  setNeedsLayout();
}

void QVGridCell::setIsSelected(bool selected) {
  isSelected_ = selected;
  selectedButton_->setSelected(selected);
}

void QVGridCell::selectionButtonPressed() {
  // The button flips its own state first and then reports it with this cell's index. With no grid
  // or browser, the change stays on the button alone.
  selectedButton_->setSelected(!selectedButton_->isSelected());
  auto grid = gridController();
  auto browser = grid ? grid->browser() : nullptr;
  if (browser) browser->setPhotoSelected(selectedButton_->isSelected(), index_);
}

void QVGridCell::showLoadingIndicator() {
  loadingIndicator_->setProgress(0);
  loadingIndicator_->setHidden(false);
  hideImageFailure();
}

void QVGridCell::hideLoadingIndicator() { loadingIndicator_->setHidden(true); }

void QVGridCell::showImageFailure() {
  const bool showsPicture = !imageView_->image().isEmpty();
  // The error mark is drawn only when no picture is showing and the photo does not report an empty
  // image. It is created once, kept, and re-centred until hideImageFailure drops it.
  if (!showsPicture && !(photo_ && photo_->emptyImage())) {
    if (!loadingError_) {
      loadingError_ = std::make_shared<ImageView>(Rect(), QVResourceImage::bundleImage("ImageError"));
      loadingError_->setAccessibilityLabel("Image not available");
      loadingError_->setUserInteractionEnabled(false);
      loadingError_->sizeToFit();
      addSubview(loadingError_);
    }
    loadingError_->setFrame(loadingError_->frame().centredIn(Rect(0, 0, bounds().width(), bounds().height())));
  }
  hideLoadingIndicator();
  // The picture and its label are cleared in every case, whether or not the mark was drawn.
  imageView_->setImage({});
  imageView_->setAccessibilityLabel({});
}

void QVGridCell::hideImageFailure() {
  if (!loadingError_) return;
  loadingError_->removeFromSuperview();
  loadingError_.reset();
}

void QVGridCell::prepareForReuse() {
  // Clearing the photo first makes any later notice about the old photo fail the check in
  // loadingNoticed.
  photo_.reset();
  gridController_.reset();
  imageView_->setImage({});
  imageView_->setAccessibilityLabel({});
  loadingIndicator_->setProgress(0);
  selectedButton_->setHidden(true);
  hideImageFailure();
  CollectionViewCell::prepareForReuse();
}

void QVGridCell::touchBegan(const Touch& touch) {
  imageView_->setAlpha(kTouchedAlpha);
  CollectionViewCell::touchBegan(touch);
}

void QVGridCell::touchEnded(const Touch& touch) {
  imageView_->setAlpha(1);
  CollectionViewCell::touchEnded(touch);
}

void QVGridCell::touchCancelled(const Touch& touch) {
  imageView_->setAlpha(1);
  CollectionViewCell::touchCancelled(touch);
}

void QVGridCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  const Rect b = bounds();
  imageView_->setFrame(b);
  // The circle and error mark keep their size and are centred, so in a 100-point cell the 40-point
  // circle sits at 30, 30. The button goes to the top-right corner, and the video mark sits 10
  // points in from the bottom-right.
  loadingIndicator_->setFrame(loadingIndicator_->frame().centredIn(Rect(0, 0, b.width(), b.height())));
  const Rect button = selectedButton_->frame();
  selectedButton_->setFrame(Rect(b.width() - button.width(), 0, button.width(), button.height()));
  const Rect mark = videoIndicator_->frame();
  videoIndicator_->setFrame(Rect(b.width() - mark.width() - kVideoMarkInset, b.height() - mark.height() - kVideoMarkInset,
                                 mark.width(), mark.height()));
  if (loadingError_) loadingError_->setFrame(loadingError_->frame().centredIn(Rect(0, 0, bounds().width(), bounds().height())));
}

}  // namespace kestrova
