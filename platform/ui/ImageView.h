/*
 * A view that holds a normal image, a highlighted image and a content mode as plain values. Its
 * fitting size is the image's own size.
 */
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace kestrova {

// Shows an image (a value; nothing is drawn).
class ImageView : public View {
 public:
  enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

  explicit ImageView(Rect frame = {}, Image image = {}) : View(frame), image_(std::move(image)) {}

  const Image& image() const { return image_; }
  void setImage(Image image) { image_ = std::move(image); }
  const Image& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(Image image) { highlightedImage_ = std::move(image); }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  // The offered size is ignored, so a view without an image fits the empty image's zero size.
  Size sizeThatFits(Size) const override { return image_.size; }

 private:
  Image image_;
  Image highlightedImage_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
};

}  // namespace kestrova
