/*
 * Declares the grid view and its flow settings. The cached per-section frames, the visible-cell
 * map and the selection set are what the layout and selection methods share.
 */
#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ReusableCellPool.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

// A scrolling grid laid out by a vertical flow: items left to right in lines,
// a new line when the next item does not fit, sections one below the other.
// Only items in sight have cells, reused by identifier.
class CollectionView : public ScrollView {
 public:
  // The layout uses both spacings as the exact gaps between items and between lines.
  struct FlowLayout {
    Size itemSize{50, 50};
    float minimumLineSpacing = 10;
    float minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
  };
  using CellFactory = ReusableCellPool<CollectionViewCell>::Factory;

  explicit CollectionView(Rect frame = {}) : ScrollView(frame) {}

  const FlowLayout& flowLayout() const { return flow_; }
  void setFlowLayout(FlowLayout layout);
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  bool allowsMultipleSelection() const { return multiple_; }
  void setAllowsMultipleSelection(bool multiple) { multiple_ = multiple; }

  void registerCell(const std::string& identifier, CellFactory factory) {
    pool_.registerFactory(identifier, std::move(factory));
  }
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier);
  void reloadData();

  // Both counts come from the computed frames, so they match what is laid out; a section out of
  // range has 0 items.
  int numberOfSections();
  int numberOfItems(int section);
  std::optional<Rect> rectForItem(IndexPath indexPath);
  std::vector<IndexPath> indexPathsForVisibleItems();
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath);

  void selectItem(IndexPath indexPath);
  void deselectItem(IndexPath indexPath);
  const std::set<IndexPath>& indexPathsForSelectedItems() const { return selected_; }
  void scrollToItem(IndexPath indexPath);
  // A person's tap on an item.
  bool tapItem(IndexPath indexPath);

 protected:
  void layoutSubviews() override;

 private:
  void computeLayout();
  void ensureLayout();
  void updateVisibleCells();

  FlowLayout flow_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  bool multiple_ = false;
  // Item frames indexed by section, then item, in content coordinates; meaningful only while
  // layoutValid_ is true.
  std::vector<std::vector<Rect>> frames_;
  bool layoutValid_ = false;
  // Cells currently shown, keyed by index path; the map's ordering makes the visible-item lists
  // come out in index-path order.
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  ReusableCellPool<CollectionViewCell> pool_;
  // May hold items without cells; each cell takes its selected state from here when it appears.
  std::set<IndexPath> selected_;
  // Set while updateVisibleCells runs, so calls made meanwhile return at once.
  bool updating_ = false;
};

}  // namespace kestrova
