/*
 * Holds the tab bar's items and selected index. setItems and setSelectedIndex fall back to NoItem
 * when the index is out of range, and only tapItem tells the delegate.
 */
#include "platform/ui/TabBar.h"

namespace kestrova {

void TabBar::setItems(std::vector<TabBarItem> items) {
  items_ = std::move(items);
  // With item 3 selected and two new items, the selection becomes NoItem. An index that still fits
  // is kept, whatever item now sits there.
  if (selected_ >= static_cast<int>(items_.size())) selected_ = NoItem;
}

const TabBarItem* TabBar::selectedItem() const {
  return selected_ >= 0 && static_cast<size_t>(selected_) < items_.size() ? &items_[static_cast<size_t>(selected_)]
                                                                           : nullptr;
}

void TabBar::setSelectedIndex(int index) {
  selected_ = index >= 0 && static_cast<size_t>(index) < items_.size() ? index : NoItem;
}

bool TabBar::tapItem(size_t index) {
  if (index >= items_.size() || !items_[index].enabled || !isUserInteractionEnabled() || isHidden()) return false;
  selected_ = static_cast<int>(index);
  // keep holds the bar alive through the delegate call.
  auto keep = weak_from_this().lock();
  // Copy: the delegate may replace the items.
  const TabBarItem item = items_[index];
  if (auto d = delegate_.lock()) d->tabBarDidSelectItem(*this, item, index);
  return true;
}

}  // namespace kestrova
