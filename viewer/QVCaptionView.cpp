/*
 * Builds the caption bar. The constructor fixes a 320 by 44 frame, turns touches off and adds one
 * label holding the photo's caption. layoutSubviews keeps that label kLabelInset in from each
 * side, and sizeThatFits measures the caption at that same inset width to get the bar's height.
 */
#include "viewer/QVCaptionView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"
#include "shell/FontsAndColors.h"

#include <cmath>

namespace kestrova {
namespace {

constexpr float kPhoneFontSize = 13;
constexpr float kUnlimitedHeight = 9999;

}  // namespace

QVCaptionView::QVCaptionView(std::shared_ptr<QVPhotoProtocol> photo)
    : Toolbar(Rect(0, 0, 320, 44)), photo_(std::move(photo)) {
  setUserInteractionEnabled(false);
  setBackgroundColor(Color::rgb(0, 0, 0, 0.5f));
  setupCaption();
}

void QVCaptionView::setupCaption() {
  const Rect b = bounds();
  label_ = std::make_shared<Label>(Rect(std::round(kLabelInset), 0, std::round(b.width() - 2 * kLabelInset), std::round(b.height())));
  label_->setAlignment(Label::Alignment::Center);
  label_->setNumberOfLines(0);
  label_->setTextColor(Color::white());
  const float size = Application::shared().isPad() ? 2 * kPhoneFontSize : kPhoneFontSize;
  label_->setFont(Font{FontsAndColors().fontName(), size});
  if (photo_) {
    const auto caption = photo_->caption();
    // A photo with no caption gets a single space rather than empty text; with no photo at all the
    // label gets no text here.
    label_->setText(caption ? *caption : " ");
  }
  addSubview(label_);
}

void QVCaptionView::layoutSubviews() {
  const Rect b = bounds();
  label_->setFrame(Rect(kLabelInset, 0, std::max(0.0f, b.width() - 2 * kLabelInset), b.height()));
}

Size QVCaptionView::sizeThatFits(Size available) const {
  const Font& font = label_->font();
  const int lines = label_->numberOfLines();
  // The label is set to 0 lines, so no line limit applies and 9999 is the only cap. For a caption
  // measured at 46.5 points this gives ceil(46.5) + 20 = 67.
  const float limit = lines > 0 ? TextMeasurer::lineHeight(font) * static_cast<float>(lines) : kUnlimitedHeight;
  const Size text = TextMeasurer::size(label_->text(), font, available.width - 2 * kLabelInset);
  return Size{available.width, std::ceil(std::min(text.height, limit)) + kVerticalPadding};
}

}  // namespace kestrova
