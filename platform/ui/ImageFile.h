#pragma once

#include "platform/ui/Image.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova {

// Loading a picture from a file, as far as a toolkit that draws nothing needs
// it: the file must be a PNG, GIF or JPEG whose header gives its size. The
// image is named after the file and measured in pixels at scale 1.
class ImageFile {
 public:
  // None when the file is missing, too large, or not a picture of a known kind.
  static std::optional<Image> load(const std::filesystem::path& file);
  // The pixel size from a picture's first bytes; none when they are not one.
  static std::optional<Size> pixelSize(std::string_view bytes);
};

}  // namespace kestrova
