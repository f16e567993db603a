/*
 * Builds a banner from all of its fields at once and formats it for display. The matching numbers
 * and the image info start empty and are set afterwards.
 */
#include "engine/BannerInfo.h"

#include <fmt/core.h>

namespace kestrova {

BannerInfo::BannerInfo(int32_t id, int32_t dbId, uint64_t phone, int32_t showValue, bool showHomeScreen,
                       std::string lineOne, std::string lineTwo, int32_t backColor, int32_t textColorOne,
                       int32_t textColorTwo)
    : showHomeScreen_(showHomeScreen),
      id_(id),
      dbId_(dbId),
      showValue_(showValue),
      backColor_(backColor),
      textColorOne_(textColorOne),
      textColorTwo_(textColorTwo),
      phone_(phone),
      lineOne_(std::move(lineOne)),
      lineTwo_(std::move(lineTwo)) {}

// The phone is printed as a decimal number, so a banner that has no phone shows "… | … | 0".
std::string BannerInfo::description() const { return fmt::format("{} | {} | {}", lineOne_, lineTwo_, phone_); }

}  // namespace kestrova
