#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

// One prepared HTTP request: what the transport sends and how long it waits.
struct HttpRequest {
  enum class Method { Get, Post };

  Method method = Method::Get;
  std::string url;
  // Sent in this order. A name or value holding a line break or a zero byte
  // is dropped (with a log line) rather than sent, so no text can add headers.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Seconds without any progress (connecting, sending or receiving) after
  // which the request fails as timed out.
  double timeoutSeconds = 60;
  // When set, the reply body streams into this file, which is replaced only
  // when the reply is a success; otherwise the body is kept in memory.
  std::optional<std::filesystem::path> destination;
  // An in-memory body longer than this fails the request.
  size_t maxBodyBytes = size_t{64} << 20;

  void setHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

}  // namespace kestrova
