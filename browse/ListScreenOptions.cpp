/*
 * Fills the options from the settings at each reading. Most are read outright; two change only
 * when their key exists, and all-address search and smart replace also need the open location to
 * allow them.
 */
#include "browse/ListScreenOptions.h"

#include "shell/UserDefaultsKeys.h"

namespace kestrova {

void ListScreenOptions::readAll(const AppSettings& settings, const ListingDB* db) {
  using K = UserDefaultsKeys;
  const auto whenPresent = [&](const char* key, bool current) {
    return settings.contains(key) ? settings.boolean(key) : current;
  };
  isLoggedIn = settings.isLoggedIn();
  singleLineRows = whenPresent(K::kSingleLineRowsInWhitePages, singleLineRows);
  smartSearchOption = settings.boolean(K::kSmartSearch);
  allNameSearchOption = !settings.boolean(K::kOldStyleSearch);
  // All-address search needs an open location that has a non-empty all-address index.
  allAddressSearchOption = !settings.boolean(K::kOldStyleAddressSearch) && db && !db->getAllAddressIndex().empty();
  // With no location open, smart replace follows the setting alone; it is off when an open
  // location reports a negative level.
  smartReplaceOption = !(db && db->getSmartReplaceLevel() < 0) && settings.boolean(K::kSmartReplace);
  smartReplaceSortExactFirstOption = settings.boolean(K::kSmartReplaceSortExactFirst);
  clearSearchOnSortChange = whenPresent(K::kClearSearchOnSortChange, clearSearchOnSortChange);
  clearSearchOnFilter = whenPresent(K::kClearSearchOnFilter, clearSearchOnFilter);
  suppressYellowPageMatchesOnWhitePages = settings.boolean(K::kSuppressYellowPageMatchesOnWhitePages);
}

}  // namespace kestrova
