// kestrova-devserver FOLDER [--port N] [--feed FEEDFOLDER]
// A download service on 127.0.0.1 for demos and end-to-end tests: answers the
// location list and package downloads of "updatesplist" for the locations in
// FOLDER (one sub-folder each, written with kestrova-locgen) and serves their
// packages. As the API host it answers the single-listing fetch
// ("listings/get_record.php") for their listings, with the words of
// "listingfetch.json" under $KESTROVA_HOME. As the product web host it takes
// the correction form's proposals and prints each one ("correction: " and
// its fields as JSON), and with --feed serves the LumoPages feed in
// FEEDFOLDER (written with kestrova-feedgen): header, sections and pictures.
// Point the download, API and product web host roles of
// "servers.json" at it (printed below).

#include "testkit/CorrectionsRoute.h"
#include "testkit/ListingRecordRoute.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/LumoPagesFeedFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

namespace {

int usage() {
  std::fprintf(stderr, "usage: kestrova-devserver FOLDER [--port N] [--feed FEEDFOLDER]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) return usage();
  int port = 0;
  std::string feed;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--feed") {
      feed = argv[i + 1];
      continue;
    }
    if (option != "--port") return usage();
    char* end = nullptr;
    const long value = std::strtol(argv[i + 1], &end, 10);
    if (end == argv[i + 1] || *end != '\0' || value < 1 || value > 65535) return usage();
    port = static_cast<int>(value);
  }
  // Blocked before the server's threads start, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    kestrova::test::LocationDownloadServer server(argv[1], port);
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
      std::fprintf(stderr, "kestrova-devserver: no locations in %s\n", argv[1]);
      return 1;
    }
    std::printf("Serving %zu location(s) on %s:", names.size(), server.url().c_str());
    for (const auto& name : names) std::printf(" %s", name.c_str());
    if (!feed.empty()) std::printf(" and the feed in %s", feed.c_str());
    kestrova::test::ListingRecordRoute records(argv[1]);
    records.attach(server.server());
    std::mutex printing;
    kestrova::test::CorrectionsRoute corrections([&printing](const std::string& line) {
      std::lock_guard lock(printing);
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
    corrections.attach(server.server());
    auto servers = server.serversJson();
    servers.update(kestrova::test::ListingRecordRoute::serversJson(server.server()));
    servers.update(kestrova::test::CorrectionsRoute::serversJson(server.server()));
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
