#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include <string>

namespace kestrova {

// The application's theme: the eight faces of its one font family and its
// eleven colours. Every screen and many cells make their own instance and
// keep it; nothing changes an instance after construction. Fonts are made by
// name and size (font(name, size)).
//
// grayTextColor is a dynamic colour: resolved in the dark style it is the
// system gray, but only for a theme made with dark mode applied on a system
// of version 13 or later (read when the theme is made); everywhere else both
// styles give RGB (0, 53, 73) and it is a fixed colour. Views given it draw
// it in the style of the moment. The other ten colours never follow the style.
class FontsAndColors {
 public:
  // The phone's system gray, the dark-style gray text.
  static Color systemGray();

  FontsAndColors() : FontsAndColors(false) {}
  explicit FontsAndColors(bool darkModeApplied);

  bool darkModeApplied() const { return darkModeApplied_; }

  const std::string& fontName() const { return fontName_; }
  const std::string& lightFontName() const { return lightFontName_; }
  const std::string& lightItalicFontName() const { return lightItalicFontName_; }
  const std::string& semiBoldFontName() const { return semiBoldFontName_; }
  const std::string& boldFontName() const { return boldFontName_; }
  const std::string& italicFontName() const { return italicFontName_; }
  const std::string& semiBoldItalicFontName() const { return semiBoldItalicFontName_; }
  const std::string& boldItalicFontName() const { return boldItalicFontName_; }
  const char* fontNameChars() const { return fontNameChars_; }

  static Font font(const std::string& name, float size) { return Font{name, size}; }

  const Color& grayTextColor() const { return grayTextColor_; }
  // The gray text as drawn in the light or dark style.
  Color grayTextColor(bool darkStyle) const;
  const Color& lightYellowBackgroundColor() const { return lightYellowBackgroundColor_; }
  const Color& mediumYellowBackgroundColor() const { return mediumYellowBackgroundColor_; }
  const Color& darkYellowBackgroundColor() const { return darkYellowBackgroundColor_; }
  const Color& yellowOrangeColor() const { return yellowOrangeColor_; }
  const Color& lightGrayBackgroundColor() const { return lightGrayBackgroundColor_; }
  const Color& mutedRedColor() const { return mutedRedColor_; }
  const Color& lightBlueColor() const { return lightBlueColor_; }
  const Color& semiLightBlueColor() const { return semiLightBlueColor_; }
  const Color& mediumBlueColor() const { return mediumBlueColor_; }
  const Color& darkBlueColor() const { return darkBlueColor_; }

 private:
  void initVariables();

  bool darkModeApplied_;
  std::string fontName_;
  std::string lightFontName_;
  std::string lightItalicFontName_;
  std::string semiBoldFontName_;
  std::string boldFontName_;
  std::string italicFontName_;
  std::string semiBoldItalicFontName_;
  std::string boldItalicFontName_;
  const char* fontNameChars_ = nullptr;
  Color grayTextColor_;
  Color lightYellowBackgroundColor_;
  Color mediumYellowBackgroundColor_;
  Color darkYellowBackgroundColor_;
  Color yellowOrangeColor_;
  Color lightGrayBackgroundColor_;
  Color mutedRedColor_;
  Color lightBlueColor_;
  Color semiLightBlueColor_;
  Color mediumBlueColor_;
  Color darkBlueColor_;
};

}  // namespace kestrova
