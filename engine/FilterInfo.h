#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kestrova {

// One filter of a location: the record category that narrows a view to it
// (category code 0), where it is listed and under which name.
class FilterInfo {
 public:
  static constexpr int kCategoryCodeCount = 16;

  // Indexes above 15 are ignored by the setter and read as 0.
  void setCategoryCode(int32_t code, int index);
  int32_t getCategoryCode(int index) const;
  const std::array<int32_t, kCategoryCodeCount>& getCategoryCodes() const { return categoryCode_; }

  // -1, 0 or 1 by ascending position.
  int compare(const FilterInfo& other) const;

  int32_t id() const { return id_; }
  void setId(int32_t value) { id_ = value; }
  int32_t pos() const { return pos_; }
  void setPos(int32_t value) { pos_ = value; }
  int32_t visible() const { return visible_; }
  void setVisible(int32_t value) { visible_ = value; }
  int32_t imageId() const { return imageId_; }
  void setImageId(int32_t value) { imageId_ = value; }
  int32_t nameId() const { return nameId_; }
  void setNameId(int32_t value) { nameId_ = value; }
  int32_t showInWhitePages() const { return showInWhitePages_; }
  void setShowInWhitePages(int32_t value) { showInWhitePages_ = value; }
  int32_t showInYellowPages() const { return showInYellowPages_; }
  void setShowInYellowPages(int32_t value) { showInYellowPages_ = value; }
  int32_t showInBluePages() const { return showInBluePages_; }
  void setShowInBluePages(int32_t value) { showInBluePages_ = value; }
  const std::string& defaultNameText() const { return defaultNameText_; }
  void setDefaultNameText(std::string value) { defaultNameText_ = std::move(value); }

 private:
  std::array<int32_t, kCategoryCodeCount> categoryCode_{};
  int32_t id_ = 0;
  int32_t pos_ = 0;
  int32_t visible_ = 0;
  int32_t imageId_ = 0;
  int32_t nameId_ = 0;
  int32_t showInWhitePages_ = 0;
  int32_t showInYellowPages_ = 0;
  int32_t showInBluePages_ = 0;
  std::string defaultNameText_;
};

}  // namespace kestrova
