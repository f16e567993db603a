#include "detail/DetailViewController.h"

namespace kestrova {

void DetailViewController::setFavoritesImage() {
  if (!favoritesButton_) return;
  favoritesButton_->setImage(Image::named(listingIsInFavorites_ ? "star.png" : "star_grayscale.png", Size{24, 24}));
}

void DetailViewController::recordNavigateAction(int segment) {
  if (!detailViewData_) return;
  if (segment == 1) {
    detailViewData_->getNextRecord();
  } else if (segment == 0) {
    detailViewData_->getPrevRecord();
  } else {
    return;
  }
  if (detailViewData_->dbChanged()) bindBanners(detailViewData_->getDbAdClient(dbInfoPointer()));
  drawRecord(false);
}

}  // namespace kestrova
