#include "platform/ui/HtmlText.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(HtmlTextTest, KeepsTextLinesAndLinksAndDropsScripts) {
  const auto page = HtmlText::parse(
      "<html><head><title>T &amp; C</title><style>p{}</style><script>var a='<p>';</script></head>"
      "<body><h1>Terms</h1>Line  one<br>Line two <a href='https://x.example/?a=1&amp;b=2'>Read <b>more</b></a>"
      "<!-- <p>hidden</p> --></body></html>");
  EXPECT_EQ(page.title(), "T & C");
  EXPECT_EQ(page.lines(), (std::vector<std::string>{"Terms", "Line one", "Line two Read more"}));
  ASSERT_EQ(page.links().size(), 1u);
  EXPECT_EQ(page.links()[0].text, "Read more");
  EXPECT_EQ(page.links()[0].url, "https://x.example/?a=1&b=2");
}

TEST(HtmlTextTest, BrokenInputGivesWhatItCan) {
  for (const char* html : {"", "<", "<a href=", "<a href=\"x", "text <b", "<script>never closed", "&amp", "<>x</>",
                           "<!-- open"}) {
    const auto page = HtmlText::parse(html);
    EXPECT_LE(page.lines().size(), 1u) << html;
  }
  EXPECT_EQ(HtmlText::parse("text <b").text(), "text");
  EXPECT_EQ(HtmlText::parse("<a href=x>go").links()[0].url, "x");
}

}  // namespace
}  // namespace kestrova
