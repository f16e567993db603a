#include "platform/ui/CursorPlaces.h"

#include "platform/foundation/AsciiText.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace kestrova {
namespace {

// The first part of a list row's line ("  #3 Alpha Springs | [Options]"
// gives "Alpha Springs"): what the row shows, whichever cell shows it. ""
// for a line that is not a row.
std::string rowOf(std::string_view line) {
  line.remove_prefix(std::min<size_t>(2, line.size()));  // the cursor's columns
  if (line.empty() || line.front() != '#') return {};
  size_t at = 1;
  while (at < line.size() && isAsciiDigit(line[at])) ++at;
  if (at == 1) return {};
  if (at < line.size() && line[at] == '*') ++at;
  if (at >= line.size() || line[at] != ' ') return {};
  line.remove_prefix(at + 1);
  return std::string(line.substr(0, line.find(" | ")));
}

// Whether the target is an item of the list it is drawn in rather than a
// control in one of its cells.
bool isListItem(const TextScreen::Target& target) {
  const auto scroller = target.scroller.lock();
  const bool list = std::dynamic_pointer_cast<TableView>(scroller) || std::dynamic_pointer_cast<CollectionView>(scroller);
  return list && target.identity.object == scroller->serial();
}

// The key a row's item or control is found by: a row by its item, a control by its label too.
std::tuple<std::string, bool, std::string> itemKey(const CursorPlaces::Place& place) {
  return {place.row, place.listItem, place.listItem ? std::string() : place.label};
}

}  // namespace

CursorPlaces::Placing CursorPlaces::Placing::near(size_t count) const {
  if (at < 0) return {};
  const size_t cursor = static_cast<size_t>(at);
  const size_t first = cursor > count ? cursor - count : 0;
  const size_t end = std::min(places.size(), cursor + count + 1);
  Placing kept;
  kept.places.assign(places.begin() + static_cast<std::ptrdiff_t>(first),
                     places.begin() + static_cast<std::ptrdiff_t>(end));
  kept.at = static_cast<int>(cursor - first);
  return kept;
}

CursorPlaces::CursorPlaces(const std::vector<TextScreen::Target>& targets, const std::vector<std::string>& lines) {
  places_.reserve(targets.size());
  for (const auto& target : targets) {
    Place place{target.identity, target.label, target.row, target.line, isListItem(target)};
    // A list's row and a grid's item say what item they show, numbered or
    // not (a row that does nothing when pressed has no number); else the
    // item is read off the line.
    if (place.row.empty() && target.line >= 0 && static_cast<size_t>(target.line) < lines.size()) {
      place.row = rowOf(lines[static_cast<size_t>(target.line)]);
    }
    const int index = static_cast<int>(places_.size());
    byIdentity_[{place.identity.object, place.identity.item}].push_back(index);
    if (!place.row.empty()) byItem_.emplace(itemKey(place), index);
    places_.push_back(std::move(place));
  }
}

int CursorPlaces::find(const Place& place) const {
  const auto same = byIdentity_.find({place.identity.object, place.identity.item});
  if (same != byIdentity_.end()) {
    for (const int index : same->second) {
      if (places_[static_cast<size_t>(index)].row == place.row) return index;
    }
  }
  if (!place.row.empty()) {
    if (const auto item = byItem_.find(itemKey(place)); item != byItem_.end()) return item->second;
  }
  return same != byIdentity_.end() && place.listItem ? same->second.front() : -1;
}

bool CursorPlaces::showsOwnRow(const Place& place) const {
  return place.row.empty() ? find(place) >= 0 : byItem_.count(itemKey(place)) > 0;
}

int CursorPlaces::landing(const Placing& placing) const {
  if (placing.at < 0 || static_cast<size_t>(placing.at) >= placing.places.size()) return -1;
  if (const int at = find(placing.places[static_cast<size_t>(placing.at)]); at >= 0) return at;
  return nearestRemaining(placing);
}

int CursorPlaces::nearestRemaining(const Placing& placing) const {
  const auto& places = placing.places;
  const int count = static_cast<int>(places.size());
  const int line = places[static_cast<size_t>(placing.at)].line;
  // On the same line (whose places follow one another), the nearest; the
  // later one of two as near.
  for (int distance = 1;; ++distance) {
    bool onLine = false;
    for (const int i : {placing.at + distance, placing.at - distance}) {
      if (i < 0 || i >= count || places[static_cast<size_t>(i)].line != line) continue;
      onLine = true;
      if (const int at = find(places[static_cast<size_t>(i)]); at >= 0) return at;
    }
    if (!onLine) break;
  }
  // Else what its row shows now, wherever the row went (a [Download] turned
  // into its progress, a progress into [Downloaded]).
  if (const std::string& row = places[static_cast<size_t>(placing.at)].row; !row.empty()) {
    for (size_t i = 0; i < places_.size(); ++i) {
      if (places_[i].row == row && !places_[i].listItem) return static_cast<int>(i);
    }
  }
  for (int i = placing.at + 1; i < count; ++i) {
    if (const int at = find(places[static_cast<size_t>(i)]); at >= 0) return at;
  }
  for (int i = placing.at - 1; i >= 0; --i) {
    if (const int at = find(places[static_cast<size_t>(i)]); at >= 0) return at;
  }
  return -1;
}

}  // namespace kestrova
