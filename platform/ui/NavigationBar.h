#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ViewController;

// The bar at the top of a navigation stack. It shows the top screen's
// navigation item, live, and a back button titled after the screen below.
class NavigationBar : public View {
 public:
  static constexpr float Height = 44;

  // The look every bar made afterwards starts with (the toolkit's appearance
  // proxy): the title font, and the font of the bar buttons in normal state.
  struct Appearance {
    std::optional<Font> titleFont;
    std::optional<Font> barButtonFont;
  };
  static Appearance& appearance();
  static void resetAppearance() { appearance() = Appearance{}; }

  explicit NavigationBar(Rect frame = {});

  const Color& barTintColor() const { return barTint_; }
  void setBarTintColor(Color color) { barTint_ = color; }
  const Color& tintColor() const { return tint_; }
  void setTintColor(Color color) { tint_ = color; }
  const Font& titleFont() const { return titleFont_; }
  void setTitleFont(Font font) { titleFont_ = std::move(font); }
  const std::optional<Font>& barButtonFont() const { return barButtonFont_; }
  void setBarButtonFont(std::optional<Font> font) { barButtonFont_ = std::move(font); }
  const Color& titleColor() const { return titleColor_; }
  void setTitleColor(Color color) { titleColor_ = color; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }

  // What the bar shows, from the screens it was given.
  std::string title() const;
  bool showsBackButton() const;
  std::string backButtonTitle() const;
  std::vector<std::shared_ptr<BarButtonItem>> leftItems() const;
  std::vector<std::shared_ptr<BarButtonItem>> rightItems() const;
  std::shared_ptr<View> titleView() const;

  // A person's tap on the back button; false when there is none.
  bool tapBack();

  // Set by the navigation stack.
  void setScreens(std::weak_ptr<ViewController> top, std::weak_ptr<ViewController> below);
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

 private:
  std::weak_ptr<ViewController> top_;
  std::weak_ptr<ViewController> below_;
  std::function<void()> backAction_;
  Color barTint_ = Color::white();
  Color tint_ = Color::rgb(0, 0.48f, 1);
  Font titleFont_ = Font::boldSystem(17);
  std::optional<Font> barButtonFont_;
  Color titleColor_ = Color::black();
  bool translucent_ = true;
};

}  // namespace kestrova
