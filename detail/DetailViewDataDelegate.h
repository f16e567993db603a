#pragma once

#include "detail/DownloadListingDelegate.h"

namespace kestrova {

// The detail screen as its adapter's delegate: told when a fetch the adapter
// started has ended. Optional.
class DetailViewDataDelegate {
 public:
  virtual ~DetailViewDataDelegate() = default;
  virtual void listingDownloadDone(const ListingDownloadResult& result) {}
};

}  // namespace kestrova
