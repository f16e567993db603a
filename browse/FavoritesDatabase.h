#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The user's favourite listings: listing ids by group in the SQLite file
// Documents/favorites/favorites.db (table FAVORITES). Names are never
// stored, so a favourite outlives the update or removal of its location.
// Every operation opens the file, runs one statement with its values bound
// and closes it again, so several instances share the file safely.
// Failures are logged; none reaches the user. Main thread only.
class FavoritesDatabase {
 public:
  // The one group the program uses.
  static constexpr const char* kFavoritesGroup = "Favorites";

  // Sets up the file and table (see setDatabase); the store is usable even
  // when that failed, and each operation tries the file again.
  FavoritesDatabase();

  // Fixes the path, creates the folder, the file and the table. True when the
  // file opened and the table exists.
  bool setDatabase();
  const std::filesystem::path& databasePath() const { return favoritesDatabasePath_; }

  // A group of none means every group.
  bool checkIfListingIsInFavorites(int32_t listingId, const std::optional<std::string>& groupName) const;
  // True when the listing is in the group afterwards; a listing already there
  // is not added twice.
  bool insertListingIntoFavorites(int32_t listingId, const std::string& groupName);
  // True when the delete ran to completion, also when there was no such row.
  bool deleteListingFromFavorites(int32_t listingId, const std::optional<std::string>& groupName);
  // The group's listing ids in the order they were added.
  std::vector<int32_t> getFavoritesList(const std::optional<std::string>& groupName) const;

 private:
  std::filesystem::path favoritesDatabasePath_;
};

}  // namespace kestrova
