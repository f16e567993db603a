#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <optional>

namespace kestrova {

class CollectionView;
class CollectionViewCell;

// Item sizes and selection. Every method is optional: a size left unanswered
// takes the flow layout's item size.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<Size> sizeForItem(CollectionView& view, IndexPath indexPath) { return std::nullopt; }
  virtual void willDisplayCell(CollectionView& view, CollectionViewCell& cell, IndexPath indexPath) {}
  // A cell went out of sight (it is kept for reuse).
  virtual void didEndDisplayingCell(CollectionView& view, CollectionViewCell& cell, IndexPath indexPath) {}
  virtual void didSelectItem(CollectionView& view, IndexPath indexPath) {}
  virtual void didDeselectItem(CollectionView& view, IndexPath indexPath) {}
  // The item a person's focus starts on when the grid comes into sight (its
  // current item), if any.
  virtual std::optional<IndexPath> indexPathForPreferredFocusedView(CollectionView& view) { return std::nullopt; }
};

}  // namespace kestrova
