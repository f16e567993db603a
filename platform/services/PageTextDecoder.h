#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Turns the bytes of a web reply into the UTF-8 text of its page, as a
// browser picks the page's encoding: a byte-order mark first, then the
// charset of the reply's Content-Type, then one a <meta> declares in the
// page's first 1024 bytes; with none of them, bytes that are valid UTF-8 are
// UTF-8 and any others windows-1252. The ASCII and Latin-1 labels mean
// windows-1252, as they do on the web; an unknown label counts as none.
// Bytes the encoding cannot decode become U+FFFD.
class PageTextDecoder {
 public:
  // `contentType`: the reply's Content-Type field, empty when it has none.
  static std::string toUtf8(std::string_view bytes, std::string_view contentType);
};

}  // namespace kestrova
