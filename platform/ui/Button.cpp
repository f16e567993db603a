/*
 * Resolves per-state button values with a fallback to the normal state, derives the current state
 * and the text shown, simulates taps and measures the title beside its image.
 */
#include "platform/ui/Button.h"

#include "platform/ui/TextMeasurer.h"

#include <algorithm>

namespace kestrova {

// With a title set only for Normal, a Disabled button shows that title; with neither set, the
// caller's fallback is returned.
template <typename T>
T Button::lookup(const std::map<State, T>& values, State state, T fallback) {
  if (auto it = values.find(state); it != values.end()) return it->second;
  if (auto it = values.find(State::Normal); it != values.end()) return it->second;
  return fallback;
}

std::string Button::title(State state) const { return lookup(titles_, state, std::string()); }
Image Button::image(State state) const { return lookup(images_, state, Image()); }
Color Button::titleColor(State state) const {
  return lookup(titleColors_, state, type_ == Type::System ? Color::rgb(0, 0.48f, 1) : Color::white());
}

// Disabled outranks highlighted, which outranks selected.
Button::State Button::currentState() const {
  if (!isEnabled()) return State::Disabled;
  if (isHighlighted()) return State::Highlighted;
  if (isSelected()) return State::Selected;
  return State::Normal;
}

std::string Button::displayTitle() const {
  std::string text = currentTitle();
  if (text.empty()) text = accessibilityLabel();
  if (text.empty()) text = currentImage().name;
  return text;
}

bool Button::tap() {
  if (!acceptsTouches()) return false;
  sendActions(Event::TouchDown);
  sendActions(Event::TouchUpInside);
  return true;
}

// With 200 available and a 24-wide image, the title may wrap at 164; a single-line title, or one
// with no room, is measured unwrapped (0). A 100×20 title beside that 24×24 image gives 136×36.
Size Button::sizeThatFits(Size available) const {
  const Size img = currentImage().size;
  const float room = available.width - img.width - kTitleMargin;
  const Size text = TextMeasurer::size(currentTitle(), font_, titleLines_ != 1 && room > 0 ? room : 0, titleLines_);
  return Size{text.width + img.width + kTitleMargin, std::max(text.height, img.height) + kTitleMargin};
}

}  // namespace kestrova
