/*
 * Remembers a location's view by its database name and later puts that view back. capture copies
 * the current database's name, sort order, filter, Yellow Pages category and current record.
 * noteShownLocation records which location was current while the screen showed; switchedWhileShown
 * compares that with the current one, so restore can stand aside when the user switched. restore
 * makes the named location current through makeCurrent, reapplies the sort, filter and category,
 * and only then sets the current record.
 */
#include "browse/LocationViewCapture.h"

#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"

namespace kestrova {

LocationViewCapture LocationViewCapture::capture(ContactsDBController& registry) {
  LocationViewCapture captured;
  const auto db = registry.getDB();
  // With no current database, databaseName_ stays empty, so a later restore does nothing.
  if (!db) return captured;
  captured.databaseName_ = db->getDatabaseName();
  captured.sortOrder_ = db->getSortOrder();
  captured.filter_ = db->getCurrentFilter();
  captured.yellowPagesCategory_ = db->getCurrentYellowPagesCategory();
  captured.currentRecordNumber_ = db->getCurrentRecordNumber();
  return captured;
}

namespace {

std::optional<std::string> currentName(ContactsDBController& registry) {
  const auto db = registry.getDB();
  return db ? std::optional(db->getDatabaseName()) : std::nullopt;
}

}  // namespace

void LocationViewCapture::noteShownLocation(ContactsDBController& registry) { shownName_ = currentName(registry); }

bool LocationViewCapture::switchedWhileShown(ContactsDBController& registry) const {
  // If nothing was noted, this never counts as a switch; otherwise a different name, or no current
  // location at all, counts as one.
  return shownName_ && currentName(registry) != shownName_;
}

std::shared_ptr<ListingDB> LocationViewCapture::makeCurrent(ContactsDBController& registry,
                                                            const std::string& databaseName) {
  const int64_t index = registry.getIndexForDatabaseName(databaseName);
  // A negative index means the name is no longer installed.
  if (index < 0) return nullptr;
  // The location is opened only when it is not already the last opened one; a true answer from
  // openDatabase means the opening failed.
  if (index != registry.getLastOpenedDatabaseIndex() && registry.openDatabase(index)) return nullptr;
  auto db = registry.getDB();
  // The remembered index may name a location that no longer opens.
  return db && db->getDatabaseName() == databaseName ? db : nullptr;
}

std::shared_ptr<ListingDB> LocationViewCapture::restore(ContactsDBController& registry, bool followShownListing) const {
  if (!databaseName_ || switchedWhileShown(registry)) return nullptr;
  const auto before = registry.getDB();
  const bool stayedCurrent = before && before->getDatabaseName() == *databaseName_;
  auto db = makeCurrent(registry, *databaseName_);
  if (!db) return nullptr;
  // The listing is read before the view changes, as a record number independent of view order; -1
  // selects the captured position instead.
  const int64_t shownRecord =
      followShownListing && stayedCurrent ? db->getActualRecordNum(db->getCurrentRecordNumber()) : -1;
  db->setSortFilterOrder(sortOrder_, filter_, yellowPagesCategory_);
  if (shownRecord >= 0) {
    // Maps that listing to its place in the restored view: a listing shown at position 5 that
    // sorts to position 17 becomes current record 17.
    db->setCurrentRecordNumber(db->getVirtualIndex(shownRecord));
  } else {
    db->setCurrentRecordNumber(currentRecordNumber_);
  }
  return db;
}

}  // namespace kestrova
