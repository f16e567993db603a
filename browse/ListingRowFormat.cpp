/*
 * Works out what a White Pages row shows from a theme, the device, the line mode, the sort order
 * and the login state, all fixed at construction, with metrics computed once. labelFrames() and
 * newLabelFont() size a new cell's labels. content() gathers names, phone, address and categories,
 * lets placeTexts() arrange them by sort order, and sets fonts and colours last, since the
 * category label's font and colour depend on where placeTexts() put it.
 */
#include "browse/ListingRowFormat.h"

#include "platform/ui/SystemColors.h"
#include "platform/ui/TextMeasurer.h"

#include <cmath>

namespace kestrova {
namespace {

// Measured in the semibold name font to give the phone column its width in narrow rows.
constexpr const char* kPhoneColumnSample = "(000) 000-0000";

}  // namespace

ListingRowFormat::ListingRowFormat(const FontsAndColors& theme, bool pad, bool singleLine, int32_t sortOrder,
                                   bool loggedIn)
    : theme_(theme),
      pad_(pad),
      singleLine_(singleLine),
      sortOrder_(sortOrder),
      loggedIn_(loggedIn),
      metrics_(metrics(pad, singleLine)) {}

ListingRowFormat::Metrics ListingRowFormat::metrics(bool pad, bool singleLine) {
  Metrics m;
  // Pad row heights and text sizes are twice the phone ones. Two lines on a phone: row 45, first
  // line (45 − 2) / 2 + 2 = 23.5, second 45 − 2.5 − 23.5 = 19; a single line on a phone is 33 high
  // with a 31-point first line and no second.
  m.rowHeight = singleLine ? (pad ? 66.0f : 33.0f) : (pad ? 90.0f : 45.0f);
  m.smallSize = pad ? 28.0f : 14.0f;
  m.nameSize = singleLine ? m.smallSize : (pad ? 30.0f : 15.0f);
  m.firstLineHeight = singleLine ? m.rowHeight - 2 : (m.rowHeight - 2) / 2 + 2;
  m.secondLineHeight = singleLine ? 0 : m.rowHeight - 2.5f - m.firstLineHeight;
  return m;
}

std::string ListingRowFormat::reuseIdentifier(int32_t sortOrder) {
  if (sortOrder == 2) return "phone";
  if (sortOrder == 3) return "address";
  return "name";
}

std::array<Rect, 4> ListingRowFormat::labelFrames(float tableWidth) const {
  // Ten points of margin on each side. Columns start as halves with a 5-point gap; in narrow rows
  // orders 0, 1 and 4 give the right column the phone width, order 2 gives it to the left, and
  // order 3 always keeps the halves.
  const float width = tableWidth - 20;
  const Font semiBold = FontsAndColors::font(theme_.semiBoldFontName(), metrics_.nameSize);
  const float phoneColumn = std::ceil(TextMeasurer::size(kPhoneColumnSample, semiBold, 0).width);
  const bool narrow = width < 350 || singleLine_;
  float left = width / 2;
  float right = width - left - 5;
  if (sortOrder_ == 0 || sortOrder_ == 1 || sortOrder_ == 4) {
    if (narrow) {
      right = phoneColumn;
      // On a 320-wide phone table, width is 300 and narrow; if the sample measures 110, the left
      // column is 185 and the right 110, starting at x 200.
      left = width - 5 - phoneColumn;
    }
  } else if (sortOrder_ == 2) {
    if (narrow) {
      left = phoneColumn + 5;
      right = width - 5 - left;
    } else {
      right = width / 2;
      left = width - right - 5;
    }
  }
  const float h1 = metrics_.firstLineHeight;
  const float h2 = metrics_.secondLineHeight;
  // The right column starts 15 past the left width, 5 past the left column's end at 10 + left; the
  // second line starts 1.5 below the first.
  const float rightX = std::ceil(left + 15);
  return {Rect(10, 1, std::ceil(left), std::ceil(h1)), Rect(rightX, 1, std::ceil(right), std::ceil(h1)),
          Rect(10, h1 + 1.5f, std::ceil(left), std::ceil(h2)), Rect(rightX, h1 + 1.5f, std::ceil(right), std::ceil(h2))};
}

Font ListingRowFormat::newLabelFont(int label) const {
  return FontsAndColors::font(theme_.fontName(), label <= 2 ? metrics_.nameSize : metrics_.smallSize);
}

ListingRowFormat::Names ListingRowFormat::names(const RecordClass& listing) const {
  const int32_t nameType = sortOrder_ == 1 ? RecordClass::kSpouseAndPerson : RecordClass::kPersonAndSpouse;
  const auto part = [&](int32_t namePart) {
    return listing.getListingDisplayName(nameType, RecordClass::kListedTitles, false, true, namePart);
  };
  Names n{part(RecordClass::kWholeName), part(RecordClass::kLastNamePart), part(RecordClass::kGivenNamePart)};
  // A company is joined by a dash to the whole and last names: before them in sort order 4, after
  // them otherwise; the given name is unchanged.
  if (!listing.companyName().empty()) {
    const std::string company =
        listing.getListingDisplayName(RecordClass::kCompany, RecordClass::kListedTitles, false, true, 0);
    if (sortOrder_ == 4) {
      n.whole = RecordClass::joinedWithDash(company, n.whole);
      n.last = RecordClass::joinedWithDash(company, n.last);
    } else {
      n.whole = RecordClass::joinedWithDash(n.whole, company);
      n.last = RecordClass::joinedWithDash(n.last, company);
    }
  }
  return n;
}

std::string ListingRowFormat::categoryNames(const ListingDB& db, const RecordClass& listing) const {
  // Only yellow pages listings have category names. Indices are read until the first 0, with empty
  // names skipped and the rest joined by ", "; when there is no reader or it yields nothing, the
  // listing's own descriptions are joined instead.
  if (listing.category() != kYellowPagesListing) return {};
  std::string text;
  const auto add = [&](const std::string& name) {
    if (name.empty()) return;
    text += text.empty() ? name : ", " + name;
  };
  if (const auto* reader = db.getYellowPagesCategoryReader()) {
    for (const int32_t index : listing.yellowPagesCategories()) {
      if (index == 0) break;
      add(reader->getCategoryNameFromIndex(index, YellowPagesCategoryReader::kBothNames));
    }
  }
  if (text.empty()) {
    for (const auto& description : listing.yellowPageCategoryDescs()) add(description);
  }
  return text;
}

std::string ListingRowFormat::phoneText(const ListingDB& db, const RecordClass& listing) const {
  // A hidden unregistered number shows kLogInToView only when the user is logged out and logging
  // in would make it visible; otherwise the phone text is empty.
  if (listing.category() == kUnregisteredListing && !db.getUnregisteredNumberVisible(loggedIn_)) {
    return !loggedIn_ && db.getUnregisteredNumberVisible(true) ? kLogInToView : "";
  }
  return listing.getFormattedPhoneString(0, false).value_or("");
}

void ListingRowFormat::placeTexts(Content& content, const Names& n, const std::string& phone,
                                  const std::string& address, const std::string& categories) const {
  // Categories appear only in two-line rows; they take the given name's slot, the whole name
  // replaces the last name, and their label is recorded: 3 in name orders, 4 in phone and address
  // orders.
  const bool withCategories = !singleLine_ && !categories.empty();
  auto& t = content.texts;
  switch (sortOrder_) {
    case 0:
    case 1:
    case 4:
      if (singleLine_) t = {n.whole, phone, "", address};
      else if (withCategories) t = {n.whole, phone, categories, address};
      else t = {n.last, phone, n.given, address};
      content.categoryLabel = withCategories ? 3 : 0;
      break;
    case 2:
      if (singleLine_) t = {phone, n.whole, "", ""};
      else if (withCategories) t = {phone, n.whole, address, categories};
      else t = {phone, n.last, address, n.given};
      content.categoryLabel = withCategories ? 4 : 0;
      break;
    case 3:
      if (singleLine_) t = {address, n.whole, "", ""};
      else if (withCategories) t = {address, n.whole, phone, categories};
      else t = {address, n.last, phone, n.given};
      content.categoryLabel = withCategories ? 4 : 0;
      break;
    default:
      t = {"", "", "", ""};
      content.categoryLabel = 0;
      break;
  }
}

void ListingRowFormat::setFonts(Content& content, int32_t displayStyle) const {
  // Bit 0 of the display style means bold and bit 1 italic; with both set, every label takes the
  // semibold italic face.
  const bool bold = (displayStyle & 1) != 0;
  const bool italic = (displayStyle & 2) != 0;
  const float n = metrics_.nameSize;
  const float s = metrics_.smallSize;
  const FontsAndColors& t = theme_;
  std::array<std::pair<std::string, float>, 4> faces;
  std::pair<std::string, float> categoryFace;
  if (bold && italic) {
    faces = {{{t.semiBoldItalicFontName(), n}, {t.semiBoldItalicFontName(), n}, {t.semiBoldItalicFontName(), s},
              {t.semiBoldItalicFontName(), s}}};
    categoryFace = {t.boldItalicFontName(), n};
  } else if (bold) {
    faces = {{{t.semiBoldFontName(), n}, {t.semiBoldFontName(), n}, {t.semiBoldFontName(), s},
              {t.semiBoldFontName(), s}}};
    categoryFace = {t.boldFontName(), s};
  } else if (italic) {
    // With plain or italic styles, single-line rows put the lighter face on the right column, and
    // two-line rows put it on the second line.
    faces = singleLine_ ? decltype(faces){{{t.italicFontName(), n}, {t.lightItalicFontName(), n},
                                           {t.italicFontName(), s}, {t.lightItalicFontName(), s}}}
                        : decltype(faces){{{t.italicFontName(), n}, {t.italicFontName(), n},
                                           {t.lightItalicFontName(), s}, {t.lightItalicFontName(), s}}};
    categoryFace = {t.italicFontName(), s};
  } else {
    faces = singleLine_ ? decltype(faces){{{t.fontName(), n}, {t.lightFontName(), n}, {t.fontName(), s},
                                           {t.lightFontName(), s}}}
                        : decltype(faces){{{t.fontName(), n}, {t.fontName(), n}, {t.lightFontName(), s},
                                           {t.lightFontName(), s}}};
    categoryFace = {t.fontName(), s};
  }
  for (size_t i = 0; i < 4; ++i) content.fonts[i] = FontsAndColors::font(faces[i].first, faces[i].second);
  // The category label's font then replaces its own; with bold and italic it keeps the name size,
  // in the other styles the small size.
  if (content.categoryLabel > 0) {
    content.fonts[static_cast<size_t>(content.categoryLabel - 1)] =
        FontsAndColors::font(categoryFace.first, categoryFace.second);
  }
}

Color ListingRowFormat::backgroundFor(int64_t row) const {
  return row % 2 == 0 ? theme_.lightBlueColor() : Color::white();
}

ListingRowFormat::Content ListingRowFormat::content(const ListingDB* db, const RecordClass* listing,
                                                    int64_t row) const {
  Content content;
  content.background = backgroundFor(row);
  content.colors.fill(theme_.grayTextColor(false));
  // With no database or listing the row is blank, gray, not selectable and in the plain fonts.
  if (!db || !listing) {
    setFonts(content, 0);
    return content;
  }
  content.selectable = true;
  placeTexts(content, names(*listing), phoneText(*db, *listing), listing->getAddressStreetLine(true),
             categoryNames(*db, *listing));
  if (listing->category() == kUnregisteredListing) {
    content.colors.fill(SystemColors::gray2());  // the light gray of secondary text
  } else if (content.categoryLabel > 0) {
    content.colors[static_cast<size_t>(content.categoryLabel - 1)] = theme_.yellowOrangeColor();
  }
  setFonts(content, listing->displayStyle());
  return content;
}

}  // namespace kestrova
