#pragma once

#include "testkit/LoopbackServer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrova::test {

// A feed kept in a folder, for demos and end-to-end sessions: "header.json"
// and "sections/<name>.json", whose addresses name their server as
// "{{origin}}"; the server that serves the folder puts its own address in.
// Pictures are not stored: the server makes them at the size their address
// asks for (ImageRoute).
//
// The feed written here has a magazine section "Town News", a notifications
// section "Notices" (one notice in html with links, two plain ones) and two
// classifieds sections "For Sale" and "Jobs" with filters (a choice filter
// and a price range), premium items with footers, icons and pictures, items
// at each location, at every location and at another location, and items
// that ended before or start after the time given.
class LumoPagesFeedFolder {
 public:
  static constexpr const char* kOriginMark = "{{origin}}";
  static constexpr const char* kMagazineSection = "Town News";
  static constexpr const char* kForSaleSection = "For Sale";
  static constexpr const char* kJobsSection = "Jobs";
  static constexpr const char* kNoticesSection = "Notices";

  // Writes the feed for the locations (database names), dated around `now`
  // (seconds since 1970). With a `messageId` (1 or more) the html notice is
  // also a pushed message of that id, which the home screen's in-app strip
  // shows.
  static void write(const std::filesystem::path& folder, const std::vector<std::string>& locations, int64_t now,
                    uint32_t seed = 1, int32_t messageId = 0);
  // Serves the folder's header, sections and pictures on the server; false
  // when the folder holds no header.
  static bool attach(LoopbackServer& server, const std::filesystem::path& folder);
};

}  // namespace kestrova::test
