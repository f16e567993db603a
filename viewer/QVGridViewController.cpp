/*
 * Lays out and feeds the thumbnail grid. The constructor picks column counts, margins and gutters
 * for the device. loadView and viewDidLoad create the collection view and make this controller its
 * data source and delegate. performLayout turns the current orientation's values into a square
 * item size and insets. Each data source call asks the weakly held browser for counts, photos and
 * selection state. Loading starts in cellForItem and is cancelled when a cell leaves the screen or
 * the grid disappears.
 */
#include "viewer/QVGridViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "viewer/QVGridCell.h"
#include "viewer/QVPhotoBrowser.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

constexpr float kSmallPhoneHeight = 480;

// Cells that are not grid cells, or that have no photo, are skipped.
void cancelLoading(CollectionViewCell& cell) {
  auto* grid = dynamic_cast<QVGridCell*>(&cell);
  if (grid && grid->photo()) grid->photo()->cancelAnyLoading();
}

}  // namespace

QVGridViewController::QVGridViewController() {
  const Application& app = Application::shared();
  // Other phones keep the member defaults: 3 and 5 columns, margins 0 and 0, gutters 1 and 2.
  if (app.isPad()) {
    columns_ = 6;
    columnsL_ = 8;
    margin_ = 1;
    marginL_ = 1;
    gutter_ = 2;
    gutterL_ = 2;
  } else if (app.screenSize().height == kSmallPhoneHeight) {
    columns_ = 3;
    columnsL_ = 4;
    margin_ = 0;
    marginL_ = 1;
    gutter_ = 1;
    gutterL_ = 2;
  }
}

bool QVGridViewController::isLandscape() const {
  const auto orientation = Application::shared().orientation();
  // Anything other than the two portrait orientations counts as landscape.
  return orientation != Application::Orientation::Portrait && orientation != Application::Orientation::PortraitUpsideDown;
}

float QVGridViewController::getColumns() const { return isLandscape() ? columnsL_ : columns_; }
float QVGridViewController::getMargin() const { return isLandscape() ? marginL_ : margin_; }
float QVGridViewController::getGutter() const { return isLandscape() ? gutterL_ : gutter_; }

float QVGridViewController::itemSize() const {
  const float width = collectionView_ ? collectionView_->frame().width() : 0;
  const float columns = getColumns();
  // Example: width 320, 3 columns, gutter 1, margin 0 gives floor((320 - 2 - 0) / 3) = 106.
  // Landscape at width 480, 5 columns, gutter 2 gives floor(472 / 5) = 94.
  return std::floor((width - getGutter() * (columns - 1) - 2 * getMargin()) / columns);
}

void QVGridViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  collectionView_ = std::make_shared<CollectionView>(Rect(0, 0, screen.width, screen.height));
  setView(collectionView_);
}

void QVGridViewController::viewDidLoad() {
  collectionView_->registerCell(QVGridCell::kReuseIdentifier, [] { return QVGridCell::make(); });
  collectionView_->setBouncesVertically(true);
  collectionView_->setBackgroundColor(Color::black());
  collectionView_->setDataSource(sharedAs<CollectionViewDataSource>());
  collectionView_->setDelegate(sharedAs<CollectionViewDelegate>());
}

void QVGridViewController::viewWillLayoutSubviews() { performLayout(); }

void QVGridViewController::performLayout() {
  // The thumbnails start below the navigation bar.
  float top = 0;
  auto browserScreen = browser();
  if (auto* nav = browserScreen ? browserScreen->navigationController() : nullptr) {
    // The top inset is how far the navigation bar reaches below the grid's top edge, never less
    // than zero.
    top = std::max(0.0f, nav->navigationBar().frameInWindow().maxY() - collectionView_->frameInWindow().minY());
  }
  collectionView_->setContentInset(EdgeInsets{top + getGutter(), 0, 0, 0});
  const float side = itemSize();
  const float margin = getMargin();
  CollectionView::FlowLayout flow;
  flow.itemSize = Size{side, side};
  flow.minimumInteritemSpacing = getGutter();
  flow.minimumLineSpacing = getGutter();
  flow.sectionInset = EdgeInsets{margin, margin, margin, margin};
  // The layout is replaced only when item size, line spacing or section inset changes, so repeated
  // layout passes with the same values leave it untouched.
  if (flow.itemSize != collectionView_->flowLayout().itemSize || flow.minimumLineSpacing != collectionView_->flowLayout().minimumLineSpacing ||
      flow.sectionInset != collectionView_->flowLayout().sectionInset) {
    collectionView_->setFlowLayout(flow);
  }
}

void QVGridViewController::didRotate() {
  // Cells are reloaded, then the flow layout is rebuilt from the new orientation's values.
  collectionView_->reloadData();
  performLayout();
}

void QVGridViewController::adjustOffsetsAsRequired() {
  if (initialContentOffset_) {
    collectionView_->setContentOffset(*initialContentOffset_);
    // The kept offset is applied and laid out at once, so the visible items match it before the
    // check below.
    collectionView_->layoutIfNeeded();
  }
  auto viewer = browser();
  if (!viewer || viewer->numberOfPhotos() == 0) return;
  const IndexPath current{0, static_cast<int>(viewer->currentIndex())};
  const auto visible = collectionView_->indexPathsForVisibleItems();
  // Scrolls only when the current page's thumbnail is not already visible.
  if (std::find(visible.begin(), visible.end(), current) == visible.end()) collectionView_->scrollToItem(current);
}

void QVGridViewController::viewWillDisappear(bool animated) {
  for (const auto& cell : collectionView_->visibleCells()) cancelLoading(*cell);
  ViewController::viewWillDisappear(animated);
}

int QVGridViewController::numberOfItems(CollectionView&, int) {
  auto viewer = browser();
  return viewer ? static_cast<int>(viewer->numberOfPhotos()) : 0;
}

std::shared_ptr<CollectionViewCell> QVGridViewController::cellForItem(CollectionView& view, IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<QVGridCell>(view.dequeueReusableCell(QVGridCell::kReuseIdentifier));
  if (!cell) cell = QVGridCell::make();
  auto viewer = browser();
  if (!viewer) return cell;
  const auto index = static_cast<size_t>(indexPath.row);
  auto photo = viewer->thumbPhotoAtIndex(index);
  cell->setPhoto(photo);
  // The cell holds this controller weakly, through its weak_ptr member.
  cell->setGridController(std::static_pointer_cast<QVGridViewController>(shared_from_this()));
  cell->setSelectionMode(selectionMode_);
  cell->setIsSelected(viewer->photoIsSelectedAtIndex(index));
  cell->setIndex(index);
  // A picture the browser already has is drawn at once. Otherwise the photo starts loading, and
  // the cell's notice handlers finish the cell.
  if (viewer->imageForPhoto(photo)) {
    cell->displayImage();
  } else if (photo) {
    photo->loadUnderlyingImageAndNotify();
  }
  return cell;
}

std::optional<Size> QVGridViewController::sizeForItem(CollectionView&, IndexPath) {
  const float side = itemSize();
  return Size{side, side};
}

void QVGridViewController::didSelectItem(CollectionView&, IndexPath indexPath) {
  auto viewer = browser();
  if (!viewer) return;
  viewer->setCurrentPhotoIndex(static_cast<size_t>(indexPath.row));
  // The page is made current before the grid is hidden.
  viewer->hideGrid();
}

std::optional<IndexPath> QVGridViewController::indexPathForPreferredFocusedView(CollectionView&) {
  auto viewer = browser();
  if (!viewer || viewer->numberOfPhotos() == 0) return std::nullopt;
  return IndexPath{0, static_cast<int>(viewer->currentIndex())};
}

void QVGridViewController::didEndDisplayingCell(CollectionView&, CollectionViewCell& cell, IndexPath) {
  cancelLoading(cell);
}

}  // namespace kestrova
