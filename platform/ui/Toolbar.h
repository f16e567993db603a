#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace kestrova {

// A bar of items at the bottom of a screen.
class Toolbar : public View {
 public:
  // The height of a bar along the bottom of the screen.
  static constexpr float kHeight = 44;

  using View::View;
  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false) { items_ = std::move(items); }

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
};

}  // namespace kestrova
