#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A page's HTML reduced to what a text presentation shows: its title, its
// visible text in lines, and its links. Scripts and styles are dropped; any
// input, however broken, gives some result.
class HtmlText {
 public:
  static constexpr size_t kNowhere = static_cast<size_t>(-1);
  struct Link {
    std::string text;
    std::string url;
    // Where the text stands whole: line `line` of lines(), from byte `at`;
    // kNowhere for a link without text or whose text runs over lines.
    size_t line = kNowhere;
    size_t at = kNowhere;
  };

  static HtmlText parse(std::string_view html);

  const std::string& title() const { return title_; }
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<Link>& links() const { return links_; }
  std::string text() const;

 private:
  void appendText(std::string_view text);
  void breakLine();
  void handleTag(std::string_view tag);
  // Keeps the places of the links whose text stands there whole.
  void checkLinkPlaces();

  std::string title_;
  std::vector<std::string> lines_;
  std::vector<Link> links_;
  std::string current_;
  bool inTitle_ = false;
  bool inLink_ = false;
};

}  // namespace kestrova
