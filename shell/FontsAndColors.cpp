/*
 * Builds the theme's font names and colours once, from the constructor. Every colour goes through
 * rgb255, and only the gray text colour is dynamic. Its dark variant is picked from the dark-mode
 * flag and the system's major version, both read while the theme is being built.
 */
#include "shell/FontsAndColors.h"

#include "platform/ui/Application.h"

namespace kestrova {
namespace {

// Components on the 0 to 255 scale, divided in double precision.
Color rgb255(int red, int green, int blue) {
  // Each component is divided in double and then narrowed, so 53 becomes about 0.2078f. Alpha is
  // always 1.
  return Color::rgb(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                    static_cast<float>(blue / 255.0), 1.0f);
}

// The first system version whose colours follow the dark style.
constexpr int kFirstDynamicColorVersion = 13;

}  // namespace

Color FontsAndColors::systemGray() { return rgb255(142, 142, 147); }

Color FontsAndColors::grayTextColor(bool darkStyle) const {
  // When the theme did not follow the style, both variants are RGB (0, 53, 73), so either style
  // gives that colour.
  return grayTextColor_.resolved(darkStyle ? InterfaceStyle::Dark : InterfaceStyle::Light);
}

FontsAndColors::FontsAndColors(bool darkModeApplied) : darkModeApplied_(darkModeApplied) { initVariables(); }

void FontsAndColors::initVariables() {
  fontName_ = "SourceSansPro-Regular";
  lightFontName_ = "SourceSansPro-Light";
  lightItalicFontName_ = "SourceSansPro-LightIt";
  semiBoldFontName_ = "SourceSansPro-Semibold";
  boldFontName_ = "SourceSansPro-Bold";
  italicFontName_ = "SourceSansPro-It";
  semiBoldItalicFontName_ = "SourceSansPro-SemiboldIt";
  boldItalicFontName_ = "SourceSansPro-BoldIt";
  // This points at a string literal, which lives for the whole program, so the pointer stays valid
  // after the theme is gone.
  fontNameChars_ = "SourceSansPro-Bold";

  const Color gray = rgb255(0, 53, 73);
  // Both conditions must hold. A theme with dark mode applied on version 12, or any theme on
  // version 13 without it, keeps the same gray in both styles.
  const bool followsStyle =
      darkModeApplied_ && Application::shared().systemMajorVersion() >= kFirstDynamicColorVersion;
  grayTextColor_ = Color::dynamic(gray, followsStyle ? systemGray() : gray);

  lightYellowBackgroundColor_ = rgb255(255, 247, 153);
  mediumYellowBackgroundColor_ = rgb255(254, 238, 143);
  darkYellowBackgroundColor_ = rgb255(249, 228, 138);
  yellowOrangeColor_ = rgb255(233, 176, 96);
  lightGrayBackgroundColor_ = rgb255(221, 221, 221);
  mutedRedColor_ = rgb255(211, 148, 148);
  lightBlueColor_ = rgb255(187, 222, 251);
  semiLightBlueColor_ = rgb255(57, 193, 242);
  mediumBlueColor_ = rgb255(33, 150, 243);
  darkBlueColor_ = rgb255(25, 118, 210);
}

}  // namespace kestrova
