/*
 * Keeps the one process-wide detail services object in a function-local static. shared returns it,
 * null before install, and a later install replaces it or clears it with null.
 */
#include "shell/ListingDetailServices.h"

namespace kestrova {
namespace {

std::shared_ptr<ListingDetailServices>& installedDetailServices() {
  static std::shared_ptr<ListingDetailServices> services;
  return services;
}

}  // namespace

std::shared_ptr<ListingDetailServices> ListingDetailServices::shared() { return installedDetailServices(); }

void ListingDetailServices::install(std::shared_ptr<ListingDetailServices> services) {
  installedDetailServices() = std::move(services);
}

}  // namespace kestrova
