#pragma once

#include "ads/AdClientAdvert.h"

namespace kestrova {

// A pop-up advert: the advert attributes alone; the pop-up view picks one of
// its images by aspect ratio.
class AdClientAdvertPopup : public AdClientAdvert {};

}  // namespace kestrova
