#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Character references in HTML text, as a browser reads them: numeric ones,
// decimal (&#233;) and hexadecimal (&#xE9;), with or without their closing
// ';', and the named ones of HTML 4 and &apos; (&eacute;, &rsquo;, &euro;),
// which need it. A numeric reference to no character (0, a surrogate, or past
// U+10FFFF) reads as U+FFFD, and one to 128-159 as the windows-1252
// character of that byte, as browsers do. A no-break space reads as a plain
// space: the text is for a text presentation. Anything else after '&' stays
// as written.
class HtmlEntities {
 public:
  // `text` with its references decoded; UTF-8 in, UTF-8 out.
  static std::string decode(std::string_view text);
  // The code point of a named entity (without '&' and ';'), if it is one.
  static std::optional<char32_t> named(std::string_view name);
};

}  // namespace kestrova
