/*
 * Keeps the segments in a vector, with the selected index stored beside it; out-of-range indices
 * are clamped, ignored or turned into NoSegment. A tap goes through tapSegment, which sends
 * ValueChanged and, for a momentary control, clears the selection right after. Each title's font
 * and colour come from the selected or the normal attributes, then from the defaults.
 */
#include "platform/ui/SegmentedControl.h"

namespace kestrova {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, Rect frame) : Control(frame) {
  for (auto& title : titles) segments_.push_back({std::move(title), {}, true});
}

// An index past the end appends the segment. A selection at or after the insertion point moves up
// one so it stays on the same segment: with segment 2 selected, inserting at 1 makes it 3.
// NoSegment (-1) never moves.
void SegmentedControl::insertSegment(std::string title, size_t index) {
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), Segment{std::move(title), {}, true});
  if (selected_ >= static_cast<int>(index)) ++selected_;
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = NoSegment;
}

std::string SegmentedControl::titleForSegment(size_t index) const {
  return index < segments_.size() ? segments_[index].title : std::string();
}

void SegmentedControl::setTitle(std::string title, size_t index) {
  if (index < segments_.size()) segments_[index].title = std::move(title);
}

void SegmentedControl::setImage(Image image, size_t index) {
  if (index < segments_.size()) segments_[index].image = std::move(image);
}

bool SegmentedControl::isSegmentEnabled(size_t index) const { return index < segments_.size() && segments_[index].enabled; }

void SegmentedControl::setSegmentEnabled(bool enabled, size_t index) {
  if (index < segments_.size()) segments_[index].enabled = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  selected_ = index >= 0 && static_cast<size_t>(index) < segments_.size() ? index : NoSegment;
}

// Fails when touches are not accepted or the segment is disabled or out of range. A momentary
// control sends on every tap, even on the same segment, and then drops the selection. Otherwise it
// sends only when the selection changes.
bool SegmentedControl::tapSegment(size_t index) {
  if (!acceptsTouches() || !isSegmentEnabled(index)) return false;
  const int previous = selected_;
  selected_ = static_cast<int>(index);
  if (momentary_ || previous != selected_) sendActions(Event::ValueChanged);
  if (momentary_) selected_ = NoSegment;
  return true;
}

void SegmentedControl::setTitleTextAttributes(TitleAttributes attributes, State state) {
  (state == State::Selected ? selectedAttributes_ : normal_) = std::move(attributes);
}

// NoSegment never equals a cast index, so with no selection every segment uses the normal
// attributes.
const SegmentedControl::TitleAttributes& SegmentedControl::attributesFor(size_t index) const {
  return static_cast<int>(index) == selected_ ? selectedAttributes_ : normal_;
}

// Goes from the state's own font to the normal font, then to the 13-point system font.
Font SegmentedControl::titleFont(size_t index) const {
  const auto& own = attributesFor(index).font;
  return own ? *own : normal_.font.value_or(Font::system(13));
}

// Unless told otherwise, a title takes the tint colour, and white on the selected segment.
Color SegmentedControl::titleColor(size_t index) const {
  const auto& own = attributesFor(index).color;
  if (own) return *own;
  if (normal_.color) return *normal_.color;
  return static_cast<int>(index) == selected_ ? Color::white() : tint_;
}

}  // namespace kestrova
