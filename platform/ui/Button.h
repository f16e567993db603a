#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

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
  // The title label's lines (0: any number, wrapping at words; 1 by default)
  // and the alignment of its lines (left by default).
  int titleNumberOfLines() const { return titleLines_; }
  void setTitleNumberOfLines(int lines) { titleLines_ = lines; }
  Label::Alignment titleAlignment() const { return titleAlignment_; }
  void setTitleAlignment(Label::Alignment alignment) { titleAlignment_ = alignment; }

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
  // Room for the title and image with a margin; a title of more than one
  // line wraps within the available width (when one is given).
  Size sizeThatFits(Size available) const override;

 private:
  static constexpr float kTitleMargin = 12;

  template <typename T>
  static T lookup(const std::map<State, T>& values, State state, T fallback);

  Type type_;
  std::map<State, std::string> titles_;
  std::map<State, Image> images_;
  std::map<State, Image> backgrounds_;
  std::map<State, Color> titleColors_;
  Font font_ = Font::system(17);
  int titleLines_ = 1;
  Label::Alignment titleAlignment_ = Label::Alignment::Left;
};

}  // namespace kestrova
