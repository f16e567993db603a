#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kestrova {

// What a filter and a sort tab of a location share: its id, where it is
// listed and whether, and the image and name it is shown with.
class TabInfo {
 public:
  // -1, 0 or 1 by ascending position.
  int compare(const TabInfo& other) const { return pos_ < other.pos_ ? -1 : (pos_ > other.pos_ ? 1 : 0); }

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
  const std::string& defaultNameText() const { return defaultNameText_; }
  void setDefaultNameText(std::string value) { defaultNameText_ = std::move(value); }

 private:
  int32_t id_ = 0;
  int32_t pos_ = 0;
  int32_t visible_ = 0;
  int32_t imageId_ = 0;
  int32_t nameId_ = 0;
  std::string defaultNameText_;
};

}  // namespace kestrova
