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

// A '>' inside a quoted attribute value does not end its tag, and no text
// inside a value is taken for another attribute; a quote left open ends the
// tag at its first '>' rather than swallowing the page.
TEST(HtmlTextTest, QuotedAttributeValuesKeepTheirTagWhole) {
  struct Case {
    const char* html;
    std::vector<std::string> lines;
    std::string url;
  };
  const Case cases[] = {
      {"<a href=\"https://x.example/a>b\">Angle</a>", {"Angle"}, "https://x.example/a>b"},
      {"<p>In <a title = 'x > y' href='/p?q=1>2'>single</a> quotes</p>", {"In single quotes"}, "/p?q=1>2"},
      {"<img alt=\"a>b\"><a title=\"see href=/evil\" href=/good>Good</a>", {"Good"}, "/good"},
      {"<a href=\"/open>Open</a><p>Rest of the page</p>", {"Open", "Rest of the page"}, "/open"},
      {"<p class=don't>It's <a href=/x>here</a></p><p>next</p>", {"It's here", "next"}, "/x"},
  };
  for (const auto& c : cases) {
    const auto page = HtmlText::parse(c.html);
    EXPECT_EQ(page.lines(), c.lines) << c.html;
    ASSERT_EQ(page.links().size(), 1u) << c.html;
    EXPECT_EQ(page.links()[0].url, c.url) << c.html;
  }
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
