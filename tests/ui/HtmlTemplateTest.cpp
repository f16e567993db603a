/*
 * Tests HtmlTemplate: fill replaces placeholder names in a page with their values, and escape
 * makes text safe to place in markup.
 */
#include "platform/ui/HtmlTemplate.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(HtmlTemplateTest, FillsEveryPlaceholderInOnePass) {
  const std::string page = "<p style=\"width:PH_WIDTHpx\">PH_TEXT</p><i>PH_TEXT</i><b>PH_HALF_WIDTH</b>";
  const HtmlTemplate::Values values = {
      {"PH_WIDTH", "320"}, {"PH_HALF_WIDTH", "161"}, {"PH_TEXT", "says PH_WIDTH"}};
  // A value naming another placeholder keeps that name; the longer name wins where both start.
  EXPECT_EQ(HtmlTemplate::fill(page, values),
            "<p style=\"width:320px\">says PH_WIDTH</p><i>says PH_WIDTH</i><b>161</b>");
  EXPECT_EQ(HtmlTemplate::fill("no placeholders", values), "no placeholders");
  // A partial placeholder name is not replaced.
  EXPECT_EQ(HtmlTemplate::fill("PH_TEX", values), "PH_TEX");
}

TEST(HtmlTemplateTest, EscapesMarkupAndQuotes) {
  EXPECT_EQ(HtmlTemplate::escape("<script>alert('x')</script> & \"more\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;");
  // Non-ASCII text passes through unchanged; only markup characters and quotes are escaped.
  EXPECT_EQ(HtmlTemplate::escape("Grüße"), "Grüße");
}

}  // namespace
}  // namespace kestrova
