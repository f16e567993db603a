/*
 * Keeps the one process-wide browse services object in a function-local static. shared hands out
 * the pointer, null until install runs, and install replaces it or, given null, clears it.
 */
#include "shell/ListingBrowseServices.h"

namespace kestrova {
namespace {

std::shared_ptr<ListingBrowseServices>& installedBrowseServices() {
  static std::shared_ptr<ListingBrowseServices> services;
  return services;
}

}  // namespace

std::shared_ptr<ListingBrowseServices> ListingBrowseServices::shared() { return installedBrowseServices(); }

void ListingBrowseServices::install(std::shared_ptr<ListingBrowseServices> services) {
  installedBrowseServices() = std::move(services);
}

}  // namespace kestrova
