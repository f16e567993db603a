#pragma once

#include "platform/ui/Image.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The viewer's pictures from the application's resources.
class QVResourceImage {
 public:
  // The picture in the resource file `path`.`type`, where the path may lead
  // through a resource folder ("QVPhotoBrowser.bundle/ImageError", "png");
  // none when the file is missing or is not a picture.
  static std::optional<Image> imageForResourcePath(std::string_view path, std::string_view type);
  // Picture `name` of the viewer's resource folder "QVPhotoBrowser.bundle", of
  // type "png"; when the file is missing, an image of that name alone (which
  // the text presentation still reads).
  static Image bundleImage(std::string_view name);
  // A fully transparent picture of `size` at the screen's scale.
  static Image clearImageWithSize(Size size);
};

}  // namespace kestrova
