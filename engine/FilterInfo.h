#pragma once

#include "engine/TabInfo.h"

#include <array>
#include <cstdint>

namespace kestrova {

// One filter of a location: the record category that narrows a view to it
// (category code 0), where it is listed and under which name.
class FilterInfo : public TabInfo {
 public:
  static constexpr int kCategoryCodeCount = 16;

  // Indexes above 15 are ignored by the setter and read as 0.
  void setCategoryCode(int32_t code, int index);
  int32_t getCategoryCode(int index) const;
  const std::array<int32_t, kCategoryCodeCount>& getCategoryCodes() const { return categoryCode_; }

  int32_t showInWhitePages() const { return showInWhitePages_; }
  void setShowInWhitePages(int32_t value) { showInWhitePages_ = value; }
  int32_t showInYellowPages() const { return showInYellowPages_; }
  void setShowInYellowPages(int32_t value) { showInYellowPages_ = value; }
  int32_t showInBluePages() const { return showInBluePages_; }
  void setShowInBluePages(int32_t value) { showInBluePages_ = value; }

 private:
  std::array<int32_t, kCategoryCodeCount> categoryCode_{};
  int32_t showInWhitePages_ = 0;
  int32_t showInYellowPages_ = 0;
  int32_t showInBluePages_ = 0;
};

}  // namespace kestrova
