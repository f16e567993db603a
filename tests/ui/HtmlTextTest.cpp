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

// The end of a script or style is found in any case: an upper-case <SCRIPT>
// does not swallow the rest of the page.
TEST(HtmlTextTest, AScriptOrStyleInAnyCaseEndsAtItsClosingTag) {
  const auto page = HtmlText::parse(
      "<P>before</P><SCRIPT type='text/javascript'>document.write('<p>x</p>');</SCRIPT><p>after</p>"
      "<Style>p { color: red }</STYLE><p>end</p><script>var b;</Script ><p>last</p>");
  EXPECT_EQ(page.lines(), (std::vector<std::string>{"before", "after", "end", "last"}));
}

// Pages write characters as references: numeric, and the named ones, in
// text, in the title and in link addresses.
TEST(HtmlTextTest, CharacterReferencesAreReadInTextTitlesAndLinks) {
  const auto page = HtmlText::parse(
      "<title>Caf&eacute; &amp; more</title><p>It&#x2019;s &#233;t&eacute; &ndash; &euro;5&hellip;</p>"
      "<a href='/menu?a=1&amp;b=%C3%A9&#38;c'>Le menu &raquo;</a>");
  EXPECT_EQ(page.title(), "Caf\u00E9 & more");
  EXPECT_EQ(page.lines(), (std::vector<std::string>{"It\u2019s \u00E9t\u00E9 \u2013 \u20AC5\u2026", "Le menu \u00BB"}));
  ASSERT_EQ(page.links().size(), 1u);
  EXPECT_EQ(page.links()[0].url, "/menu?a=1&b=%C3%A9&c");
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

// Each link knows where its text stands in the lines, so the page's
// presentation draws it there without searching; a link whose text runs
// over lines, or that has none, stands nowhere.
TEST(HtmlTextTest, LinksKnowWhereTheirTextStands) {
  const auto page = HtmlText::parse(
      "<p>Go <a href=/a>to A </a>or <a href=/b>B</a></p><p><a href=/c>C<br>D</a></p><a href=/e><img></a>");
  EXPECT_EQ(page.lines(), (std::vector<std::string>{"Go to A or B", "C", "D"}));
  struct Place {
    size_t line;
    size_t at;
  };
  const Place places[] = {{0, 3}, {0, 11}, {HtmlText::kNowhere, HtmlText::kNowhere}, {HtmlText::kNowhere, HtmlText::kNowhere}};
  ASSERT_EQ(page.links().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(page.links()[i].line, places[i].line) << i;
    EXPECT_EQ(page.links()[i].at, places[i].at) << i;
  }
  EXPECT_EQ(page.links()[0].text, "to A");
}

// White space between tags is one space, as a browser shows it: two links
// a space apart stay apart; a run of it is one space, none starts a line.
TEST(HtmlTextTest, WhiteSpaceBetweenTagsIsOneSpace) {
  const struct {
    const char* html;
    const char* line;
  } cases[] = {
      {"<p>Go <a href=/a>One</a> <a href=/b>Two</a> now</p>", "Go One Two now"},
      {"<p><a href=/a>One</a>\n  <a href=/b>Two</a></p>", "One Two"},
      {"<p>Half <b>price</b> <i>on</i>  Saturday</p>", "Half price on Saturday"},
      {"<p><b>Half </b> <i>price</i></p>", "Half price"},
      {"<p><b>Half </b>\n<i> price</i></p>", "Half price"},
      {"<p>Half<b> </b> <i> </i> price</p>", "Half price"},
      {"<p>Word </p>", "Word"},
      {"<p> <b> Word</b></p>", "Word"},
      {"<p><a href=/a>One</a><a href=/b>Two</a></p>", "OneTwo"},
  };
  for (const auto& c : cases) {
    const auto page = HtmlText::parse(c.html);
    ASSERT_EQ(page.lines().size(), 1u) << c.html;
    EXPECT_EQ(page.lines()[0], c.line) << c.html;
  }
  const auto links = HtmlText::parse(cases[0].html).links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].at, 3u);
  EXPECT_EQ(links[1].at, 7u);
}

}  // namespace
}  // namespace kestrova
