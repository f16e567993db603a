/*
 * Keeps one stored reply per action under a mutex: the answer methods encode a dictionary as a
 * property list, or take a raw reply, and store it, and the server's threads call answerFor, which
 * copies out the reply for the request's "action" field. Packages are registered with the server
 * at fixed paths, and requestsFor filters the server's request log.
 */
#include "testkit/DownloadServiceRoutes.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kestrova::test {
namespace {

using json = nlohmann::json;

LoopbackServer::Reply plistReply(const json& reply, PropertyList::Format format) {
  // XML replies are typed as XML, binary ones as octet streams.
  return LoopbackServer::Reply::with(200, DownloadServiceRoutes::encode(reply, format))
      .type(format == PropertyList::Format::Xml ? "application/xml" : "application/octet-stream");
}

}  // namespace

DownloadServiceRoutes::DownloadServiceRoutes(LoopbackServer& server, std::string basePath)
    : server_(server), basePath_(std::move(basePath)) {
  // One handler serves both paths; it keeps this, so the routes must not outlive the object.
  auto handler = [this](const LoopbackServer::Request& request) { return answerFor(request); };
  server_.route(basePath_ + "/updatesplist", handler);
  server_.route("/api/downloads/updatesplist", handler);
}

std::string DownloadServiceRoutes::encode(const json& reply, Format format) {
  auto bytes = PropertyList::serialize(reply, format);
  // Throws when PropertyList::serialize returns nothing.
  if (!bytes) throw std::invalid_argument("a reply with a value a property list cannot hold");
  return *bytes;
}

json DownloadServiceRoutes::entry(const std::string& name, const std::string& displayName, int32_t version,
                                  int32_t year, bool numbersAsText) {
  // With numbersAsText, version 3 is written as "3"; the OS version bounds stay numbers either
  // way.
  const auto number = [numbersAsText](auto value) { return numbersAsText ? json(std::to_string(value)) : json(value); };
  return {{"TYPE", "database"},
          {"NAME", name},
          {"DISPLAYNAME", displayName},
          {"VERSION", number(version)},
          {"YEAR", number(year)},
          {"RECORDID", "rec-" + name},
          {"LINK", ""},
          {"FILENAME", name + ".pkg"},
          {"INFO", "The directory of " + displayName + "."},
          {"MINVERSION", numbersAsText ? json("1.0") : json(1.0)},
          {"MAXVERSION", numbersAsText ? json("99.0") : json(99.0)},
          {"OSMINVERSION", 8.0},
          {"OSMAXVERSION", 99.0}};
}

json DownloadServiceRoutes::listReply(const json& files, int32_t popupInterval, int32_t popupFrequency) {
  return {{"STATUSCODE", 0}, {"FILES", files}, {"POPUP_INTERVAL", popupInterval}, {"POPUP_FREQUENCY", popupFrequency}};
}

json DownloadServiceRoutes::refusal(int32_t statusCode, std::optional<std::string> status,
                                    std::optional<std::string> message) {
  // Status and message are added only when given.
  json reply = {{"STATUSCODE", statusCode}};
  if (status) reply["STATUS"] = *status;
  if (message) reply["MESSAGE"] = *message;
  return reply;
}

void DownloadServiceRoutes::answerList(const json& reply, Format format) { answerListRaw(plistReply(reply, format)); }

void DownloadServiceRoutes::answerDownload(const json& reply, Format format) {
  answerDownloadRaw(plistReply(reply, format));
}

void DownloadServiceRoutes::answerListRaw(LoopbackServer::Reply reply) {
  // Setting a reply replaces any earlier one for that action; this lock pairs with the one in
  // answerFor.
  std::lock_guard lock(mutex_);
  listReply_ = std::move(reply);
}

void DownloadServiceRoutes::answerDownloadRaw(LoopbackServer::Reply reply) {
  std::lock_guard lock(mutex_);
  downloadReply_ = std::move(reply);
}

void DownloadServiceRoutes::answerDownloadWith(const json& entry, Format format) {
  // Example: entry E gives STATUSCODE 0, FILES [E] and both pop-up values 0.
  answerDownload(listReply(json::array({entry})), format);
}

std::string DownloadServiceRoutes::packageUrl(const std::string& fileName) const {
  return server_.url("/packages/" + fileName);
}

std::string DownloadServiceRoutes::servePackage(const std::string& fileName, std::string bytes, Serving serving) {
  const size_t size = bytes.size();
  LoopbackServer::Reply reply = LoopbackServer::Reply::with(200, std::move(bytes)).type("application/octet-stream");
  // WithoutLength sends the body chunked, so no length is announced.
  if (serving == Serving::WithoutLength) reply.chunked();
  if (serving == Serving::Truncated) {
    // Truncated: of 1000 bytes, 500 are sent while 1000 are announced.
    reply.body.resize(size / 2);
    reply.announcing(size);  // the connection drops after half the announced bytes
  }
  server_.answer("/packages/" + fileName, std::move(reply));
  return packageUrl(fileName);
}

std::vector<LoopbackServer::Request> DownloadServiceRoutes::requestsFor(const std::string& action) const {
  std::vector<LoopbackServer::Request> matching;
  for (auto& request : server_.requests()) {
    // Any base path matches, since only the path's ending and the action field are checked.
    if (request.path.size() >= 13 && request.path.ends_with("/updatesplist") && request.field("action") == action) {
      matching.push_back(std::move(request));
    }
  }
  return matching;
}

LoopbackServer::Reply DownloadServiceRoutes::answerFor(const LoopbackServer::Request& request) const {
  std::lock_guard lock(mutex_);
  const auto action = request.field("action");
  // An unset reply and an unknown action both end in 400 "unknown action".
  const auto& reply = action == "list" ? listReply_ : action == "download" ? downloadReply_ : std::nullopt;
  if (!reply) return LoopbackServer::Reply::with(400, "unknown action");
  // A copy is returned, so the test can change the stored reply while the server sends this one.
  return *reply;
}

}  // namespace kestrova::test
