/*
 * Builds a table row cell that starts at 320 by 44 points with a content view as its subview. The
 * text label, detail label and image view are created inside the content view on first access, and
 * each creation marks the layout for redoing. layoutSubviews reserves the accessory space on the
 * right, places the image at the left and fits the labels after it.
 */
#include "platform/ui/TableViewCell.h"

namespace kestrova {

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect(0, 0, 320, 44))) {
  addSubview(contentView_);
}

Label& TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return *textLabel_;
}

Label& TableViewCell::detailTextLabel() {
  if (!detailLabel_) {
    detailLabel_ = std::make_shared<Label>();
    // Subtitle detail text is 12 points; every other style gets 17.
    detailLabel_->setFont(Font::system(style_ == Style::Subtitle ? 12 : 17));
    detailLabel_->setTextColor(Color::gray());
    contentView_->addSubview(detailLabel_);
    setNeedsLayout();
  }
  return *detailLabel_;
}

ImageView& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return *imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  // The old accessory view leaves the cell first; passing null only removes it.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::prepareForReuse() {
  // Labels, image and accessory keep their contents; only selection and highlight reset.
  selected_ = false;
  highlighted_ = false;
}

void TableViewCell::layoutSubviews() {
  const Rect b = bounds();
  // Example: a 24-wide accessory view reserves 34 points; with no view but a non-None accessory
  // type, 30.
  const float accessoryWidth = accessoryView_ ? accessoryView_->frame().width() + 10
                               : accessory_ != Accessory::None ? 30 : 0;
  contentView_->setFrame(Rect(0, 0, b.width() - accessoryWidth, b.height()));
  if (accessoryView_) {
    const Rect a = accessoryView_->frame();
    accessoryView_->setFrame(Rect(b.width() - a.width() - 10, (b.height() - a.height()) / 2, a.width(), a.height()));
  }
  float x = 15;
  // An empty image takes no space, so the labels start at 15.
  if (imageView_ && !imageView_->image().isEmpty()) {
    const Size s = imageView_->image().size;
    imageView_->setFrame(Rect(x, (b.height() - s.height) / 2, s.width, s.height));
    x += s.width + 15;
  }
  // Example: 320 wide, no accessory, 40-wide image gives x = 70 and width = 235; narrow cells
  // clamp to zero.
  const float width = std::max(0.0f, contentView_->frame().width() - x - 15);
  // Labels split into top and bottom halves only in Subtitle style with a detail label made;
  // otherwise both share the full height.
  const bool stacked = style_ == Style::Subtitle && detailLabel_;
  if (textLabel_) textLabel_->setFrame(stacked ? Rect(x, 4, width, b.height() / 2 - 4) : Rect(x, 0, width, b.height()));
  if (detailLabel_) {
    detailLabel_->setFrame(stacked ? Rect(x, b.height() / 2, width, b.height() / 2 - 4) : Rect(x, 0, width, b.height()));
  }
}

}  // namespace kestrova
