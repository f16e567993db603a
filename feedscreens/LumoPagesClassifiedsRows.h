#pragma once

#include "feed/LumoPagesInfo.h"
#include "platform/ui/Font.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrova {

class LumoPagesController;

// The rows of the classifieds list, built from the controller's current
// items: per item a title row, one row per tagged parent filter and an info
// row (when the item has text or pictures); a premium item (premium level 2
// or more) sits between a top and a bottom border row, and a thin separator
// row stands between two ordinary items.
//
// Heights are in whole points for a table of a given width. A row is
// measured when its height is first asked for after a build (or at a new
// width), and later asks read what was measured: a table that asks only for
// the rows it shows measures only those.
class LumoPagesClassifiedsRows {
 public:
  static constexpr char kSeparator = 's';
  static constexpr char kPremiumTop = 'p';
  static constexpr char kTitle = 't';
  static constexpr char kFilter = 'f';
  static constexpr char kInfo = 'd';
  static constexpr char kPremiumBottom = 'b';
  // Measured texts stop at this height.
  static constexpr float kMaxTextHeight = 20000;

  // What the heights are measured with: the three fonts of the premium cells,
  // the height of their picture (points) and the device.
  struct Metrics {
    Font titleFont;
    Font tagFont;
    Font infoFont;
    int32_t imageHeight = 0;
    bool pad = false;
  };

  static bool isPremium(const LumoPagesInfo& info) { return info.premiumLevel >= 2; }
  // The width at which the title of an item is measured and shown in a
  // table `tableWidth` wide: the title label's own width.
  static float titleWidth(float tableWidth, bool premium, bool pad);
  // The width of the info and filter rows' texts.
  static float textWidth(float tableWidth, bool premium, bool pad);
  // Whether the item shows a picture in its info row.
  static bool hasPicture(const LumoPagesInfo& info) { return !info.imageNames.empty() && !info.imageNames.front().empty(); }

  void build(const LumoPagesController& controller);
  size_t size() const { return kinds_.size(); }
  char kind(size_t row) const { return row < kinds_.size() ? kinds_[row] : '\0'; }
  // The row's item; none for a separator row or a row past the end.
  LumoPagesInfoPtr item(size_t row) const {
    return row < rowItems_.size() && rowItems_[row] != kNoItem ? items_[rowItems_[row]] : nullptr;
  }
  // The tagged parent filter a filter row shows; -1 for every other row.
  int32_t filterNumber(size_t row) const { return row < filterNumbers_.size() ? filterNumbers_[row] : -1; }
  // Title, filter and info rows belong to their item.
  bool isItemRow(size_t row) const;

  float height(size_t row, float tableWidth, const Metrics& metrics);
  // How many rows were measured since the list was made (for the figures).
  size_t measuredRowCount() const { return measuredRows_; }

  // The other rows of the item `row` belongs to, for highlighting them with
  // it: the rows after and before it up to a separator or border row; none
  // when the row is a separator or border row.
  std::vector<size_t> sameItemRows(size_t row) const;

 private:
  static constexpr uint32_t kNoItem = UINT32_MAX;

  void append(char kind, uint32_t item, int32_t filterNumber);
  float measuredHeight(size_t row, float tableWidth, const Metrics& metrics) const;

  // The items in the list's order, and per row the index of its item there:
  // a list of many items takes one reference to each, not one per row.
  std::vector<LumoPagesInfoPtr> items_;
  std::vector<uint32_t> rowItems_;
  std::vector<char> kinds_;
  std::vector<int32_t> filterNumbers_;
  // Per row: its height, or -1 until measured.
  std::vector<float> heights_;
  float measuredWidth_ = -1;
  size_t measuredRows_ = 0;
};

}  // namespace kestrova
