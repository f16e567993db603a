#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "viewer/QVPhotoProtocol.h"

#include <memory>

namespace kestrova {

// The bar under a page that shows its photo's caption: white, centred text
// in the application's regular font (13 points, 26 on an iPad) on a black
// translucent bar, as many lines as the text needs.
class QVCaptionView : public Toolbar {
 public:
  static constexpr float kLabelInset = 10;
  static constexpr float kVerticalPadding = 20;

  explicit QVCaptionView(std::shared_ptr<QVPhotoProtocol> photo);
  static std::shared_ptr<QVCaptionView> make(std::shared_ptr<QVPhotoProtocol> photo) {
    return std::make_shared<QVCaptionView>(std::move(photo));
  }

  const std::shared_ptr<QVPhotoProtocol>& photo() const { return photo_; }
  const std::shared_ptr<Label>& label() const { return label_; }
  // Width w; height = the caption's height at width w - 20, rounded up, plus 20.
  Size sizeThatFits(Size available) const override;

 protected:
  void layoutSubviews() override;

 private:
  void setupCaption();

  std::shared_ptr<QVPhotoProtocol> photo_;
  std::shared_ptr<Label> label_;
};

}  // namespace kestrova
