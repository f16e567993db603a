#include "shell/ListingBrowseServices.h"

namespace kestrova {
namespace {

std::shared_ptr<ListingBrowseServices>& installed() {
  static std::shared_ptr<ListingBrowseServices> services;
  return services;
}

}  // namespace

std::shared_ptr<ListingBrowseServices> ListingBrowseServices::shared() { return installed(); }

void ListingBrowseServices::install(std::shared_ptr<ListingBrowseServices> services) { installed() = std::move(services); }

}  // namespace kestrova
