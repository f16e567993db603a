#pragma once

#include "feed/LumoPagesFilter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestrova {

// The rows of a list screen's filter panel and the selection being edited in
// it, over the controller's filters in use (the parents, and beside each its
// children). Row types: 'p' a parent with children (it opens and closes),
// 's' a single filter without children, 'c' a child under the parent above,
// 'r' the range slider of the range filter above.
//
// The selection holds the ticked filters and the range filters whose selected
// range is narrower than their full range. It is matched by identity (the
// same filter object), except by a slider's report, which matches by filter
// id. The selected range of a range filter lives in the filter itself, which
// the controller shares, so a slider move takes effect at its next filtering.
class LumoPagesFilterRows {
 public:
  static constexpr char kParent = 'p';
  static constexpr char kSingle = 's';
  static constexpr char kChild = 'c';
  static constexpr char kRange = 'r';

  using Parents = std::vector<LumoPagesFilterPtr>;
  using Children = std::vector<std::vector<LumoPagesFilterPtr>>;

  // A slider value rounded as the panel keeps it: halves away from zero, in
  // double precision; to whole numbers with a precision below 1, otherwise
  // to that many decimal places.
  static double roundedSliderValue(double value, int32_t decimalPrecision);

  // Every parent open: its title row, then its range row or its children.
  void rebuild(const Parents& parents, const Children& children);
  size_t size() const { return filters_.size(); }
  const std::vector<LumoPagesFilterPtr>& filters() const { return filters_; }
  const std::vector<char>& types() const { return types_; }
  char type(size_t row) const { return row < types_.size() ? types_[row] : '\0'; }
  // A parent row whose children (or range row) show below it.
  bool isOpen(size_t row) const;
  // Opens or closes the parent row; false when the row is no parent row or
  // its filter is not among `parents` any more.
  bool toggleParent(size_t row, const Parents& parents, const Children& children);

  const std::vector<LumoPagesFilterPtr>& selection() const { return selection_; }
  bool isSelected(const LumoPagesFilter& filter) const;
  // Adds the filter when absent, removes it when present.
  void toggle(const LumoPagesFilterPtr& filter);
  // From what the controller applied: each parent it selected, else a range
  // parent back at its full range; then each of its selected children.
  void takeSelection(const Parents& parents, const Children& children,
                     const std::function<bool(const LumoPagesFilterPtr&)>& isApplied);
  // Every single filter and every child ticked; range filters back at their
  // full range and not selected.
  void selectAll(const Parents& parents, const Children& children);
  // Nothing selected; the selected range filters back at their full range.
  void unselectAll();
  // A slider on a range row moved: false for a row that is not one. Sets the
  // rounded values on the filter and adds it to the selection, or removes it
  // when the rounded range is the full range.
  bool slide(int row, float lower, float upper);

 private:
  std::vector<LumoPagesFilterPtr> filters_;
  std::vector<char> types_;
  std::vector<LumoPagesFilterPtr> selection_;
};

}  // namespace kestrova
