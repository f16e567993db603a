#pragma once

#include "platform/ui/RangeSlider.h"
#include "platform/ui/TableViewCell.h"
#include "shell/FontsAndColors.h"

#include <memory>

namespace kestrova {

// The range row of the filter panel: one range slider across the row. The
// filter table sets its bounds, selected range, step, formatter and delegate.
class LumoPagesFilterRangeTableViewCell : public TableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesFilterRangeTableViewCell";
  static constexpr const char* kReuseIdentifier = "filterRange";

  // `pad`: the pad's sizes.
  explicit LumoPagesFilterRangeTableViewCell(bool pad);
  static std::shared_ptr<LumoPagesFilterRangeTableViewCell> make(bool pad);

  const std::shared_ptr<RangeSlider>& rangeSlider() const { return rangeSlider_; }

  // The value labels show at most one fraction digit in the decimal style,
  // regular 11 points (22 on a pad) in the grey text colour; the handles and
  // tints are semi-light blue.
  void awakeFromLayout() override;
  // A filter of another precision may have replaced the labels' formatter.
  void prepareForReuse() override;

 protected:
  void layoutSubviews() override;

 private:
  bool pad_;
  FontsAndColors fontsAndColors_;
  std::shared_ptr<RangeSlider> rangeSlider_;
  std::shared_ptr<const NumberFormatter> ownFormatter_;
};

}  // namespace kestrova
