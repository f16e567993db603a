#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {

class ContactsDBController;
class ListingDB;

// Turns listing ids into what the favourites and recents screens show: the
// listing's display name (last name first, with the listing's titles and the
// maiden name) and the display name of the installed location that holds it,
// found through the registry's listing-id index and read from a copy of that
// location opened for this resolver alone.
//
// Names found are kept for the resolver's life, until forgotten; an id that
// resolves to nothing is not kept, so it shows again once its location is
// installed. Within one resolveAll() each location opens at most once.
// Main thread only.
class ListingNameResolver {
 public:
  // The name of a listing that cannot be found.
  static constexpr const char* kUnknown = "Unknown";

  // Over a registry of its own; none: the installed registry at each call.
  explicit ListingNameResolver(std::shared_ptr<ContactsDBController> registry = nullptr)
      : registry_(std::move(registry)) {}

  // The listing's display name; kUnknown when no installed location holds
  // the listing, the location does not open, or its record cannot be read.
  std::string displayName(int32_t listingId);
  // The display name of the location the listing's name was found in; none
  // while the name is not known.
  std::optional<std::string> locationName(int32_t listingId) const;
  // True when the name is one a screen hides: unknown or empty.
  static bool isHidden(const std::string& name) { return name.empty() || name == kUnknown; }

  // Resolves every id, in order, and answers the positions of those whose
  // names are shown; the others are forgotten. Each location opens at most
  // once for the whole walk.
  std::vector<size_t> resolveAll(const std::vector<int32_t>& listingIds);
  void forget(int32_t listingId);
  // Forgets every id that `listingIds` does not hold.
  void keepOnly(const std::vector<int32_t>& listingIds);

  // How many locations this resolver has opened so far.
  int64_t locationsOpened() const { return locationsOpened_; }

 private:
  struct Resolved {
    std::string name;
    std::string locationName;
  };

  std::shared_ptr<ContactsDBController> registry() const;
  // The location at a database index: the copy opened for this walk, or a
  // new one (kept for the walk while one runs).
  std::shared_ptr<ListingDB> openLocation(ContactsDBController& registry, int64_t index);
  static std::optional<std::string> readName(ListingDB& db, int32_t listingId);

  std::shared_ptr<ContactsDBController> registry_;
  std::unordered_map<int32_t, Resolved> resolved_;
  // Locations opened during resolveAll(), by database index; empty otherwise.
  std::map<int64_t, std::shared_ptr<ListingDB>> walkLocations_;
  bool walking_ = false;
  int64_t locationsOpened_ = 0;
};

}  // namespace kestrova
