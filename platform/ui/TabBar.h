#pragma once

#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace kestrova {

class TabBar;

// Tab bar selection calls. Every method is optional.
class TabBarDelegate {
 public:
  virtual ~TabBarDelegate() = default;
  virtual void tabBarDidSelectItem(TabBar& bar, const TabBarItem& item, size_t index) {}
};

// A row of items, one selected (or none). A person's tap on an enabled item
// selects it and tells the delegate; selecting in code tells nobody.
class TabBar : public View {
 public:
  static constexpr int NoItem = -1;
  using View::View;

  const std::vector<TabBarItem>& items() const { return items_; }
  void setItems(std::vector<TabBarItem> items);
  TabBarItem* item(size_t index) { return index < items_.size() ? &items_[index] : nullptr; }
  int selectedIndex() const { return selected_; }
  const TabBarItem* selectedItem() const;
  void setSelectedIndex(int index);
  void setDelegate(std::weak_ptr<TabBarDelegate> delegate) { delegate_ = std::move(delegate); }
  const Color& tintColor() const { return tint_; }
  void setTintColor(Color color) { tint_ = color; }

  bool tapItem(size_t index);

 private:
  std::vector<TabBarItem> items_;
  int selected_ = NoItem;
  std::weak_ptr<TabBarDelegate> delegate_;
  Color tint_ = Color::rgb(0, 0.48f, 1);
};

}  // namespace kestrova
