#pragma once

#include "engine/ListingDB.h"
#include "shell/AppSettings.h"

namespace kestrova {

// The list screen's search and display options, read from the settings (and
// the location's abilities) at every appearance. Two keys only change their
// option when present; readAll keeps the earlier value otherwise.
class ListScreenOptions {
 public:
  bool isLoggedIn = false;
  bool singleLineRows = false;
  bool smartSearchOption = true;
  bool allNameSearchOption = true;
  bool allAddressSearchOption = true;
  bool smartReplaceOption = true;
  bool smartReplaceSortExactFirstOption = true;
  bool clearSearchOnSortChange = false;
  bool clearSearchOnFilter = false;
  bool suppressYellowPageMatchesOnWhitePages = false;

  // Reads every option; `db` may be none (no location open).
  void readAll(const AppSettings& settings, const ListingDB* db);
};

}  // namespace kestrova
