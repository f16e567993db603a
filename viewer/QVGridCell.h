#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "viewer/QVPhotoProtocol.h"

#include <cstddef>
#include <memory>

namespace kestrova {

class QVGridViewController;

// One square thumbnail of the grid: the photo's picture filling the cell, a
// progress circle while it loads, an error mark when it cannot, a video mark,
// and in selection mode a selection toggle in the top-right corner. It
// follows its photo's loading notices; the text presentation names it
// "Photo N" (counted from 1).
class QVGridCell : public CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "GridCell";
  static constexpr float kTouchedAlpha = 0.6f;

  static std::shared_ptr<QVGridCell> make();
  QVGridCell();
  ~QVGridCell() override;

  size_t index() const { return index_; }
  void setIndex(size_t index);
  const std::shared_ptr<QVPhotoProtocol>& photo() const { return photo_; }
  void setPhoto(std::shared_ptr<QVPhotoProtocol> photo);
  std::shared_ptr<QVGridViewController> gridController() const { return gridController_.lock(); }
  void setGridController(const std::shared_ptr<QVGridViewController>& grid);
  bool selectionMode() const { return selectionMode_; }
  void setSelectionMode(bool selectionMode) { selectionMode_ = selectionMode; }
  bool isSelectedPhoto() const { return isSelected_; }
  void setIsSelected(bool selected);

  void displayImage();
  void showLoadingIndicator();
  void hideLoadingIndicator();
  void showImageFailure();
  void hideImageFailure();
  void selectionButtonPressed();
  void prepareForReuse() override;
  // A touch dims the thumbnail until it ends or is taken back.
  void touchBegan(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(const Touch& touch) override;

  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ImageView>& videoIndicator() const { return videoIndicator_; }
  const std::shared_ptr<Button>& selectedButton() const { return selectedButton_; }
  const std::shared_ptr<CircularProgressView>& loadingIndicator() const { return loadingIndicator_; }
  const std::shared_ptr<ImageView>& loadingError() const { return loadingError_; }

 protected:
  void layoutSubviews() override;

 private:
  void observeLoading();
  void loadingNoticed(const void* photo, bool ended);

  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<ImageView> videoIndicator_;
  std::shared_ptr<ImageView> loadingError_;
  std::shared_ptr<CircularProgressView> loadingIndicator_;
  std::shared_ptr<Button> selectedButton_;
  bool selectionMode_ = false;
  bool isSelected_ = false;
  std::weak_ptr<QVGridViewController> gridController_;
  size_t index_ = 0;
  std::shared_ptr<QVPhotoProtocol> photo_;
};

}  // namespace kestrova
