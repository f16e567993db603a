#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

// What came back: the final status, the final reply's header fields and,
// unless the request streamed into a file, the body.
struct HttpResponse {
  long status = 0;  // 0 when no reply arrived
  std::string url;  // the address answered, after redirects
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  bool isSuccess() const { return status >= 200 && status <= 299; }
  // The last field of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  std::optional<std::string> entityTag() const { return header("ETag"); }
};

}  // namespace kestrova
