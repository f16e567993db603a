/*
 * Tests for parsing quillary links into a form, a listing id, a magazine section and item, and a
 * medium, plus the standalone percent decoder.
 */
#include "shell/QuillaryLink.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Form = QuillaryLink::Form;

TEST(QuillaryLinkTest, DetailsLinks) {
  struct Row {
    const char* url;
    std::optional<int32_t> id;
  };
  // The id -4 is rejected as negative, and 4294967296 is 2 to the 32nd. Digits are read from the
  // start of the value up to the first non-digit.
  const Row rows[] = {
      {"quillary://details?id=12&medium=email", 12},
      {"quillary://details?id=-4", std::nullopt},
      {"quillary://details?medium=email", std::nullopt},
      {"quillary://details?pnid=55&id=12", 12},  // keys match exactly: "pnid=" holds no id
      {"quillary://details?xid=9", std::nullopt},
      {"quillary://details?id=%31%32", 12},                // values are percent-decoded
      {"quillary://details?id=12abc", 12},                 // leading digits
      {"quillary://details?id=abc", 0},                    // no digits read as 0
      {"quillary://details?id=4294967296", std::nullopt},  // beyond 32 bits names no listing
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    const auto link = QuillaryLink::parse(row.url);
    // Every row parses as a details link, whatever its id yields.
    EXPECT_EQ(link.form(), Form::Details);
    EXPECT_EQ(link.listingId(), row.id);
  }
  EXPECT_EQ(QuillaryLink::parse("quillary://details?id=12&medium=email").medium(), "email");
}

// Section name and type come back as strings, while the item id is numeric.
TEST(QuillaryLinkTest, MagazineLinks) {
  const auto link =
      QuillaryLink::parse("quillary://magazine_details?sectionName=Town%20News&sectionType=1&id=7&medium=push");
  EXPECT_EQ(link.form(), Form::MagazineDetails);
  EXPECT_EQ(link.sectionName(), "Town News");
  EXPECT_EQ(link.sectionType(), "1");
  EXPECT_EQ(link.itemId(), 7);
  EXPECT_EQ(link.medium(), "push");

  const auto noItem = QuillaryLink::parse("quillary://magazine_details?sectionName=A&sectionType=3");
  // A magazine link without an id reports -1 rather than an empty value.
  EXPECT_EQ(noItem.itemId(), -1);
  EXPECT_EQ(noItem.medium(), std::nullopt);
  EXPECT_EQ(QuillaryLink::parse("quillary://magazine_details?sectionType=3").sectionName(), std::nullopt);
  EXPECT_EQ(QuillaryLink::parse("quillary://magazine_details?sectionName=A").sectionType(), std::nullopt);
  // A fragment is no part of the last value.
  EXPECT_EQ(QuillaryLink::parse("quillary://magazine_details?sectionType=1&sectionName=News#x").sectionName(), "News");
  EXPECT_EQ(QuillaryLink::parse("quillary://magazine_details?sectionName=A&sectionType=2#top").sectionType(), "2");
  // An encoded "&" stays inside its value.
  EXPECT_EQ(QuillaryLink::parse("quillary://magazine_details?sectionName=A%26B&sectionType=1").sectionName(), "A&B");
}

TEST(QuillaryLinkTest, FormsAndOtherLinks) {
  // The form is found from the scheme text even when that text sits inside another address's
  // query.
  EXPECT_EQ(QuillaryLink::parse("https://x.invalid/?a=quillary://details?&id=1&q=quillary://magazine_details").form(),
            Form::Details);
  EXPECT_EQ(QuillaryLink::parse("quillary%3A%2F%2Fdetails%3Fid=3").form(), Form::Details);  // decoded before the test
  // A link with an unknown host gives no form.
  EXPECT_EQ(QuillaryLink::parse("quillary://settings?id=1").form(), Form::None);
  EXPECT_EQ(QuillaryLink::parse("").form(), Form::None);
  // A lone or truncated percent sign and non-hex digits are left as written, while lower-case hex
  // decodes.
  EXPECT_EQ(QuillaryLink::percentDecode("100%"), "100%");
  EXPECT_EQ(QuillaryLink::percentDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(QuillaryLink::percentDecode("a%2fb"), "a/b");
}

}  // namespace
}  // namespace kestrova
