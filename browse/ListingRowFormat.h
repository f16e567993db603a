#pragma once

#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "shell/FontsAndColors.h"

#include <array>
#include <cstdint>
#include <string>

namespace kestrova {

// How a White Pages row shows one listing: four short texts in two lines and
// two columns whose places follow the sort order (name first, phone first or
// address first), fonts from the listing's display style, gray text with the
// category names in orange, light gray for unregistered listings, and rows
// alternating light blue and white. Labels are numbered 1 to 4: first line
// left and right, second line left and right.
class ListingRowFormat {
 public:
  static constexpr int32_t kYellowPagesListing = 1;
  static constexpr int32_t kUnregisteredListing = 14;
  static constexpr const char* kLogInToView = "Log in to view";

  // What one row shows; index i is label i + 1.
  struct Content {
    std::array<std::string, 4> texts;
    std::array<Font, 4> fonts;
    std::array<Color, 4> colors;
    int categoryLabel = 0;  // the label (3 or 4) showing the category names; 0 none
    bool selectable = false;
    Color background;
  };

  // The sizes of a row.
  struct Metrics {
    float rowHeight = 0;
    float smallSize = 0;
    float nameSize = 0;
    float firstLineHeight = 0;
    float secondLineHeight = 0;
  };

  ListingRowFormat(const FontsAndColors& theme, bool pad, bool singleLine, int32_t sortOrder, bool loggedIn);
  // Whether this format is the one these would make (a screen keeps one for all its rows).
  bool isFor(bool pad, bool singleLine, int32_t sortOrder, bool loggedIn) const {
    return pad == pad_ && singleLine == singleLine_ && sortOrder == sortOrder_ && loggedIn == loggedIn_;
  }

  static Metrics metrics(bool pad, bool singleLine);
  // "phone" for the phone order, "address" for the street order, else "name".
  static std::string reuseIdentifier(int32_t sortOrder);
  // The label frames of a new cell of a table `tableWidth` wide.
  std::array<Rect, 4> labelFrames(float tableWidth) const;
  // The fonts and colour of a new cell's labels.
  Font newLabelFont(int label) const;

  // The row showing `listing` of `db`; a row without a listing when either is none.
  Content content(const ListingDB* db, const RecordClass* listing, int64_t row) const;
  const Metrics& rowMetrics() const { return metrics_; }

 private:
  struct Names {
    std::string whole;   // N0
    std::string last;    // N1
    std::string given;   // N2
  };
  Names names(const RecordClass& listing) const;
  std::string categoryNames(const ListingDB& db, const RecordClass& listing) const;
  std::string phoneText(const ListingDB& db, const RecordClass& listing) const;
  void placeTexts(Content& content, const Names& names, const std::string& phone, const std::string& address,
                  const std::string& categories) const;
  void setFonts(Content& content, int32_t displayStyle) const;
  Color backgroundFor(int64_t row) const;

  const FontsAndColors& theme_;
  bool pad_;
  bool singleLine_;
  int32_t sortOrder_;
  bool loggedIn_;
  Metrics metrics_;
};

}  // namespace kestrova
