// A web page's lines as drawn: the lines a view shows are found by where
// they start, and a line is read no further than a window shows it.
#include "platform/ui/PageLines.h"

#include "platform/ui/HtmlText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

constexpr float kWidth = 375;

PageLines linesOf(const std::string& html) {
  return PageLines(std::make_shared<const HtmlText>(HtmlText::parse(html)));
}

// The lines [first, end) in a view from `top` to `bottom` are those that
// reach into it: not one that ends where the view starts, nor one that
// starts where it ends.
TEST(PageLinesTest, TheLinesInAViewAreThoseThatReachIntoIt) {
  std::vector<std::string> paragraphs;
  for (int n = 0; n < 6; ++n) paragraphs.push_back("<p>Line " + std::to_string(n) + "</p>");
  // Where each line starts: the height of the page of the lines before it.
  std::vector<float> tops;
  std::string html;
  for (const auto& paragraph : paragraphs) {
    tops.push_back(linesOf(html).height(kWidth));
    html += paragraph;
  }
  tops.push_back(linesOf(html).height(kWidth));
  const PageLines page = linesOf(html);
  ASSERT_EQ(page.size(), 6u);
  ASSERT_LT(tops[2], tops[3]);
  const struct {
    const char* name;
    float top;
    float bottom;
    std::pair<size_t, size_t> lines;
  } cases[] = {
      {"from the top to the start of line 3", tops[0], tops[3], {0, 3}},
      {"from the end of line 0 to the start of line 3", tops[1], tops[3], {1, 3}},
      {"into lines 2 and 4", tops[2] + 1, tops[4] + 1, {2, 5}},
      {"a view of no height at the start of line 2", tops[2], tops[2], {2, 2}},
      {"the whole page", tops[0], tops[6], {0, 6}},
      {"below the page", tops[6], tops[6] + 100, {6, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page.linesIn(c.top, c.bottom, kWidth), c.lines) << c.name;
  }
}

// A line of megabytes (words and links, or one link's text) is read only a
// little past what is asked for: the text drawn, the room it takes and the
// links placed in it stay within that, wherever the line's links are.
TEST(PageLinesTest, ALineOfMegabytesIsReadOnlyAsFarAsAsked) {
  std::string words = "<p>";
  for (int n = 0; n < 100'000; ++n) {
    words += "word <a href='/l" + std::to_string(n) + "'>link" + std::to_string(n) + "</a> ";
  }
  const std::string oneLink = "<p>See <a href='/long'>" + std::string(1 << 20, 'x') + "</a> here</p>";
  const struct {
    const char* name;
    std::string html;
  } pages[] = {{"words and links", words + "</p>"}, {"one link's text", oneLink}};
  constexpr size_t kMost = 4096;
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    const PageLines lines = linesOf(page.html);
    ASSERT_EQ(lines.page().lines().size(), 1u);
    ASSERT_GT(lines.page().lines()[0].size(), 1'000'000u);
    const std::string drawn = lines.text(0, kMost);
    EXPECT_EQ(drawn.size(), kMost + 1);  // a byte past it says that the line goes on
    EXPECT_LT(drawn.capacity(), 4 * kMost);
    for (const PageLines::Placed& placed : lines.links(0, kMost)) EXPECT_LE(placed.at, kMost);
    EXPECT_LT(lines.links(0, kMost).size(), kMost / 8);
  }
}

}  // namespace
}  // namespace kestrova
