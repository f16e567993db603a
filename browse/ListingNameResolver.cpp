/*
 * Resolves a listing id through the registry: the id gives a database name, that name gives an
 * index, the index opens the resolver's own copy of the location, and the record is read in the
 * full whole-name format. Found names are cached together with the location's display name; hidden
 * names are not. resolveAll() sets walking_ so openLocation() reuses each location opened during
 * the walk, and the walk's locations are dropped at its end.
 */
#include "browse/ListingNameResolver.h"

#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "engine/LocationView.h"
#include "engine/RecordClass.h"

#include <unordered_set>

namespace kestrova {

std::shared_ptr<ContactsDBController> ListingNameResolver::registry() const {
  return registry_ ? registry_ : ContactsDBController::getController();
}

std::string ListingNameResolver::displayName(int32_t listingId) {
  if (const auto found = resolved_.find(listingId); found != resolved_.end()) return found->second.name;
  const auto registry = this->registry();
  if (!registry) return kUnknown;
  const auto dbName = registry->getDatabaseForListingId(listingId);
  // A missing database name and an unknown one both end as index -1 and kUnknown.
  const int64_t index = dbName ? registry->getIndexForDatabaseName(*dbName) : -1;
  if (index < 0) return kUnknown;
  const auto db = openLocation(*registry, index);
  if (!db) return kUnknown;
  const std::string name = readName(*db, listingId).value_or(kUnknown);
  // A hidden name is looked up again next time: its location may come back.
  if (!isHidden(name)) resolved_[listingId] = Resolved{name, db->getDatabaseDisplayName()};
  return name;
}

std::optional<std::string> ListingNameResolver::locationName(int32_t listingId) const {
  const auto found = resolved_.find(listingId);
  if (found == resolved_.end()) return std::nullopt;
  return found->second.locationName;
}

std::shared_ptr<ListingDB> ListingNameResolver::openLocation(ContactsDBController& registry, int64_t index) {
  if (const auto open = walkLocations_.find(index); open != walkLocations_.end()) return open->second;
  auto db = ContactsDBController::openDatabaseDirect(registry, index).db;
  // Every open is counted, including ones that fail and, outside a walk, repeated opens of one
  // location.
  ++locationsOpened_;
  // A location that does not open is remembered too, so the walk tries it once.
  if (walking_) walkLocations_[index] = db;
  return db;
}

std::optional<std::string> ListingNameResolver::readName(ListingDB& db, int32_t listingId) {
  // The copy's view is reset to order 0 with no filter before the record's position is looked up
  // in it.
  db.setSortFilterOrder(0, LocationView::kNoFilter, 0);
  const int64_t record = db.getIndexForListingDbId(listingId);
  if (record < 0) return std::nullopt;
  const int64_t position = db.getVirtualIndex(record);
  if (position < 0) return std::nullopt;
  RecordClass listing;
  if (!db.getRecord(position, listing)) return std::nullopt;
  return listing.getListingDisplayName(RecordClass::kFullName, RecordClass::kListedTitles, true, true,
                                       RecordClass::kWholeName);
}

std::vector<size_t> ListingNameResolver::resolveAll(const std::vector<int32_t>& listingIds) {
  walking_ = true;
  std::vector<size_t> shown;
  for (size_t i = 0; i < listingIds.size(); ++i) {
    // Example: ids 7, 9 and 12 with 9 unknown answer positions 0 and 2, and 9 leaves the cache.
    if (isHidden(displayName(listingIds[i]))) {
      forget(listingIds[i]);
    } else {
      shown.push_back(i);
    }
  }
  walking_ = false;
  walkLocations_.clear();
  return shown;
}

void ListingNameResolver::forget(int32_t listingId) { resolved_.erase(listingId); }

void ListingNameResolver::keepOnly(const std::vector<int32_t>& listingIds) {
  const std::unordered_set<int32_t> kept(listingIds.begin(), listingIds.end());
  std::erase_if(resolved_, [&kept](const auto& entry) { return !kept.contains(entry.first); });
}

}  // namespace kestrova
