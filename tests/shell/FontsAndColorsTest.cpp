/*
 * Checks the theme object: the names of its font faces, its fixed colours in both styles, and how
 * its gray text colour depends on three things. Those are the device's system version, whether
 * dark mode was applied when the theme was built, and the style passed to the getter. The fixture
 * rewrites the reported system version between cases. The rgb helper turns 0–255 channels into the
 * 0–1 floats the colours are compared with.
 */
#include "platform/foundation/Device.h"
#include "shell/FontsAndColors.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

class FontsAndColorsTest : public test::PlatformTest {
 protected:
  // Copies the current device info and replaces only its version string before installing it
  // again, so the other device fields keep their values. Each case below calls it before building
  // its theme.
  void setSystemVersion(const std::string& version) {
    auto info = Device::current();
    info.systemVersion = version;
    Device::set(info);
  }
};

// Each channel is divided as a double and then narrowed to float, so rgb(255, 247, 153) gives
// channels 1.0, about 0.9686 and 0.6.
Color rgb(int r, int g, int b) {
  return Color::rgb(static_cast<float>(r / 255.0), static_cast<float>(g / 255.0), static_cast<float>(b / 255.0));
}

TEST_F(FontsAndColorsTest, FontNamesAreTheFamilysFaces) {
  const FontsAndColors theme;
  EXPECT_EQ(theme.fontName(), "SourceSansPro-Regular");
  EXPECT_EQ(theme.lightFontName(), "SourceSansPro-Light");
  EXPECT_EQ(theme.lightItalicFontName(), "SourceSansPro-LightIt");
  EXPECT_EQ(theme.semiBoldFontName(), "SourceSansPro-Semibold");
  EXPECT_EQ(theme.boldFontName(), "SourceSansPro-Bold");
  EXPECT_EQ(theme.italicFontName(), "SourceSansPro-It");
  EXPECT_EQ(theme.semiBoldItalicFontName(), "SourceSansPro-SemiboldIt");
  EXPECT_EQ(theme.boldItalicFontName(), "SourceSansPro-BoldIt");
  // EXPECT_STREQ compares the characters and not the pointers. The C string is expected to name
  // the bold face, not the regular one that fontName returns.
  EXPECT_STREQ(theme.fontNameChars(), "SourceSansPro-Bold");
  // font is static and pairs a face name with a point size, and the comparison checks both of
  // them.
  EXPECT_EQ(FontsAndColors::font(theme.semiBoldFontName(), 15), (Font{"SourceSansPro-Semibold", 15}));
}

TEST_F(FontsAndColorsTest, FixedColoursAreOpaqueAndIgnoreTheStyle) {
  // Each fixed colour must come out the same whether the theme was built plain or with dark mode.
  for (bool dark : {false, true}) {
    const FontsAndColors theme(dark);
    EXPECT_EQ(theme.lightYellowBackgroundColor(), rgb(255, 247, 153));
    EXPECT_EQ(theme.mediumYellowBackgroundColor(), rgb(254, 238, 143));
    EXPECT_EQ(theme.darkYellowBackgroundColor(), rgb(249, 228, 138));
    EXPECT_EQ(theme.yellowOrangeColor(), rgb(233, 176, 96));
    EXPECT_EQ(theme.lightGrayBackgroundColor(), rgb(221, 221, 221));
    EXPECT_EQ(theme.mutedRedColor(), rgb(211, 148, 148));
    EXPECT_EQ(theme.lightBlueColor(), rgb(187, 222, 251));
    EXPECT_EQ(theme.semiLightBlueColor(), rgb(57, 193, 242));
    EXPECT_EQ(theme.mediumBlueColor(), rgb(33, 150, 243));
    EXPECT_EQ(theme.darkBlueColor(), rgb(25, 118, 210));
    EXPECT_EQ(theme.darkBlueColor().alpha, 1.0f);
  }
}

// The gray text is the system gray only in the dark style, for a theme made
// with dark mode applied, on version 13 or later.
TEST_F(FontsAndColorsTest, GrayTextFollowsTheDarkStyleOnlyWhenAllThreeHold) {
  struct Case {
    std::string version;
    bool darkModeApplied;
    bool darkStyle;
    bool systemGray;
  };
  // Only the first two rows expect the system gray. The "13.0" row shows that version 13 itself
  // qualifies, and both "12.4" rows fall back to rgb(0, 53, 73) even with both flags set.
  const Case cases[] = {
      {"17.0", true, true, true},   {"13.0", true, true, true},    {"17.0", true, false, false},
      {"17.0", false, true, false}, {"17.0", false, false, false}, {"12.4", true, true, false},
      {"12.4", false, true, false},
  };
  for (const auto& c : cases) {
    // Labels any failure with the row's version and flags, since every row runs in the same test.
    SCOPED_TRACE(c.version + (c.darkModeApplied ? " dark mode applied" : " plain") +
                 (c.darkStyle ? " in dark style" : " in light style"));
    setSystemVersion(c.version);
    const FontsAndColors theme(c.darkModeApplied);
    EXPECT_EQ(theme.grayTextColor(c.darkStyle), c.systemGray ? FontsAndColors::systemGray() : rgb(0, 53, 73));
  }
}

TEST_F(FontsAndColorsTest, PlainConstructionIsWithoutDarkMode) {
  EXPECT_FALSE(FontsAndColors().darkModeApplied());
  EXPECT_TRUE(FontsAndColors(true).darkModeApplied());
  // With no style argument, a plain theme's gray is a fixed colour, not a dynamic one.
  EXPECT_FALSE(FontsAndColors().grayTextColor().isDynamic());
  EXPECT_EQ(FontsAndColors().grayTextColor(), rgb(0, 53, 73));
}

}  // namespace
}  // namespace kestrova
