#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kestrova {

// A table row's view. Tables reuse cells by identifier: a cell that scrolls
// out of sight is kept and, before it is handed out again, prepareForReuse runs.
class TableViewCell : public View {
 public:
  enum class Style { Default, Subtitle, Value1, Value2 };
  enum class Accessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
  enum class SelectionStyle { None, Blue, Gray, Default };

  TableViewCell(Style style, std::string reuseIdentifier);
  static std::shared_ptr<TableViewCell> make(Style style, std::string reuseIdentifier) {
    return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
  }

  Style style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // The labels and image view, made on first use inside the content view.
  Label& textLabel();
  Label& detailTextLabel();
  ImageView& imageView();
  bool hasTextLabel() const { return textLabel_ != nullptr; }
  bool hasDetailTextLabel() const { return detailLabel_ != nullptr; }
  const std::shared_ptr<View>& contentView() { return contentView_; }

  Accessory accessoryType() const { return accessory_; }
  void setAccessoryType(Accessory accessory) { accessory_ = accessory; }
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  // Content shifted right by level x width points (no effect on the layout here).
  int indentationLevel() const { return indentationLevel_; }
  void setIndentationLevel(int level) { indentationLevel_ = level; }
  float indentationWidth() const { return indentationWidth_; }
  void setIndentationWidth(float width) { indentationWidth_ = width; }
  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false) { highlighted_ = highlighted; }

  // Runs before the table hands the cell out again.
  virtual void prepareForReuse();
  // Runs once when a cell is made from a layout resource, after its outlets are built.
  virtual void awakeFromLayout() {}

 protected:
  void layoutSubviews() override;

 private:
  Style style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> accessoryView_;
  Accessory accessory_ = Accessory::None;
  SelectionStyle selectionStyle_ = SelectionStyle::Default;
  int indentationLevel_ = 0;
  float indentationWidth_ = 10;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace kestrova
