// kestrova-devserver FOLDER [--port N] [--feed FEEDFOLDER] [--package-delay SECONDS]
// A download service on 127.0.0.1 for demos and end-to-end tests: answers the
// location list and package downloads of "updatesplist" for the locations in
// FOLDER (one sub-folder each, written with kestrova-locgen) and serves their
// packages (with --package-delay, each that many seconds after it is asked
// for, so that a session acts while a download runs). As the API host it answers the single-listing fetch
// ("listings/get_record.php") for their listings, with the words of
// "listingfetch.json" under $KESTROVA_HOME, and prints each request
// ("listing fetch 1234 #2: 404": the listing asked for, how many times so
// far, the status answered); it takes the live-tracking reports of calls
// and messages and prints each ("live tracking call demo 14": the action,
// the location and the category). As the product web host it takes
// the correction form's proposals and prints each one ("correction: " and
// its fields as JSON), and with --feed serves the LumoPages feed in
// FEEDFOLDER (written with kestrova-feedgen): header, sections and pictures.
// As the ad server it takes the push-message action reports and prints each
// one ("push message ID ACTION"). Point the download, API, product web host
// and ad server roles of "servers.json" at it (printed below).

#include "testkit/CorrectionsRoute.h"
#include "testkit/ListingRecordRoute.h"
#include "testkit/LiveTrackingRoute.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/LumoPagesFeedFolder.h"
#include "testkit/PushMessageActionsRoute.h"
#include "tools/ToolUsage.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

namespace {

const kestrova::tools::ToolUsage kUsage("kestrova-devserver",
                                        "usage: kestrova-devserver FOLDER [--port N] [--feed FEEDFOLDER] "
                                        "[--package-delay SECONDS]\n"
                                        "Serves the locations in FOLDER (and the feed in FEEDFOLDER) on 127.0.0.1,\n"
                                        "each package SECONDS (at most 60) after it is asked for.\n");

// The longest a package may be held back: a session's download still ends.
constexpr double kLongestPackageDelay = 60;

}  // namespace

int main(int argc, char** argv) {
  using kestrova::tools::ToolUsage;
  std::string folder;
  int port = 0;
  std::string feed;
  double packageDelay = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (ToolUsage::isHelp(option)) return kUsage.help();
    if (!ToolUsage::isOption(option)) {
      if (!folder.empty()) return kUsage.mistake("more than one FOLDER: " + option);
      folder = option;
      continue;
    }
    if (option != "--feed" && option != "--port" && option != "--package-delay") return kUsage.unknownOption(option);
    if (i + 1 >= argc) return kUsage.missingValue(option);
    const std::string value = argv[++i];
    if (option == "--feed") {
      feed = value;
      continue;
    }
    if (option == "--package-delay") {
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), packageDelay);
      if (error != std::errc() || end != value.data() + value.size() || !(packageDelay >= 0) ||
          packageDelay > kLongestPackageDelay) {
        return kUsage.badValue(option, value);
      }
      continue;
    }
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (error != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535) {
      return kUsage.badValue(option, value);
    }
  }
  if (folder.empty()) return kUsage.mistake("no FOLDER given");
  // Blocked before the server's threads start, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    kestrova::test::LocationDownloadServer server(folder, port, packageDelay);
    if (!server.listening()) {
      std::fprintf(stderr, "kestrova-devserver: cannot listen on 127.0.0.1 port %d\n", port);
      return 1;
    }
    const auto names = server.names();
    if (!feed.empty() && !kestrova::test::LumoPagesFeedFolder::attach(server.server(), feed)) {
      std::fprintf(stderr, "kestrova-devserver: no feed in %s\n", feed.c_str());
      return 1;
    }
    if (names.empty() && feed.empty()) {
      std::fprintf(stderr, "kestrova-devserver: no locations in %s\n", folder.c_str());
      return 1;
    }
    std::printf("Serving %zu location(s) on %s:", names.size(), server.url().c_str());
    for (const auto& name : names) std::printf(" %s", name.c_str());
    if (!feed.empty()) std::printf(" and the feed in %s", feed.c_str());
    std::mutex printing;
    const auto print = [&printing](const std::string& line) {
      std::lock_guard lock(printing);
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
    kestrova::test::ListingRecordRoute records(folder, print);
    records.attach(server.server());
    kestrova::test::LiveTrackingRoute liveTracking(print);
    liveTracking.attach(server.server());
    kestrova::test::CorrectionsRoute corrections(print);
    corrections.attach(server.server());
    kestrova::test::PushMessageActionsRoute pushActions(print);
    pushActions.attach(server.server());
    auto servers = server.serversJson();
    servers.update(kestrova::test::ListingRecordRoute::serversJson(server.server()));
    servers.update(kestrova::test::CorrectionsRoute::serversJson(server.server()));
    servers.update(kestrova::test::PushMessageActionsRoute::serversJson(server.server()));
    {
      std::lock_guard lock(printing);
      std::printf("\nservers.json: %s\n", servers.dump().c_str());
      std::fflush(stdout);
    }
    int signal = 0;
    sigwait(&stop, &signal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-devserver: %s\n", e.what());
    return 1;
  }
  return 0;
}
