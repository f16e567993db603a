#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

// The image file names of one in-location banner, by the two sizes used.
class BannerImageInfo {
 public:
  int32_t bannerId() const { return bannerId_; }
  void setBannerId(int32_t value) { bannerId_ = value; }
  // None when the banner has no image of that size.
  const std::optional<std::string>& image320() const { return image320_; }
  void setImage320(std::optional<std::string> value) { image320_ = std::move(value); }
  const std::optional<std::string>& image480() const { return image480_; }
  void setImage480(std::optional<std::string> value) { image480_ = std::move(value); }

  bool operator==(const BannerImageInfo&) const = default;

 private:
  int32_t bannerId_ = 0;
  std::optional<std::string> image320_;
  std::optional<std::string> image480_;
};

}  // namespace kestrova
