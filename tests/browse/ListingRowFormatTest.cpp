/*
 * Tests how ListingRowFormat turns one listing record into the texts, colors, fonts and background
 * of a list row, and how it lays out the four label frames. SetUp opens a built fixture location.
 * listing looks a record up by its listing id, and row builds a format for a sort order, a
 * single-line flag and a log-in state, then asks it for that record's content at a row number.
 * Most tests run a table of cases through one call and tag each failure with the case's values.
 */
#include "browse/ListingRowFormat.h"
#include "testkit/ListFixtureLocation.h"
#include "testkit/RecordingAdClientTest.h"

#include <gtest/gtest.h>

namespace kestrova {
// Named after the file: a unity build compiles it together with other tests.
namespace listing_row_format_test {

using test::ListFixtureLocation;
using Texts = std::array<std::string, 4>;

class ListingRowFormatTest : public test::RecordingAdClientTest {
 protected:
  void SetUp() override {
    RecordingAdClientTest::SetUp();
    db = openBuilt(ListFixtureLocation::builder());
    // The tests that follow use db, so they stop here if the location failed to open.
    ASSERT_TRUE(db);
  }

  RecordClass listing(int32_t id, const ListingDB* from = nullptr) const {
    // A test can read from a location it built itself, and otherwise falls back to the fixture db.
    const ListingDB& location = from ? *from : *db;
    // The listing id is turned into a record index first, and the record found there is copied
    // out.
    return *location.getActualRecord(location.getIndexForListingDbId(id));
  }
  ListingRowFormat::Content row(int32_t id, int32_t sortOrder, bool singleLine = false, bool loggedIn = false,
                                int64_t rowNumber = 0) const {
    // The copied record lives until content returns, so the pointer passed to content stays valid
    // for the call.
    const auto record = listing(id);
    return ListingRowFormat(theme, false, singleLine, sortOrder, loggedIn).content(db.get(), &record, rowNumber);
  }

  FontsAndColors theme;
  std::shared_ptr<ListingDB> db;
};

TEST_F(ListingRowFormatTest, TextsFollowTheSortOrder) {
  const std::string phone = "(212) 555-0102";
  const std::string street = "10 Oak Ave";
  struct Case {
    int32_t sortOrder;
    bool singleLine;
    Texts texts;
  };
  // Orders 0, 1 and 4 lay out name, phone, first name and street, order 2 leads with the phone,
  // and order 3 leads with the street. Single-line rows join "last, first" into one label and
  // blank the labels it replaced. Order 7, which is outside the table, leaves all four labels
  // empty.
  const Case cases[] = {
      {0, false, {"Smith", phone, "John", street}},
      {1, false, {"Smith", phone, "John", street}},
      {4, false, {"Smith", phone, "John", street}},
      {0, true, {"Smith, John", phone, "", street}},
      {2, false, {phone, "Smith", street, "John"}},
      {2, true, {phone, "Smith, John", "", ""}},
      {3, false, {street, "Smith", phone, "John"}},
      {3, true, {street, "Smith, John", "", ""}},
      {7, false, {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    const auto content = row(ListFixtureLocation::kSmithJohn, c.sortOrder, c.singleLine);
    EXPECT_EQ(content.texts, c.texts) << c.sortOrder << " " << c.singleLine;
    // A categoryLabel of 0 means that no label shows categories.
    EXPECT_EQ(content.categoryLabel, 0);
    EXPECT_TRUE(content.selectable);
  }
}

TEST_F(ListingRowFormatTest, CompanyJoinsTheNameFirstOnlyInTheCompanyOrder) {
  // Order 4 puts the company before the name and order 0 puts it after. A single-line row also
  // adds the first name.
  EXPECT_EQ(row(ListFixtureLocation::kAdamsSmokey, 0).texts[0], "Adams - Johnny's Deli");
  EXPECT_EQ(row(ListFixtureLocation::kAdamsSmokey, 4).texts[0], "Johnny's Deli - Adams");
  EXPECT_EQ(row(ListFixtureLocation::kAdamsSmokey, 0, true).texts[0], "Adams, Smokey - Johnny's Deli");
  // A business without a person's name shows the company alone.
  EXPECT_EQ(row(ListFixtureLocation::kAcmePlumbing, 0, true).texts[0], "Acme Plumbing");
}

TEST_F(ListingRowFormatTest, YellowPagesListingsShowTheirCategoriesInOrange) {
  const std::string categories = "Asian Food | Plum Garden Cuisine, Asian Food | Sushi";
  const auto name = row(ListFixtureLocation::kGoldenPlum, 0);
  EXPECT_EQ(name.texts, (Texts{"Golden Plum", "(312) 555-0003", categories, "10 Market St"}));
  // categoryLabel counts from 1, so 3 names texts[2], which is orange and 14 points.
  EXPECT_EQ(name.categoryLabel, 3);
  EXPECT_EQ(name.colors[2], theme.yellowOrangeColor());
  EXPECT_EQ(name.colors[0], theme.grayTextColor(false));
  EXPECT_EQ(name.fonts[2], (Font{theme.fontName(), 14}));

  const auto phone = row(ListFixtureLocation::kGoldenPlum, 2);
  EXPECT_EQ(phone.texts[3], categories);
  // In the phone and address orders, the categories move to the fourth label.
  EXPECT_EQ(phone.categoryLabel, 4);
  EXPECT_EQ(row(ListFixtureLocation::kGoldenPlum, 3).categoryLabel, 4);
  EXPECT_EQ(row(ListFixtureLocation::kGoldenPlum, 0, true).categoryLabel, 0);  // not in single-line rows
}

TEST_F(ListingRowFormatTest, UnregisteredListingsAreLightGrayWithTheirNumberByLogIn) {
  struct Case {
    int32_t indicator;  // bit 0x04: shown logged out, 0x08: shown logged in
    bool loggedIn;
    std::string phone;
  };
  // 0x2B has bit 0x08 but not 0x04, so a logged-out row shows the prompt and a logged-in row shows
  // the number. 0x23 has neither bit and shows nothing, and 0x2F has both and always shows the
  // number.
  const Case cases[] = {{0x2B, false, "Log in to view"}, {0x2B, true, "(217) 555-0199"}, {0x23, false, ""},
                        {0x2F, false, "(217) 555-0199"}};
  for (const auto& c : cases) {
    // Each case builds its own location under a name that includes the indicator value.
    auto location = openBuilt(ListFixtureLocation::builder().unregisteredIndicator(c.indicator),
                              "loc" + std::to_string(c.indicator));
    const auto record = listing(ListFixtureLocation::kSmithersUnregistered, location.get());
    const auto content = ListingRowFormat(theme, false, false, 0, c.loggedIn).content(location.get(), &record, 0);
    EXPECT_EQ(content.texts[1], c.phone) << c.indicator << c.loggedIn;
    // Unregistered rows never use the regular gray text, and their name and address labels share
    // one color.
    for (const auto& color : content.colors) EXPECT_NE(color, theme.grayTextColor(false));
    EXPECT_EQ(content.colors[0], content.colors[3]);
  }
}

TEST_F(ListingRowFormatTest, FontsFollowTheDisplayStyle) {
  const auto record = listing(ListFixtureLocation::kGoldenPlum);
  struct Case {
    int32_t style;
    bool singleLine;
    std::array<std::string, 4> faces;
    std::string categoryFace;
  };
  const auto& t = theme;
  // In single-line rows, labels 2 and 3 swap faces. Styles 1 and 3 use one semibold face for every
  // label and a bold face for the categories.
  const Case cases[] = {
      {0, false, {t.fontName(), t.fontName(), t.lightFontName(), t.lightFontName()}, t.fontName()},
      {0, true, {t.fontName(), t.lightFontName(), t.fontName(), t.lightFontName()}, ""},
      {2, false, {t.italicFontName(), t.italicFontName(), t.lightItalicFontName(), t.lightItalicFontName()},
       t.italicFontName()},
      {2, true, {t.italicFontName(), t.lightItalicFontName(), t.italicFontName(), t.lightItalicFontName()}, ""},
      {1, false, {t.semiBoldFontName(), t.semiBoldFontName(), t.semiBoldFontName(), t.semiBoldFontName()},
       t.boldFontName()},
      {3, false, {t.semiBoldItalicFontName(), t.semiBoldItalicFontName(), t.semiBoldItalicFontName(),
                  t.semiBoldItalicFontName()},
       t.boldItalicFontName()},
  };
  for (const auto& c : cases) {
    RecordClass styled = record;
    styled.setDisplayStyle(c.style);
    const auto content = ListingRowFormat(theme, false, c.singleLine, 0, false).content(db.get(), &styled, 0);
    // The first two labels are 15 points in two-line rows and 14 in single-line rows, while labels
    // 3 and 4 stay at 14.
    const float n = c.singleLine ? 14 : 15;
    for (size_t i = 0; i < 4; ++i) {
      // The category label is skipped here, because its face and size are checked on their own
      // below.
      if (static_cast<int>(i) + 1 == content.categoryLabel) continue;
      EXPECT_EQ(content.fonts[i], (Font{c.faces[i], i < 2 ? n : 14.0f})) << c.style << " label " << i + 1;
    }
    // An empty categoryFace marks the single-line cases, whose rows show no categories.
    if (!c.categoryFace.empty()) {
      // Bold and italic rows show the categories at the name size.
      EXPECT_EQ(content.fonts[2], (Font{c.categoryFace, c.style == 3 ? n : 14.0f})) << c.style;
    }
  }
}

TEST_F(ListingRowFormatTest, RowsAlternateAndEmptyRowsCannotBeSelected) {
  // The background follows the row number, light blue for row 0 and white for row 1, whatever the
  // sort order.
  EXPECT_EQ(row(ListFixtureLocation::kSmithJohn, 0, false, false, 0).background, theme.lightBlueColor());
  EXPECT_EQ(row(ListFixtureLocation::kSmithJohn, 2, false, false, 1).background, Color::white());
  // A null record gives an empty row that cannot be selected, yet it still takes its background
  // from the row number, so row 4 is light blue like row 0.
  const auto empty = ListingRowFormat(theme, false, false, 0, false).content(db.get(), nullptr, 4);
  EXPECT_EQ(empty.texts, (Texts{"", "", "", ""}));
  EXPECT_FALSE(empty.selectable);
  EXPECT_EQ(empty.background, theme.lightBlueColor());
  EXPECT_EQ(empty.fonts[2], (Font{theme.lightFontName(), 14}));
}

TEST_F(ListingRowFormatTest, LabelFramesGiveTheNarrowNameOrderAPhoneColumn) {
  using Frames = std::array<Rect, 4>;
  // Width 300: the phone column fits "(000) 000-0000" at 15 points (105).
  EXPECT_EQ(ListingRowFormat(theme, false, false, 0, false).labelFrames(320),
            (Frames{Rect(10, 1, 190, 24), Rect(205, 1, 105, 24), Rect(10, 25, 190, 19), Rect(205, 25, 105, 19)}));
  // The left column stays 190 wide, and the right column takes the width less 215: 400 − 215 = 185
  // here, and 320 − 215 = 105 above.
  EXPECT_EQ(ListingRowFormat(theme, false, false, 0, false).labelFrames(400),
            (Frames{Rect(10, 1, 190, 24), Rect(205, 1, 185, 24), Rect(10, 25, 190, 19), Rect(205, 25, 185, 19)}));
  // The phone-first order narrows the first label to 110.
  EXPECT_EQ(ListingRowFormat(theme, false, false, 2, false).labelFrames(320)[0], Rect(10, 1, 110, 24));
  // In a single-line address row, the third label has no height and sits at y 32.5.
  EXPECT_EQ(ListingRowFormat(theme, false, true, 3, false).labelFrames(320)[2], Rect(10, 32.5f, 150, 0));
  const auto pad = ListingRowFormat::metrics(true, false);
  EXPECT_EQ(pad.rowHeight, 90);
  EXPECT_EQ(pad.firstLineHeight, 46);
  EXPECT_EQ(pad.secondLineHeight, 41.5f);
  // Each sort order gets its own reuse identifier.
  EXPECT_EQ(ListingRowFormat::reuseIdentifier(2), "phone");
  EXPECT_EQ(ListingRowFormat::reuseIdentifier(3), "address");
  EXPECT_EQ(ListingRowFormat::reuseIdentifier(4), "name");
}

}  // namespace listing_row_format_test
}  // namespace kestrova
