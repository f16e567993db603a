#include "shell/ListingDetailServices.h"

namespace kestrova {
namespace {

std::shared_ptr<ListingDetailServices>& installed() {
  static std::shared_ptr<ListingDetailServices> services;
  return services;
}

}  // namespace

std::shared_ptr<ListingDetailServices> ListingDetailServices::shared() { return installed(); }

void ListingDetailServices::install(std::shared_ptr<ListingDetailServices> services) { installed() = std::move(services); }

}  // namespace kestrova
