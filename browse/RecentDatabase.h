#pragma once

#include "platform/foundation/Clock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The listings the user recently viewed ("Viewed") and acted on ("Clicked"):
// one row per listing id and action with the time of the latest event, in the
// SQLite file Documents/recent/recent.db (table RECENT). Each action keeps at
// most the recents limit ("RecentMax", 0 to 100, else 20) of newest rows.
// Every operation opens the file, runs its statements with their values
// bound and closes it again, so several instances share the file safely.
// Failures are logged; none reaches the user. Main thread only.
class RecentDatabase {
 public:
  static constexpr const char* kViewed = "Viewed";
  static constexpr const char* kClicked = "Clicked";

  // Newest first; the two lists are index-aligned.
  struct RecentList {
    std::vector<int32_t> listingIds;
    std::vector<TimeInterval> actionDates;
  };

  // Sets up the file and table (see setDatabase); the store is usable even
  // when that failed.
  RecentDatabase();

  bool setDatabase();
  const std::filesystem::path& databasePath() const { return recentDatabasePath_; }

  // The limit read from the settings now.
  static int32_t recentMax();

  // An action of none means either action.
  bool checkIfListingIsInRecent(int32_t listingId, const std::optional<std::string>& action) const;
  // Re-dates the listing's row of the action, or adds one and trims the
  // action to the limit. True when the row was written.
  bool insertListingIntoRecent(int32_t listingId, const std::string& action, TimeInterval actionDate);
  // Deletes the action's oldest rows beyond the limit; none does nothing.
  void deleteOldestListingsIfMaxReachedForAction(const std::optional<std::string>& action);
  // True when the delete ran to completion, also when there was no such row.
  bool deleteListingFromRecent(int32_t listingId, const std::optional<std::string>& action);
  // Every row of the action, or every row when none is given.
  bool deleteAllListingsFromRecentForAction(const std::optional<std::string>& action);
  // At most the limit of newest rows; with a limit of 0 the file is not read.
  RecentList getRecentList(const std::optional<std::string>& action) const;

 private:
  std::filesystem::path recentDatabasePath_;
};

}  // namespace kestrova
