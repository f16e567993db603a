/*
 * Tests HtmlEntities: decoding of numeric and named character references in text, and direct
 * lookup of names in its table. Each test is a table of input and expected output, and every
 * failure is tagged with the input that caused it.
 */
#include "platform/ui/HtmlEntities.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova {
namespace {

// Numeric references are decimal, or hex after x or X. Zero, surrogates, values past U+10FFFF and
// numbers too large for any integer all read as U+FFFD.
TEST(HtmlEntitiesTest, NumericReferencesDecodeAndThoseToNoCharacterReadAsReplacement) {
  // The 20-digit decimal case checks that an overflowing number still gives the replacement
  // character.
  const struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"caf&#233;", "caf\u00E9"},
      {"it&#x2019;s", "it\u2019s"},
      {"&#XE9;&#xe9;", "\u00E9\u00E9"},
      {"&#233x", "\u00E9x"},               // no ';': the digits end it
      {"&#0000065;", "A"},                 // leading zeros
      {"&#x1F600;", "\U0001F600"},
      {"&#128512;", "\U0001F600"},
      {"&#0;", "\uFFFD"},
      {"&#xD800;", "\uFFFD"},              // a surrogate
      {"&#x110000;", "\uFFFD"},            // past the last code point
      {"&#99999999999999999999;", "\uFFFD"},
      {"&#150; &#x80; &#x9F;", "\u2013 \u20AC \u0178"},  // 128-159: windows-1252
      {"&#x81;", "\u0081"},                // a byte windows-1252 leaves unassigned
      {"&#160;", " "},                     // a no-break space reads as a space
      {"&#; &#x; &#xG; &#-1;", "&#; &#x; &#xG; &#-1;"},  // no digits: no reference
  };
  // Each check streams the input after the assertion, so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(HtmlEntities::decode(c.written), c.read) << c.written;
}

// A named reference is decoded only when it is a known name, spelled with exactly its case and
// ending in ';'. Anything else, including a lone '&', is copied unchanged.
TEST(HtmlEntitiesTest, NamedEntitiesDecodeWithTheirSemicolonAndOthersStayAsWritten) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"&eacute;t&eacute;", "\u00E9t\u00E9"},
      {"&Eacute;&EACUTE;", "\u00C9&EACUTE;"},  // case counts
      {"&lsquo;quoted&rsquo; &ldquo;twice&rdquo;", "\u2018quoted\u2019 \u201Ctwice\u201D"},
      {"&euro;5 &pound;4 &yen;3 &copy; &reg; &trade;", "\u20AC5 \u00A34 \u00A53 \u00A9 \u00AE \u2122"},
      {"&ndash; &mdash; &hellip; &bull; &middot;", "\u2013 \u2014 \u2026 \u2022 \u00B7"},
      {"&amp; &lt; &gt; &quot; &apos;", "& < > \" '"},
      {"&amp;lt;", "&lt;"},  // decoded once
      {"&nbsp;", " "},
      {"&lang;x&rang;", "\u27E8x\u27E9"},
      {"&eacute &notanentity; AT&T & &;", "&eacute &notanentity; AT&T & &;"},
      {"&verylongnamethatisnoentity;", "&verylongnamethatisnoentity;"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEntities::decode(c.written), c.read) << c.written;
}

// The table is searched by name: names from across it, either case, are found.
TEST(HtmlEntitiesTest, TheNamedTableAnswersEveryPartOfIt) {
  const struct {
    const char* name;
    char32_t codePoint;
  } cases[] = {
      {"AElig", 0xC6}, {"Alpha", 0x391}, {"alpha", 0x3B1}, {"Dagger", 0x2021}, {"dagger", 0x2020},
      {"OElig", 0x152}, {"oelig", 0x153}, {"Prime", 0x2033}, {"prime", 0x2032}, {"Scaron", 0x160},
      {"lArr", 0x21D0}, {"larr", 0x2190}, {"Yuml", 0x178}, {"yuml", 0xFF}, {"zwnj", 0x200C},
      {"amp", 0x26}, {"thetasym", 0x3D1}, {"there4", 0x2234}, {"sup1", 0xB9}, {"sup", 0x2283},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEntities::named(c.name), c.codePoint) << c.name;
  // Each of these must miss: an empty name, a wrong case ("Amp"), a prefix of a real name
  // ("eacut"), a real name with a letter added ("eacutee"), and a name past every entry ("zz").
  for (const char* name : {"", "Amp", "eacut", "eacutee", "zz"}) EXPECT_EQ(HtmlEntities::named(name), std::nullopt) << name;
}

}  // namespace
}  // namespace kestrova
