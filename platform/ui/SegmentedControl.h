#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A row of segments, one selected (or none: -1). A person's tap on an enabled
// segment selects it and sends ValueChanged; selecting in code sends nothing.
class SegmentedControl : public Control {
 public:
  static constexpr int NoSegment = -1;
  enum class State { Normal, Selected };
  // How segment titles are drawn in a state; what is not given comes from the normal state, then the defaults.
  struct TitleAttributes {
    std::optional<Font> font;
    std::optional<Color> color;
  };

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

  // The colour of the outline and of the selected segment.
  const Color& tintColor() const { return tint_; }
  void setTintColor(Color color) { tint_ = std::move(color); }
  void setTitleTextAttributes(TitleAttributes attributes, State state = State::Normal);
  // The font and colour a segment's title is drawn with, by whether it is selected.
  Font titleFont(size_t index) const;
  Color titleColor(size_t index) const;

  bool tapSegment(size_t index);

 private:
  const TitleAttributes& attributesFor(size_t index) const;

  struct Segment {
    std::string title;
    Image image;
    bool enabled = true;
  };
  std::vector<Segment> segments_;
  int selected_ = NoSegment;
  bool momentary_ = false;
  Color tint_ = Color::rgb(0, 122 / 255.0f, 1);
  TitleAttributes normal_;
  TitleAttributes selectedAttributes_;
};

}  // namespace kestrova
