#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class ContactsDBController;
class ListingDB;

// The shared view of the registry's current location as a screen found it:
// which location, its sort order, filter, Yellow Pages category and current
// record. Screens that open listings by id hand them to a detail screen that
// makes the listing's location current and changes its view; they capture
// the view when they load and give it back when they leave.
//
// The captured location is named by its database name, so a reordering or
// a reopening in between does not send the values to another location.
// Main thread only.
class LocationViewCapture {
 public:
  // Nothing captured: restoring does nothing.
  LocationViewCapture() = default;
  // The registry's current location (opening the remembered one when none
  // is open) and its view; nothing when no location opens.
  static LocationViewCapture capture(ContactsDBController& registry);

  bool isEmpty() const { return !databaseName_; }
  const std::optional<std::string>& databaseName() const { return databaseName_; }
  int32_t sortOrder() const { return sortOrder_; }
  int32_t filter() const { return filter_; }
  int64_t yellowPagesCategory() const { return yellowPagesCategory_; }
  int64_t currentRecordNumber() const { return currentRecordNumber_; }

  // Notes the location current while the screen shows (at each appearance,
  // and after the screen itself makes another one current). A location made
  // current while the screen was shown, by the user through the side menu,
  // is the user's choice: restoring then leaves it alone.
  void noteShownLocation(ContactsDBController& registry);
  bool switchedWhileShown(ContactsDBController& registry) const;

  // Makes the named location the current one unless it already is. None
  // when it is no longer installed or does not open; the current location
  // then stays as it was.
  static std::shared_ptr<ListingDB> makeCurrent(ContactsDBController& registry, const std::string& databaseName);

  // Gives the captured location back its view, making it current again
  // first when another location is. The current record becomes the captured
  // one; with `followShownListing`, a location that stayed current keeps the
  // listing it has as its current record, at that listing's place in the
  // restored view. Does nothing when nothing was captured or the location
  // does not open, or when the user switched locations while the screen was
  // shown. Answers the location restored.
  std::shared_ptr<ListingDB> restore(ContactsDBController& registry, bool followShownListing = false) const;

 private:
  std::optional<std::string> databaseName_;
  int32_t sortOrder_ = 0;
  int32_t filter_ = 16;
  int64_t yellowPagesCategory_ = 0;
  int64_t currentRecordNumber_ = 0;
  std::optional<std::string> shownName_;
};

}  // namespace kestrova
