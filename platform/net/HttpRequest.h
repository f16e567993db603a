#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

// One prepared HTTP request: what the transport sends and how long it waits.
struct HttpRequest {
  enum class Method { Get, Post };

  // The longest a request may take in all, by kind, when it sets no deadline
  // of its own: a reply kept in memory (lists, JSON, forms) gets minutes; a
  // download to a file gets long enough for a large location on a slow line
  // (2 GiB at about 100 kB/s).
  static constexpr double kReplyDeadlineSeconds = 5 * 60;
  static constexpr double kDownloadDeadlineSeconds = 6 * 60 * 60;
  // The most a download to a file may write when its caller names no cap.
  static constexpr uint64_t kDefaultMaxFileBytes = uint64_t{2} << 30;

  Method method = Method::Get;
  std::string url;
  // Sent in this order. A name or value holding a line break or a zero byte
  // is dropped (with a log line) rather than sent, so no text can add headers.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Seconds without any progress (connecting, sending or receiving) after
  // which the request fails as timed out.
  double timeoutSeconds = 60;
  // Seconds from the start after which the request fails as timed out, even
  // while data still trickles in; unset, the kind's deadline above.
  std::optional<double> deadlineSeconds;
  // When set, the reply body streams into this file, which is replaced only
  // when the reply is a success; otherwise the body is kept in memory.
  std::optional<std::filesystem::path> destination;
  // An in-memory body longer than this fails the request.
  size_t maxBodyBytes = size_t{64} << 20;
  // Only the reply's status is wanted: the transfer ends once the final
  // reply's header block has arrived, its body unread, so no body, however
  // large or slow, can fail or hold up a request the server has answered.
  bool statusOnly = false;
  // A download to a file ends at the length its reply announces. A reply
  // that announces more than this, or sends more without announcing a
  // length, fails the request and leaves no file behind.
  uint64_t maxFileBytes = kDefaultMaxFileBytes;

  void setHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  // The deadline that holds for this request.
  double deadline() const {
    return deadlineSeconds.value_or(destination ? kDownloadDeadlineSeconds : kReplyDeadlineSeconds);
  }
};

}  // namespace kestrova
