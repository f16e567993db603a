#pragma once

#include "platform/ui/IndexPath.h"

#include <memory>

namespace kestrova {

class CollectionView;
class CollectionViewCell;

// What a collection shows. The item count and the cell are required.
class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSections(CollectionView& view) { return 1; }
  virtual int numberOfItems(CollectionView& view, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath indexPath) = 0;
};

}  // namespace kestrova
