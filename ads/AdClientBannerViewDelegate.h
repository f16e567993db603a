#pragma once

#include <string>

namespace kestrova {

// Told when a person taps a banner strip. Optional.
class AdClientBannerViewDelegate {
 public:
  virtual ~AdClientBannerViewDelegate() = default;
  // The tapped advert's id as signed decimal text.
  virtual void bannerClicked(const std::string& advertId) {}
};

}  // namespace kestrova
