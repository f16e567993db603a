#pragma once

#include "platform/ui/WebView.h"

#include <cstddef>

namespace kestrova {

class HttpTransport;

// Loads the http and https pages of web views through the HTTP client, with
// its redirect rules and time-outs and a cap on the page's size. A reply of
// any status is shown as its page (as a browser shows a server's error page)
// when it is text, decoded to UTF-8 by its charset (PageTextDecoder); a reply
// that is not text, or no reply, fails the load.
class HttpPageLoader {
 public:
  static constexpr size_t kMaxPageBytes = size_t{4} << 20;

  // Makes it the web views' page loader.
  static void install(HttpTransport& transport);
  static void load(HttpTransport& transport, const URLRequest& request, WebView::PageLoadCompletion completion);
};

}  // namespace kestrova
