#pragma once

#include "platform/foundation/PropertyList.h"
#include "testkit/LoopbackServer.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// The download service on a LoopbackServer: "updatesplist" under a base path
// answers the form field "action" ("list" or "download") with property-list
// replies, XML or binary, and packages are served by GET under "/packages/".
// Replies are set per action: a reply dictionary, a refusal, or a raw body
// (a body that is not a property list, an HTTP error). Thread-safe: the
// server's threads read what the test sets.
class DownloadServiceRoutes {
 public:
  using Format = PropertyList::Format;
  enum class Serving { WithLength, WithoutLength, Truncated };

  // Routes "<basePath>/updatesplist" of `server` (also "/api/downloads/updatesplist").
  explicit DownloadServiceRoutes(LoopbackServer& server, std::string basePath = "/quillary");

  // One list entry as the service writes it; numbers as numbers unless
  // `numbersAsText`.
  static nlohmann::json entry(const std::string& name, const std::string& displayName, int32_t version,
                              int32_t year, bool numbersAsText = false);
  // A success reply: "STATUSCODE" 0, "FILES" and the pop-up values.
  static nlohmann::json listReply(const nlohmann::json& files, int32_t popupInterval = 0, int32_t popupFrequency = 0);
  // A refusal: a non-zero "STATUSCODE" with "STATUS" and "MESSAGE" when given.
  static nlohmann::json refusal(int32_t statusCode, std::optional<std::string> status,
                                std::optional<std::string> message);

  void answerList(const nlohmann::json& reply, Format format = Format::Xml);
  void answerDownload(const nlohmann::json& reply, Format format = Format::Xml);
  // Raw bodies (or statuses) for an action.
  void answerListRaw(LoopbackServer::Reply reply);
  void answerDownloadRaw(LoopbackServer::Reply reply);
  // The download reply for one list entry: its dictionary as the first "FILES" element.
  void answerDownloadWith(const nlohmann::json& entry, Format format = Format::Xml);

  // Serves package bytes at "/packages/<fileName>"; returns its full address.
  std::string servePackage(const std::string& fileName, std::string bytes, Serving serving = Serving::WithLength);
  // The address a package of that name would have (nothing served there yet: a 404).
  std::string packageUrl(const std::string& fileName) const;

  // The requests of one action, in order.
  std::vector<LoopbackServer::Request> requestsFor(const std::string& action) const;

  static std::string encode(const nlohmann::json& reply, Format format);

 private:
  LoopbackServer::Reply answerFor(const LoopbackServer::Request& request) const;

  LoopbackServer& server_;
  std::string basePath_;
  mutable std::mutex mutex_;
  std::optional<LoopbackServer::Reply> listReply_;
  std::optional<LoopbackServer::Reply> downloadReply_;
};

}  // namespace kestrova::test
