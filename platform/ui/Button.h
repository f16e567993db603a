#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include <map>
#include <string>

namespace kestrova {

// A tappable button with a title, image and title colour per state.
class Button : public Control {
 public:
  enum class State { Normal, Highlighted, Selected, Disabled };
  enum class Type { Custom, System };

  explicit Button(Rect frame = {}, Type type = Type::Custom) : Control(frame), type_(type) {}
  static std::shared_ptr<Button> make(Type type = Type::Custom, Rect frame = {}) {
    return std::make_shared<Button>(frame, type);
  }

  Type type() const { return type_; }
  void setTitle(std::string title, State state = State::Normal) { titles_[state] = std::move(title); }
  void setImage(Image image, State state = State::Normal) { images_[state] = std::move(image); }
  void setBackgroundImage(Image image, State state = State::Normal) { backgrounds_[state] = std::move(image); }
  void setTitleColor(Color color, State state = State::Normal) { titleColors_[state] = color; }
  const Font& titleFont() const { return font_; }
  void setTitleFont(Font font) { font_ = std::move(font); }

  // The state's value, or the normal state's when the state has none.
  std::string title(State state) const;
  Image image(State state) const;
  Color titleColor(State state) const;
  State currentState() const;
  std::string currentTitle() const { return title(currentState()); }
  Image currentImage() const { return image(currentState()); }
  // The text a person sees: the title, else the accessibility label (an image
  // button's name), else the image's resource name.
  std::string displayTitle() const;

  // A person's tap: touch-down then touch-up-inside, when the button accepts touches.
  bool tap();
  Size sizeThatFits(Size available) const override;

 private:
  template <typename T>
  static T lookup(const std::map<State, T>& values, State state, T fallback);

  Type type_;
  std::map<State, std::string> titles_;
  std::map<State, Image> images_;
  std::map<State, Image> backgrounds_;
  std::map<State, Color> titleColors_;
  Font font_ = Font::system(17);
};

}  // namespace kestrova
