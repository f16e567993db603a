#pragma once

#include "platform/ui/Image.h"

#include <map>
#include <optional>
#include <string>

namespace kestrova {

class TableViewCell;

// The pictures that a list's rows in sight were handed, by address, so that
// drawing the rows again (each keystroke of a search redraws the list) shows
// the same pictures without going back to the image cache, whose memory may
// have let them go for a neighbour's and would read them from disk again.
//
// A picture stays while a cell in sight shows it. A reload of the whole
// table takes every cell out of sight before the new pass draws: the
// pictures shown until then stay for that pass, and those it does not show
// again go at the next reload. So at most two screens' worth are kept.
//
// Main thread only.
class RowPictures {
 public:
  std::optional<Image> find(const std::string& url) const;
  // The cell now shows the picture of `url` (and no other).
  void hand(const TableViewCell& cell, const std::string& url, const Image& image);
  // The cell shows no picture any more: reused for a row without one, or out of sight.
  void release(const TableViewCell& cell);
  // Keeps a picture that arrived for a row about to be drawn again.
  void keep(const std::string& url, const Image& image);
  // The whole table is about to be reloaded.
  void reloading();
  size_t size() const { return pictures_.size(); }

 private:
  struct Kept {
    Image image;
    int cells = 0;  // cells in sight showing it
  };
  std::map<std::string, Kept> pictures_;
  std::map<const TableViewCell*, std::string> shownBy_;
};

}  // namespace kestrova
