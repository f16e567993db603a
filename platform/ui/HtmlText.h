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
  struct Link {
    std::string text;
    std::string url;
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

  std::string title_;
  std::vector<std::string> lines_;
  std::vector<Link> links_;
  std::string current_;
  bool inTitle_ = false;
  bool inLink_ = false;
};

}  // namespace kestrova
