/*
 * Turns each location folder found under a root into one served database. For each folder,
 * addLocation reads the header, builds the list entry and packs the package bytes once, and
 * registers those bytes as a fixed reply at /packages/<name>.pkg. The updatesplist routes go to
 * answer, which builds list or download replies from locations_. All locations are loaded before
 * the routes are added, and answer reads locations_ without a lock, so that map must not change
 * after the constructor.
 */
#include "testkit/LocationDownloadServer.h"

#include "engine/HeaderReader.h"
#include "engine/ListingDB.h"
#include "platform/foundation/FileLocations.h"
#include "platform/net/ServerConfiguration.h"
#include "testkit/DatabasePackageWriter.h"
#include "testkit/DownloadServiceRoutes.h"
#include "testkit/LocationFolders.h"

#include <algorithm>

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

}  // namespace

LocationDownloadServer::LocationDownloadServer(const fs::path& folder, int port, double packageDelaySeconds)
    : server_(std::make_unique<LoopbackServer>(LoopbackServer::Scheme::Http, port)) {
  // Folders arrive with the root first and then sub-folders by name, so when two locations share a
  // name, the earlier one is served.
  for (const auto& location : LocationFolders::in(folder)) addLocation(location, packageDelaySeconds);
  const auto handler = [this](const LoopbackServer::Request& request) { return answer(request); };
  server_->route("/quillary/updatesplist", handler);
  server_->route("/api/downloads/updatesplist", handler);
}

void LocationDownloadServer::addLocation(const fs::path& folder, double packageDelaySeconds) {
  // A folder whose header cannot be opened is skipped without notice.
  const auto header = HeaderReader::open(LocationFolders::headerFile(folder).string());
  if (!header) return;
  std::string name = header->getName();
  // The name becomes a URL path part and the map key, so a header name that is not a plain
  // component falls back to the folder's own name.
  if (!FileLocations::isPlainComponent(name)) name = folder.filename().string();
  // A name that is still not plain, or is already taken, drops the location.
  if (!FileLocations::isPlainComponent(name) || locations_.count(name) > 0) return;
  const std::string displayName =
      header->getDisplayNameEnglish().empty() ? name : header->getDisplayNameEnglish();
  json entry = DownloadServiceRoutes::entry(name, displayName, header->getVersionCode(), header->getVersionYear());
  // The download link points at this same server, at the path registered just below.
  entry["LINK"] = server_->url("/packages/" + name + ".pkg");
  DatabasePackageWriter writer(name);
  writer.filesOf(folder);
  Location location{std::move(entry), writer.bytes()};
  // The reply is fixed, so every request for the package gets the same bytes after the same delay.
  server_->answer("/packages/" + name + ".pkg",
                  LoopbackServer::Reply::with(200, location.package)
                      .type("application/octet-stream")
                      .delayed(packageDelaySeconds));
  // Keying by name keeps names() and the "list" reply in name order.
  locations_.emplace(name, std::move(location));
}

std::vector<std::string> LocationDownloadServer::names() const {
  std::vector<std::string> names;
  for (const auto& [name, location] : locations_) names.push_back(name);
  return names;
}

const LocationDownloadServer::Location* LocationDownloadServer::location(const std::string& name) const {
  const auto it = locations_.find(name);
  return it == locations_.end() ? nullptr : &it->second;
}

LoopbackServer::Reply LocationDownloadServer::answer(const LoopbackServer::Request& request) const {
  const auto action = request.field("action");
  json reply;
  // A request without an "action" field falls through to the "Unknown Action" refusal.
  if (action == "list") {
    json files = json::array();
    for (const auto& [name, location] : locations_) files.push_back(location.entry);
    reply = DownloadServiceRoutes::listReply(files);
  } else if (action == "download") {
    const std::string recordId = request.field("recordID").value_or("");
    // A scan over every entry that returns the first whose RECORDID equals the field; a missing
    // field is compared as an empty string.
    const auto it = std::find_if(locations_.begin(), locations_.end(),
                                 [&](const auto& item) { return item.second.entry["RECORDID"] == recordId; });
    reply = it == locations_.end()
                ? DownloadServiceRoutes::refusal(2, "Unknown Database", "No location has that record id.")
                : DownloadServiceRoutes::listReply(json::array({it->second.entry}));
  } else {
    reply = DownloadServiceRoutes::refusal(1, "Unknown Action", "The action is neither \"list\" nor \"download\".");
  }
  // Refusals also go out with status 200; the error is carried only in the XML body.
  return LoopbackServer::Reply::with(200, DownloadServiceRoutes::encode(reply, PropertyList::Format::Xml))
      .type("application/xml");
}

json LocationDownloadServer::serversJson() const { return server_->roleJson(ServerRole::DownloadService); }

void LocationDownloadServer::serveRole() const { server_->serveRole(ServerRole::DownloadService); }

}  // namespace kestrova::test
