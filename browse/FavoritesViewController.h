#pragma once

#include "browse/FavoritesDatabase.h"
#include "browse/ListingIdsViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// The user's favourites: the listings of the group "Favorites" in the
// favourites store, each by its name and the location that holds it, in
// name order. A favourite whose name cannot be found (its location is not
// installed, or the listing is gone from it) is not shown but stays stored,
// and shows again once it can be found. Main thread only.
class FavoritesViewController : public ListingIdsViewController {
 public:
  static constexpr const char* kNibName = "FavoritesViewController";
  static constexpr const char* kTitle = "Favorites";

  FavoritesViewController();

  // Rebuilds the rows: every stored favourite whose name resolves, once
  // each, in plain code-point order of the names (capitals before small
  // letters); equal names in no particular order.
  void refresh() override;

  void viewDidLoad() override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;

 protected:
  void deleteListing(int32_t listingId) override;

 private:
  FavoritesDatabase favoritesDatabase_;
};

}  // namespace kestrova
