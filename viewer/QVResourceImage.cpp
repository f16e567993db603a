/*
 * Finds the viewer's pictures in the application's resource folder: a relative path is joined onto
 * that folder one part at a time, a picture of the viewer's own resource folder falls back to an
 * image known by name alone, and a transparent picture is made at the screen's scale.
 */
#include "viewer/QVResourceImage.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageFile.h"

#include <filesystem>
#include <string>

namespace kestrova {

std::optional<Image> QVResourceImage::imageForResourcePath(std::string_view path, std::string_view type) {
  std::filesystem::path file = Bundle::resourceFolder();
  size_t start = 0;
  // Each slash-separated part is checked before it is joined; an empty part, "." or ".." rejects
  // the whole path, so "", "/a", "a//b" and "a/" all give none.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    file /= std::string(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // "ImageError" with type "png" becomes "ImageError.png"; an empty type leaves the name as it is.
  if (!type.empty()) file += "." + std::string(type);
  return ImageFile::load(file);
}

Image QVResourceImage::bundleImage(std::string_view name) {
  if (auto image = imageForResourcePath("QVPhotoBrowser.bundle/" + std::string(name), "png")) return *image;
  return Image::named(std::string(name) + ".png");
}

Image QVResourceImage::clearImageWithSize(Size size) {
  Image clear = Image::named("clear", size);
  clear.scale = Application::shared().screenScale();
  return clear;
}

}  // namespace kestrova
