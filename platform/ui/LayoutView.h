#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace kestrova {

// A plain view whose owner decides the layout of its subviews (containers use it).
class LayoutView : public View {
 public:
  using View::View;
  void setLayout(std::function<void(LayoutView&)> layout) { layout_ = std::move(layout); }

 protected:
  void layoutSubviews() override {
    if (layout_) layout_(*this);
  }

 private:
  std::function<void(LayoutView&)> layout_;
};

}  // namespace kestrova
