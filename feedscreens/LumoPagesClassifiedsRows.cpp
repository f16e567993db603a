/*
 * Turns the controller's items into the classifieds list's flat rows and measures row heights on
 * demand. build() fills parallel per-row vectors with the row kind, the item index and the filter
 * number, and keeps one reference per item. height() caches what measuredHeight() returns, for one
 * table width at a time. measuredHeight() sizes texts with titleWidth() and textWidth(), the
 * widths the title and filter cells lay their labels out at. sameItemRows() walks outward from a
 * row across neighbouring title, filter and info rows.
 */
#include "feedscreens/LumoPagesClassifiedsRows.h"

#include "feed/LumoPagesController.h"
#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

// The text's height at `width`, up to the limit, taken up to a whole point.
// The lines past the limit are not measured: a long text costs what the limit's lines do.
float textHeight(const std::string& text, const Font& font, float width) {
  const float lineHeight = TextMeasurer::lineHeight(font);
  // Enough lines to pass the height cap. With a 16-point line height this is ceil(20000 / 16) + 1
  // = 1251 lines. A font with a zero line height asks for 0 lines.
  const int lines = lineHeight > 0 ? static_cast<int>(std::ceil(LumoPagesClassifiedsRows::kMaxTextHeight / lineHeight)) + 1 : 0;
  const float height = TextMeasurer::size(text, font, std::max(width, 1.0f), lines).height;
  return std::ceil(std::min(height, LumoPagesClassifiedsRows::kMaxTextHeight));
}

}  // namespace

float LumoPagesClassifiedsRows::titleWidth(float tableWidth, bool premium, bool pad) {
  const float unit = pad ? 2 : 1;
  // For a phone premium row in a 375-wide table this is 375 - 50 - 24 = 301. For an ordinary row
  // it is 325. On a pad every term doubles.
  return tableWidth - (28 + 22) * unit - (premium ? 24 * unit : 0);
}

float LumoPagesClassifiedsRows::textWidth(float tableWidth, bool premium, bool pad) {
  // Premium rows lose 24 points on a phone and 48 on a pad; ordinary rows use the full table
  // width.
  return tableWidth - (premium ? (pad ? 48 : 24) : 0);
}

void LumoPagesClassifiedsRows::append(char kind, uint32_t item, int32_t filterNumber) {
  kinds_.push_back(kind);
  rowItems_.push_back(item);
  filterNumbers_.push_back(filterNumber);
}

void LumoPagesClassifiedsRows::build(const LumoPagesController& controller) {
  items_.clear();
  rowItems_.clear();
  kinds_.clear();
  filterNumbers_.clear();
  heights_.clear();
  measuredWidth_ = -1;
  // The count is capped at kNoItem so every stored item index stays below kNoItem, which item()
  // reserves to mean "no item".
  const int64_t count = std::min<int64_t>(controller.getLumoPagesCount(), kNoItem);
  items_.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
  bool previousOrdinary = false;
  for (int64_t j = 0; j < count; ++j) {
    auto info = controller.getLumoPagesInfoAtIndex(j);
    // A missing info adds no rows and leaves previousOrdinary as the last real item set it.
    if (!info) continue;
    const bool premium = isPremium(*info);
    const auto item = static_cast<uint32_t>(items_.size());
    // A separator is added only between two ordinary items. A premium item on either side brings
    // its own border rows instead.
    if (j > 0 && previousOrdinary && !premium) append(kSeparator, kNoItem, -1);
    if (premium) append(kPremiumTop, item, -1);
    append(kTitle, item, -1);
    for (size_t k = 0; k < info->taggedParentLumoPagesFilters.size(); ++k) append(kFilter, item, static_cast<int32_t>(k));
    if (!info->info.empty() || !info->imageNames.empty()) append(kInfo, item, -1);
    if (premium) append(kPremiumBottom, item, -1);
    previousOrdinary = !premium;
    items_.push_back(std::move(info));
  }
}

bool LumoPagesClassifiedsRows::isItemRow(size_t row) const {
  const char k = kind(row);
  return k == kTitle || k == kFilter || k == kInfo;
}

float LumoPagesClassifiedsRows::height(size_t row, float tableWidth, const Metrics& metrics) {
  if (row >= kinds_.size()) return 0;
  // build() empties heights_, so the size check clears the cache after a rebuild, and a new width
  // clears it as well. measuredRows_ is not reset here or in build().
  if (tableWidth != measuredWidth_ || heights_.size() != kinds_.size()) {
    heights_.assign(kinds_.size(), -1.0f);
    measuredWidth_ = tableWidth;
  }
  if (heights_[row] < 0) {
    heights_[row] = measuredHeight(row, tableWidth, metrics);
    ++measuredRows_;
  }
  return heights_[row];
}

float LumoPagesClassifiedsRows::measuredHeight(size_t row, float tableWidth, const Metrics& metrics) const {
  const char k = kinds_[row];
  if (k == kPremiumTop || k == kPremiumBottom) return 12;
  if (k == kSeparator) return metrics.pad ? 2 : 1;
  const auto info = item(row);
  if (!info) return 0;
  const bool premium = isPremium(*info);
  if (k == kTitle) return textHeight(info->title, metrics.titleFont, titleWidth(tableWidth, premium, metrics.pad)) + 25;
  const float width = textWidth(tableWidth, premium, metrics.pad);
  if (k == kInfo) {
    const float height = textHeight(info->info, metrics.infoFont, width) + 25;
    const float withPicture = static_cast<float>(metrics.imageHeight) + 4;
    // A text shorter than the picture is lifted to the picture's height plus 4. With imageHeight
    // 75 and a text height of 30, the row gets 79 instead of 55.
    return hasPicture(*info) && height < withPicture ? withPicture : height;
  }
  if (filterNumbers_[row] < 0) return 0;
  const auto texts = LumoPagesController::getParentAndChildrenDescForTaggedFilters(*info, filterNumbers_[row]);
  // The same thirds the filter cell gives its labels. At width 351 the parent text is measured at
  // 117 and the children at 234, and the taller of the two decides.
  const float taller = std::max(textHeight(texts[0], metrics.tagFont, width / 3),
                                textHeight(texts[1], metrics.tagFont, 2 * width / 3));
  return taller + (metrics.pad ? 30 : 15);
}

std::vector<size_t> LumoPagesClassifiedsRows::sameItemRows(size_t row) const {
  std::vector<size_t> rows;
  if (!isItemRow(row)) return rows;
  const auto ends = [this](size_t r) { return !isItemRow(r); };
  // The result lists the following rows in ascending order, then the preceding rows nearest first.
  // The row itself is left out.
  for (size_t next = row + 1; next < kinds_.size() && !ends(next); ++next) rows.push_back(next);
  for (size_t previous = row; previous > 0 && !ends(previous - 1); --previous) rows.push_back(previous - 1);
  return rows;
}

}  // namespace kestrova
