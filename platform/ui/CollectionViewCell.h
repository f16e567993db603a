/*
 * A collection cell owns a content view, resized to the cell's bounds on every layout pass, and a
 * selected flag that the collection sets and reuse clears.
 */
#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kestrova {

// An item's view in a collection; reused by identifier like table cells.
class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(std::string reuseIdentifier)
      : reuseIdentifier_(std::move(reuseIdentifier)), contentView_(std::make_shared<View>()) {
    addSubview(contentView_);
  }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  // Only the flag is reset here; the collection sets selection again when it shows a reused cell.
  virtual void prepareForReuse() { selected_ = false; }

 protected:
  void layoutSubviews() override { contentView_->setFrame(bounds()); }

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  bool selected_ = false;
};

}  // namespace kestrova
