/*
 * Builds and edits the filter panel's row list and its selection. rebuild lays out every parent
 * with its range row or its children, and toggleParent inserts or removes those rows below one
 * parent. toggle, takeSelection, selectAll, unselectAll and slide change the selection. filters_
 * and types_ grow and shrink together, so each row's filter sits at the same index as its type. A
 * range row holds the same filter object as its parent row.
 */
#include "feedscreens/LumoPagesFilterRows.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

void resetRange(LumoPagesFilter& filter) {
  // A range set back to its bounds counts as not narrowed, so it is not selected.
  filter.selectedMinValue = filter.minValue;
  filter.selectedMaxValue = filter.maxValue;
}

}  // namespace

double LumoPagesFilterRows::roundedSliderValue(double value, int32_t decimalPrecision) {
  // Precision is capped at 15 places. For example, 2.346 at precision 2 scales by 100, rounds
  // 234.6 to 235 and gives 2.35. At precision 0, 3.5 gives 4.
  if (decimalPrecision < 1) return std::round(value);
  const double scale = std::pow(10.0, std::min(decimalPrecision, 15));
  return std::round(value * scale) / scale;
}

void LumoPagesFilterRows::rebuild(const Parents& parents, const Children& children) {
  filters_.clear();
  types_.clear();
  for (size_t i = 0; i < parents.size(); ++i) {
    const auto& parent = parents[i];
    // A parent with no entry in children is treated as having none.
    const auto& kids = i < children.size() ? children[i] : std::vector<LumoPagesFilterPtr>{};
    filters_.push_back(parent);
    // The type is chosen from the children alone, so a range parent without children is 's', yet
    // it is still followed by its 'r' row.
    types_.push_back(kids.empty() ? kSingle : kParent);
    // A range parent lists its range row, and its children are never listed.
    if (parent->isRange()) {
      filters_.push_back(parent);
      types_.push_back(kRange);
      continue;
    }
    for (const auto& child : kids) {
      filters_.push_back(child);
      types_.push_back(kChild);
    }
  }
}

bool LumoPagesFilterRows::isOpen(size_t row) const {
  // Only the next row's type is checked; the last row is never open.
  return row + 1 < types_.size() && (types_[row + 1] == kChild || types_[row + 1] == kRange);
}

bool LumoPagesFilterRows::toggleParent(size_t row, const Parents& parents, const Children& children) {
  if (type(row) != kParent) return false;
  const auto parent = filters_[row];
  // The parent is found by pointer identity, and its position in parents selects its children.
  const auto found = std::find(parents.begin(), parents.end(), parent);
  if (found == parents.end()) return false;
  const auto index = static_cast<size_t>(found - parents.begin());
  const auto& kids = index < children.size() ? children[index] : std::vector<LumoPagesFilterPtr>{};
  const auto at = [&](size_t position) { return static_cast<std::ptrdiff_t>(position); };
  if (isOpen(row)) {
    if (parent->isRange()) {
      filters_.erase(filters_.begin() + at(row + 1));
      types_.erase(types_.begin() + at(row + 1));
      return true;
    }
    // Walk back from the last row the children can reach, within the rows there are.
    for (size_t i = std::min(row + kids.size(), types_.size() - 1); i > row; --i) {
      if (types_[i] != kChild) continue;
      filters_.erase(filters_.begin() + at(i));
      types_.erase(types_.begin() + at(i));
    }
    return true;
  }
  if (parent->isRange()) {
    filters_.insert(filters_.begin() + at(row + 1), parent);
    types_.insert(types_.begin() + at(row + 1), kRange);
    return true;
  }
  // The children are inserted in order directly below the parent row.
  filters_.insert(filters_.begin() + at(row + 1), kids.begin(), kids.end());
  types_.insert(types_.begin() + at(row + 1), kids.size(), kChild);
  return true;
}

bool LumoPagesFilterRows::isSelected(const LumoPagesFilter& filter) const {
  return std::any_of(selection_.begin(), selection_.end(),
                     [&](const LumoPagesFilterPtr& selected) { return selected.get() == &filter; });
}

void LumoPagesFilterRows::toggle(const LumoPagesFilterPtr& filter) {
  if (!filter) return;
  // Matching here is by shared pointer equality, and a null filter is ignored.
  const auto found = std::find(selection_.begin(), selection_.end(), filter);
  if (found != selection_.end()) {
    selection_.erase(found);
  } else {
    selection_.push_back(filter);
  }
}

void LumoPagesFilterRows::takeSelection(const Parents& parents, const Children& children,
                                        const std::function<bool(const LumoPagesFilterPtr&)>& isApplied) {
  selection_.clear();
  for (size_t i = 0; i < parents.size(); ++i) {
    // A range parent that is not applied is set back to its full range, so the panel shows it
    // unnarrowed.
    if (isApplied(parents[i])) {
      selection_.push_back(parents[i]);
    } else if (parents[i]->isRange()) {
      resetRange(*parents[i]);
    }
    // Children are checked whether or not their parent was applied.
    if (i >= children.size()) continue;
    for (const auto& child : children[i]) {
      if (isApplied(child)) selection_.push_back(child);
    }
  }
}

void LumoPagesFilterRows::selectAll(const Parents& parents, const Children& children) {
  selection_.clear();
  for (size_t i = 0; i < parents.size(); ++i) {
    const auto& kids = i < children.size() ? children[i] : std::vector<LumoPagesFilterPtr>{};
    // Range parents are reset and left out. A parent with children has its children ticked instead
    // of itself, and a single filter is ticked itself.
    if (parents[i]->isRange()) {
      resetRange(*parents[i]);
    } else if (!kids.empty()) {
      selection_.insert(selection_.end(), kids.begin(), kids.end());
    } else {
      selection_.push_back(parents[i]);
    }
  }
}

void LumoPagesFilterRows::unselectAll() {
  for (const auto& filter : selection_) {
    // Only range filters in the selection are reset; the others are simply dropped.
    if (filter->isRange()) resetRange(*filter);
  }
  selection_.clear();
}

bool LumoPagesFilterRows::slide(int row, float lower, float upper) {
  // type gives '\0' past the end, so an out-of-range row also returns false.
  if (row < 0 || type(static_cast<size_t>(row)) != kRange) return false;
  LumoPagesFilterPtr filter = filters_[static_cast<size_t>(row)];
  // The values go from float to double for rounding, then back to float.
  filter->selectedMinValue = static_cast<float>(roundedSliderValue(lower, filter->rangeDecimalPrecision));
  filter->selectedMaxValue = static_cast<float>(roundedSliderValue(upper, filter->rangeDecimalPrecision));
  // This lookup matches by filter id rather than by identity.
  const auto member = std::find_if(selection_.begin(), selection_.end(), [&](const LumoPagesFilterPtr& selected) {
    return selected->filterId == filter->filterId;
  });
  // The rounded values are compared exactly with the bounds. For example, with bounds 0 and 100 at
  // precision 0, a slider at 0.4 and 99.6 rounds to 0 and 100, counts as the full range, and is
  // removed from the selection.
  const bool fullRange = filter->selectedMinValue == filter->minValue && filter->selectedMaxValue == filter->maxValue;
  if (fullRange && member != selection_.end()) {
    selection_.erase(member);
  } else if (!fullRange && member == selection_.end()) {
    selection_.push_back(filter);
  }
  return true;
}

}  // namespace kestrova
