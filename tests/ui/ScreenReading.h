#pragma once

// Reads the frames a terminal draws of a generated screen (GeneratedScreens.h)
// back to places in the screen's reading order: every token shown is a
// place, so a frame's rows map to places however the window wraps them.

#include "tests/ui/GeneratedScreens.h"
#include "testkit/TerminalFrame.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

inline bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The token that starts at `at` in `text` (a word of a letter and digits),
// and where it ends.
inline std::string wordAt(const std::string& text, size_t at, size_t* end) {
  *end = at;
  while (*end < text.size() && isWordChar(text[*end])) ++*end;
  return text.substr(at, *end - at);
}

// The place a word names: "t0042" is 42; -1 for words of the title bar and others.
inline int placeOf(const std::string& word) {
  if (word.size() < 5 || word[0] != 't') return -1;
  int place = 0;
  for (size_t i = 1; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return -1;
    place = place * 10 + (word[i] - '0');
  }
  return place;
}

// The places of the screen's tokens a text shows ("t0042" is place 42); the
// title bar's ("b0") are none of them.
inline void addPlaces(const std::string& text, std::vector<int>& places) {
  for (size_t i = 0; i < text.size();) {
    if (!isWordChar(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    const int place = placeOf(wordAt(text, i, &end));
    if (place >= 0) places.push_back(place);
    i = end;
  }
}

// The words of a frame's rows above the keys from the cursor's mark on ("<"
// for the back button); none where no mark is.
inline std::vector<std::string> wordsFromMark(const std::vector<std::string>& rows, size_t bodyEnd) {
  std::vector<std::string> words;
  bool marked = false;
  for (size_t row = 0; row < bodyEnd; ++row) {
    const std::string& text = rows[row];
    size_t i = marked ? 0 : text.find('>');
    if (i == std::string::npos) continue;
    marked = true;
    while (i < text.size()) {
      if (text[i] == '<') words.push_back("<");
      if (!isWordChar(text[i])) {
        ++i;
        continue;
      }
      size_t end = i;
      words.push_back(wordAt(text, i, &end));
      i = end;
    }
  }
  return words;
}

// Where a place of the screen lies from a window: shown, or above or below
// what the window shows of the innermost view holding it (a list, page or
// form, else the screen) of which it shows anything, or between two places
// of that view it shows.
enum class Side { Shown, Above, Below, Between };

// What a frame shows of the screen.
struct Reading {
  std::vector<int> places;  // ascending
  std::map<int, int> rowOf;  // the frame's row each place is first read on
  // What it shows of each view of content (GeneratedScreenPlan::parentOf):
  // its first and last place, -1 where none.
  std::vector<std::pair<int, int>> spans;
  bool blankFoot = false;  // the row over the keys is blank
  bool moreBelow = false;  // a mark says more comes below
  std::string marked;      // the control the cursor's mark is on; "" where none is marked
  int marks = 0;           // how many cursor's marks the window shows
  bool moreAbove = false;  // a mark says more comes above
  bool empty() const { return places.empty(); }
  bool shows(int place) const { return std::binary_search(places.begin(), places.end(), place); }
};

// Reads frames of a generated screen back to places in its reading order.
class ScreenReader {
 public:
  explicit ScreenReader(const GeneratedScreenPlan& plan) : plan_(plan) {
    for (size_t i = 0; i < plan.controls.size(); ++i) order_[plan.controls[i]] = static_cast<int>(i);
    titleControls_ = (plan.pushed ? 1 : 0) + (plan.barButton ? 1 : 0);
  }

  Reading read(const std::string& frame) const {
    Reading reading;
    const TerminalFrame shown(frame);
    const auto& rows = shown.rows();
    const size_t end = bodyEnd(rows);
    for (size_t i = 0; i < end; ++i) {
      const size_t before = reading.places.size();
      addPlaces(rows[i], reading.places);
      for (size_t k = before; k < reading.places.size(); ++k) reading.rowOf.emplace(reading.places[k], static_cast<int>(i));
      reading.marks += static_cast<int>(std::count(rows[i].begin(), rows[i].end(), '>'));
      const std::string row = plainRow(rows[i]);
      reading.moreBelow = reading.moreBelow || row == "v more below" || row == "... more below";
      reading.moreAbove = reading.moreAbove || row == "^ more above" || row == "... more above";
    }
    reading.blankFoot = end > 1 && plainRow(rows[end - 1]).empty();
    reading.marked = markedControl(rows, end);
    std::sort(reading.places.begin(), reading.places.end());
    reading.places.erase(std::unique(reading.places.begin(), reading.places.end()), reading.places.end());
    std::erase_if(reading.places, [this](int place) { return place >= plan_.tokenCount; });
    reading.spans.assign(plan_.parentOf.size(), {-1, -1});
    for (const int place : reading.places) {
      for (int view = viewOf(place); view >= 0; view = parentOf(view)) {
        auto& span = reading.spans[static_cast<size_t>(view)];
        span.first = span.first < 0 ? place : std::min(span.first, place);
        span.second = std::max(span.second, place);
      }
    }
    return reading;
  }

  // The control the cursor's mark stands on: the first after it (a line's
  // first control is marked at the line's start, a later one just before
  // it); of a line whose first control lies past the window, the first
  // control from the line's first place shown on.
  std::string markedControl(const std::vector<std::string>& rows, size_t bodyEnd) const {
    int firstPlace = -1;
    for (const auto& word : wordsFromMark(rows, bodyEnd)) {
      if (word == "<") return "Back";
      if (order_.count(word) > 0) return word;
      if (firstPlace < 0) firstPlace = placeOf(word);
    }
    if (firstPlace < 0) return "";
    for (const auto& control : plan_.controls) {
      if (placeOf(control) >= firstPlace) return control;
    }
    return "";
  }

  Side sideOf(int place, const Reading& window) const {
    if (window.shows(place)) return Side::Shown;
    for (int view = viewOf(place); view >= 0; view = parentOf(view)) {
      const auto& span = window.spans[static_cast<size_t>(view)];
      if (span.first < 0) continue;
      return place < span.first ? Side::Above : place > span.second ? Side::Below : Side::Between;
    }
    return Side::Between;
  }
  // The places a walk that way from the window must show: those past it
  // that way, and those it passes over.
  std::vector<int> owedFrom(const Reading& window, int direction) const {
    std::vector<int> owed;
    for (int place = 0; place < plan_.tokenCount; ++place) {
      const Side side = sideOf(place, window);
      if (side == Side::Between || side == (direction > 0 ? Side::Below : Side::Above)) owed.push_back(place);
    }
    return owed;
  }

  static constexpr int kNoControl = -1;
  static constexpr int kUnknownControl = -2;
  // The control of that name ("Back", "b1", its first token), by its place
  // in the order Down takes.
  int controlOf(const std::string& name) const {
    if (name.empty()) return kNoControl;
    const auto it = order_.find(name);
    return it == order_.end() ? kUnknownControl : it->second;
  }
  bool inTitleBar(int control) const { return control >= 0 && control < titleControls_; }
  bool startsLine(int control) const { return plan_.startsLine[static_cast<size_t>(control)]; }
  int controlCount() const { return static_cast<int>(plan_.controls.size()); }
  const std::string& controlName(int control) const { return plan_.controls[static_cast<size_t>(control)]; }
  int tokenCount() const { return plan_.tokenCount; }
  int viewCount() const { return static_cast<int>(plan_.parentOf.size()); }

 private:
  // The innermost list, page or form that holds a place, and the one that holds a view.
  int viewOf(int place) const { return plan_.containerOf[static_cast<size_t>(place)]; }
  int parentOf(int view) const { return plan_.parentOf[static_cast<size_t>(view)]; }

  const GeneratedScreenPlan& plan_;
  std::map<std::string, int> order_;
  int titleControls_ = 0;
};

}  // namespace kestrova::test
