/*
 * Counts, for each picture URL, the cells showing it, and maps each cell's address to its URL, so
 * a cell's previous picture is released before a new one is handed.
 */
#include "feedscreens/RowPictures.h"

namespace kestrova {

std::optional<Image> RowPictures::find(const std::string& url) const {
  const auto found = pictures_.find(url);
  if (found == pictures_.end()) return std::nullopt;
  return found->second.image;
}

void RowPictures::hand(const TableViewCell& cell, const std::string& url, const Image& image) {
  // Releasing first keeps the count right when a cell is handed the same URL again.
  release(cell);
  Kept& kept = pictures_[url];
  kept.image = image;
  ++kept.cells;
  shownBy_[&cell] = url;
}

void RowPictures::release(const TableViewCell& cell) {
  const auto shown = shownBy_.find(&cell);
  if (shown == shownBy_.end()) return;
  const auto kept = pictures_.find(shown->second);
  shownBy_.erase(shown);
  if (kept != pictures_.end() && --kept->second.cells <= 0) pictures_.erase(kept);
}

// A picture kept here has no cell counted, so it goes at the next reload unless a row is handed it
// first.
void RowPictures::keep(const std::string& url, const Image& image) { pictures_[url].image = image; }

void RowPictures::reloading() {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (it->second.cells == 0) {
      it = pictures_.erase(it);
    } else {
      // Zeroed rather than erased: the next pass's hand raises the count again, and those left at
      // zero go at the following reload.
      it->second.cells = 0;
      ++it;
    }
  }
  shownBy_.clear();
}

}  // namespace kestrova
