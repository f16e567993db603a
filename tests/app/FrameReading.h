#pragma once

// Reading the terminal's frames of the application's own screens as a
// person reads them, for the tests that walk those screens by key; and the
// demo feed's first notice made long, for a page taller than any window.

#include "platform/foundation/FileLocations.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextScreen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova::test {

// "80x24".
inline std::string sizeName(TerminalSize::Size size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// A frame set off from the text around it in a failure's message.
inline std::string framed(const std::string& frame) { return "+----\n" + frame + "\n+----\n"; }

inline std::vector<std::string> frameLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The controls of a drawing as a person tells them apart: by what the list
// row they are in shows and their names (a row's cell may show another
// item after a scroll, a screen may make its bar's buttons anew), the
// second of a name in the same row counted.
inline std::vector<std::string> controlKeys(const std::vector<TextScreen::Target>& targets) {
  std::vector<std::string> keys;
  for (const auto& target : targets) {
    const std::string key = target.row + ": " + target.label;
    const auto same =
        std::count_if(keys.begin(), keys.end(), [&key](const std::string& k) { return k.rfind(key + " #", 0) == 0; });
    keys.push_back(key + " #" + std::to_string(same));
  }
  return keys;
}

// The words of a text, the cursor's marks left out.
inline std::vector<std::string> wordsOf(std::string text) {
  std::replace(text.begin(), text.end(), '>', ' ');
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Whether the row is one of the marks of what goes on past the window or a
// list ("^ more above", "... more below"), the blanks about it left out.
inline bool isMoreMark(const std::string& row) {
  return row == "^ more above" || row == "v more below" || row == "... more above" || row == "... more below";
}

// The rows of a frame's screen as a person reads them, top to bottom: the
// cursor's marks, the marks of what goes on, the blank rows and the keys
// (or a message) at the foot left out.
inline std::vector<std::string> readRows(const std::string& frame) {
  std::vector<std::string> read;
  for (std::string row : frameLines(frame)) {
    if (row.rfind("Up/Down move", 0) == 0 || row.rfind("! ", 0) == 0) break;
    std::replace(row.begin(), row.end(), '>', ' ');
    const size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    row = row.substr(first, row.find_last_not_of(' ') + 1 - first);
    if (!isMoreMark(row)) read.push_back(row);
  }
  return read;
}

// Whether the window `now`, shown after `last` by a page key down (up),
// shows above (below) a row it kept of `last` a row of `passed` (what the
// windows before `last` showed) that `last` did not: it went back. The
// title bar, which stands in every window, is not counted; a window that
// shows the screen whole goes back nowhere.
inline std::string wentBackTo(const std::string& last, const std::string& now, const std::set<std::string>& passed,
                              bool down) {
  if (now.find("^ more above") == std::string::npos && now.find("v more below") == std::string::npos) return "";
  const auto before = readRows(last);
  auto rows = readRows(now);
  size_t bar = 0;
  while (bar < before.size() && bar < rows.size() && before[bar] == rows[bar]) ++bar;
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(bar));
  if (!down) std::reverse(rows.begin(), rows.end());
  const std::set<std::string> kept(before.begin(), before.end());
  std::string again;
  for (const auto& row : rows) {
    if (kept.count(row) > 0) return again;
    if (again.empty() && passed.count(row) > 0) again = row;
  }
  return "";
}

// Whether a frame shows a row's words one after the other (the cursor's
// mark may move a word to the row before or after).
inline bool showsRow(const std::vector<std::string>& frame, const std::vector<std::string>& row) {
  return std::search(frame.begin(), frame.end(), row.begin(), row.end()) != frame.end();
}

// Where a drawing shows each of its lists from, in the order it draws them:
// the first row it draws of each (its label). A list scrolled by the
// screen's own code starts at the row that scroll put at its top.
// The rows a drawing draws of each of its lists, in order (their labels).
inline std::vector<std::vector<std::string>> listRows(const std::vector<TextScreen::Target>& targets) {
  std::vector<std::shared_ptr<ScrollView>> lists;
  std::vector<std::vector<std::string>> rows;
  for (const auto& target : targets) {
    const auto list = target.scroller.lock();
    if (target.kind != TextScreen::TargetKind::Row || !std::dynamic_pointer_cast<TableView>(list)) continue;
    const auto at = std::find(lists.begin(), lists.end(), list);
    if (at == lists.end()) {
      lists.push_back(list);
      rows.emplace_back();
    }
    rows[static_cast<size_t>(std::find(lists.begin(), lists.end(), list) - lists.begin())].push_back(target.label);
  }
  return rows;
}
inline std::vector<std::string> listStarts(const std::vector<TextScreen::Target>& targets) {
  std::vector<std::string> starts;
  for (const auto& rows : listRows(targets)) starts.push_back(rows.front());
  return starts;
}

// Whether a frame shows the start of a row labelled `label`: its first
// words, one after the other (a wrapped row's words go on on the next line).
inline bool showsRowStart(const std::string& frame, const std::string& label, size_t words = 4) {
  auto row = wordsOf(label);
  if (row.size() > words) row.resize(words);
  return !row.empty() && showsRow(wordsOf(frame), row);
}

// A paragraph of `count` words numbered after `word`.
inline std::string numberedParagraph(const std::string& word, int count) {
  std::string paragraph = "<p>";
  for (int n = 1; n <= count; ++n) paragraph += word + std::to_string(n) + " ";
  return paragraph + "</p>";
}

// After the first paragraph of the notices section's first notice (in
// `file`), one of 300 numbered words (taller than any window) and one of
// 200; and one of 200 between its first two links: two tall paragraphs one
// after the other, and text between links. False when it cannot be written.
inline bool lengthenFirstNotice(const std::filesystem::path& file) {
  std::ifstream in(file);
  auto section = nlohmann::json::parse(in, nullptr, false);
  if (section.is_discarded()) return false;
  auto& notice = section["data"]["items"][0];
  std::string html = notice.value("html", "");
  const std::string after = "</p>";
  const size_t firstEnd = html.find(after);
  if (firstEnd == std::string::npos) return false;
  html.insert(firstEnd + after.size(), numberedParagraph("word", 300) + numberedParagraph("next", 200));
  const size_t link = html.find("<a ");
  const size_t linkEnd = link == std::string::npos ? link : html.find(after, link);
  if (linkEnd == std::string::npos) return false;
  html.insert(linkEnd + after.size(), numberedParagraph("late", 200));
  notice["html"] = html;
  return FileLocations::writeAtomically(file, section.dump());
}

}  // namespace kestrova::test
