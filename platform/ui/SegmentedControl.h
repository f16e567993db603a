#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <string>
#include <vector>

namespace kestrova {

// A row of segments, one selected (or none: -1). A person's tap on an enabled
// segment selects it and sends ValueChanged; selecting in code sends nothing.
class SegmentedControl : public Control {
 public:
  static constexpr int NoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> titles = {}, Rect frame = {});

  size_t numberOfSegments() const { return segments_.size(); }
  void insertSegment(std::string title, size_t index);
  void removeAllSegments();
  std::string titleForSegment(size_t index) const;
  void setTitle(std::string title, size_t index);
  void setImage(Image image, size_t index);
  bool isSegmentEnabled(size_t index) const;
  void setSegmentEnabled(bool enabled, size_t index);
  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  // A momentary control does not keep the selection.
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }

  bool tapSegment(size_t index);

 private:
  struct Segment {
    std::string title;
    Image image;
    bool enabled = true;
  };
  std::vector<Segment> segments_;
  int selected_ = NoSegment;
  bool momentary_ = false;
};

}  // namespace kestrova
