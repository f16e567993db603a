#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace kestrova {

class QVPhotoBrowser;

// The photo viewer's thumbnail grid: square thumbnails of every page in
// columns (3 on a phone in portrait, 4 or 5 in landscape; 6 and 8 on an
// iPad), over the viewer's pages. Tapping one makes its page current and
// hides the grid. It refers to its viewer weakly: a grid that outlives its
// viewer shows nothing and ignores taps.
class QVGridViewController : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  QVGridViewController();

  std::shared_ptr<QVPhotoBrowser> browser() const { return browser_.lock(); }
  void setBrowser(std::weak_ptr<QVPhotoBrowser> browser) { browser_ = std::move(browser); }
  bool selectionMode() const { return selectionMode_; }
  void setSelectionMode(bool selectionMode) { selectionMode_ = selectionMode; }
  // The scroll position to start at, when one was kept.
  const std::optional<Point>& initialContentOffset() const { return initialContentOffset_; }
  void setInitialContentOffset(std::optional<Point> offset) { initialContentOffset_ = offset; }

  // The values for the current orientation.
  float getColumns() const;
  float getMargin() const;
  float getGutter() const;
  // The side of a square thumbnail for the grid's width.
  float itemSize() const;

  const std::shared_ptr<CollectionView>& collectionView() const { return collectionView_; }
  void performLayout();
  // Restores the kept scroll position, then brings the current page's thumbnail into sight.
  void adjustOffsetsAsRequired();
  // A rotation: the items are laid out again.
  void didRotate();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  int numberOfItems(CollectionView& view, int section) override;
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath indexPath) override;
  std::optional<Size> sizeForItem(CollectionView& view, IndexPath indexPath) override;
  void didSelectItem(CollectionView& view, IndexPath indexPath) override;
  // The current photo's thumbnail.
  std::optional<IndexPath> indexPathForPreferredFocusedView(CollectionView& view) override;
  void didEndDisplayingCell(CollectionView& view, CollectionViewCell& cell, IndexPath indexPath) override;

 private:
  bool isLandscape() const;

  float margin_ = 0;
  float gutter_ = 1;
  float marginL_ = 0;
  float gutterL_ = 2;
  float columns_ = 3;
  float columnsL_ = 5;
  bool selectionMode_ = false;
  std::weak_ptr<QVPhotoBrowser> browser_;
  std::optional<Point> initialContentOffset_;
  std::shared_ptr<CollectionView> collectionView_;
};

}  // namespace kestrova
