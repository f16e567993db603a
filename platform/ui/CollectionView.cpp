/*
 * Lays out every item's frame in one pass over the data source and delegate, and caches the frames
 * until something marks the layout stale. Cells are then kept only for items whose frames meet the
 * visible bounds. Cells leaving sight go back to the reuse pool, and new ones come from the data
 * source. Selection is kept by index path, so it survives scrolling and is reapplied to each cell
 * as it appears; reloadData clears it.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace kestrova {

// Changing sizes or spacing invalidates the cached frames; they are recomputed lazily on the next
// layout or query.
void CollectionView::setFlowLayout(FlowLayout layout) {
  flow_ = layout;
  layoutValid_ = false;
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

// The delegate also serves as the scroll delegate, and because it may answer item sizes the frames
// are recomputed.
void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  delegate_ = delegate;
  setScrollDelegate(delegate);
  layoutValid_ = false;
  setNeedsLayout();
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier) {
  return pool_.dequeue(identifier);
}

// Selection is cleared because the old index paths may no longer name the same items.
void CollectionView::reloadData() {
  for (auto& [indexPath, cell] : visible_) {
    cell->removeFromSuperview();
    pool_.enqueue(cell);
  }
  visible_.clear();
  selected_.clear();
  layoutValid_ = false;
  setNeedsLayout();
}

// Negative counts from the data source are treated as zero. Lines fill left to right, and each
// line is as tall as its tallest item.
void CollectionView::computeLayout() {
  frames_.clear();
  auto ds = dataSource_.lock();
  auto d = delegate_.lock();
  const float width = frame().width();
  const EdgeInsets& inset = flow_.sectionInset;
  float y = 0;
  const int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    std::vector<Rect> items;
    y += inset.top;
    float x = inset.left;
    float lineHeight = 0;
    const int count = std::max(0, ds->numberOfItems(*this, s));
    for (int i = 0; i < count; ++i) {
      const auto asked = d ? d->sizeForItem(*this, {s, i}) : std::nullopt;
      const Size size = asked.value_or(flow_.itemSize);
      // Testing x > inset.left places the first item of a line even when it is wider than the row,
      // so it never loops into empty lines. With width 320, no insets, 100-wide items and spacing
      // 10, items start at 0, 110 and 220; the fourth would start at 330 and wraps.
      if (x > inset.left && x + size.width > width - inset.right) {
        y += lineHeight + flow_.minimumLineSpacing;
        x = inset.left;
        lineHeight = 0;
      }
      items.emplace_back(x, y, size.width, size.height);
      x += size.width + flow_.minimumInteritemSpacing;
      lineHeight = std::max(lineHeight, size.height);
    }
    y += lineHeight + inset.bottom;
    frames_.push_back(std::move(items));
  }
  setContentSize(Size{width, y});
  layoutValid_ = true;
}

void CollectionView::ensureLayout() {
  if (!layoutValid_) computeLayout();
}

void CollectionView::layoutSubviews() { updateVisibleCells(); }

// The updating_ flag drops re-entrant calls made from addSubview or delegate callbacks. keep holds
// this view alive while those callbacks run.
void CollectionView::updateVisibleCells() {
  if (updating_) return;
  updating_ = true;
  auto keep = weak_from_this().lock();
  ensureLayout();
  const Rect viewport = bounds();
  std::set<IndexPath> wanted;
  for (size_t s = 0; s < frames_.size(); ++s) {
    for (size_t i = 0; i < frames_[s].size(); ++i) {
      if (frames_[s][i].intersects(viewport)) wanted.insert({static_cast<int>(s), static_cast<int>(i)});
    }
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    auto gone = it->second;
    gone->removeFromSuperview();
    pool_.enqueue(gone);
    // The index path is copied before erase invalidates the iterator, and the delegate hears of
    // the cell only once it is out of visible_.
    const IndexPath indexPath = it->first;
    it = visible_.erase(it);
    if (auto d = delegate_.lock()) d->didEndDisplayingCell(*this, *gone, indexPath);
  }
  auto ds = dataSource_.lock();
  for (const IndexPath& indexPath : wanted) {
    const Rect rect = frames_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    if (auto it = visible_.find(indexPath); it != visible_.end()) {
      it->second->setFrame(rect);
      continue;
    }
    auto cell = ds ? ds->cellForItem(*this, indexPath) : nullptr;
    if (!cell) {
      Log::error("A collection's data source gave no cell for section {} item {}", indexPath.section, indexPath.row);
      cell = std::make_shared<CollectionViewCell>("");
    }
    cell->setFrame(rect);
    cell->setSelected(selected_.count(indexPath) > 0);
    addSubview(cell);
    visible_[indexPath] = cell;
    if (auto d = delegate_.lock()) d->willDisplayCell(*this, *cell, indexPath);
    // A callback that invalidated the layout, such as one calling reloadData, ends the pass so no
    // cell is placed from stale frames.
    if (!layoutValid_) break;
  }
  updating_ = false;
}

int CollectionView::numberOfSections() {
  ensureLayout();
  return static_cast<int>(frames_.size());
}

int CollectionView::numberOfItems(int section) {
  ensureLayout();
  return section >= 0 && static_cast<size_t>(section) < frames_.size()
             ? static_cast<int>(frames_[static_cast<size_t>(section)].size())
             : 0;
}

std::optional<Rect> CollectionView::rectForItem(IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= numberOfItems(indexPath.section)) return std::nullopt;
  return frames_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  layoutIfNeeded();
  std::vector<IndexPath> out;
  for (const auto& [indexPath, cell] : visible_) out.push_back(indexPath);
  return out;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (const auto& [indexPath, cell] : visible_) out.push_back(cell);
  return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath) {
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

void CollectionView::selectItem(IndexPath indexPath) {
  if (!rectForItem(indexPath)) return;
  if (!multiple_) {
    for (const auto& old : selected_) {
      if (auto it = visible_.find(old); it != visible_.end()) it->second->setSelected(false);
    }
    selected_.clear();
  }
  selected_.insert(indexPath);
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(true);
}

void CollectionView::deselectItem(IndexPath indexPath) {
  if (!selected_.erase(indexPath)) return;
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false);
}

// Scrolls just enough to bring the item into sight. With offset 0, a height of 400 and an item
// ending at 520, the offset becomes 120, clamped to the scroll range.
void CollectionView::scrollToItem(IndexPath indexPath) {
  const auto rect = rectForItem(indexPath);
  if (!rect) return;
  float y = contentOffset().y;
  if (rect->minY() < y) y = rect->minY();
  else if (rect->maxY() > y + frame().height()) y = rect->maxY() - frame().height();
  setContentOffset(Point{contentOffset().x, std::clamp(y, minimumOffset().y, maximumOffset().y)});
}

// In multiple selection, a tap on a selected item deselects it. Otherwise every other selection is
// dropped with a didDeselectItem for each; the item is then scrolled to, selected and reported,
// even when it was already selected.
bool CollectionView::tapItem(IndexPath indexPath) {
  if (!rectForItem(indexPath)) return false;
  auto keep = weak_from_this().lock();
  auto d = delegate_.lock();
  if (multiple_ && selected_.count(indexPath)) {
    deselectItem(indexPath);
    if (d) d->didDeselectItem(*this, indexPath);
    return true;
  }
  if (!multiple_) {
    auto previous = selected_;
    for (const auto& old : previous) {
      if (old == indexPath) continue;
      deselectItem(old);
      if (d) d->didDeselectItem(*this, old);
    }
  }
  scrollToItem(indexPath);
  selectItem(indexPath);
  if (d) d->didSelectItem(*this, indexPath);
  return true;
}

}  // namespace kestrova
