#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "shell/FontsAndColors.h"

#include <memory>
#include <string>

namespace kestrova {

// The row of one notice in the notifications inbox: its first picture at the
// left, the subject, the unread mark at the top right and the body under the
// subject. The pad's row is the same layout at twice the size, registered
// under its own identifier. Styled once when built; the inbox fills it in.
class NotificationsTableViewCell : public TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "notificationCell";
  static constexpr const char* kIPadReuseIdentifier = "notificationIPadCell";
  static constexpr float kRowHeight = 125;
  static constexpr float kIPadRowHeight = 250;
  // Read out by the text presentation while the notice is unread.
  static constexpr const char* kUnreadLabel = "Unread";

  // `unit`: 1 on a phone, 2 for the pad's row.
  NotificationsTableViewCell(std::string reuseIdentifier, float unit);
  static std::shared_ptr<NotificationsTableViewCell> make(bool pad);

  const std::shared_ptr<Label>& subjectLabel() const { return subjectLabel_; }
  const std::shared_ptr<ImageView>& unreadIconImageView() const { return unreadIconImageView_; }
  const std::shared_ptr<Label>& bodyLabel() const { return bodyLabel_; }
  const std::shared_ptr<ImageView>& htmlPreviewImageView() const { return htmlPreviewImageView_; }

  // White background; the subject semibold 20 (40 on the pad) in medium
  // blue, any number of lines; the body regular 16 (32) in grey, at most 7
  // lines ending in an ellipsis; the row clips what does not fit.
  void awakeFromLayout() override;

 protected:
  void layoutSubviews() override;

 private:
  float unit_;
  FontsAndColors fontsAndColors_;
  std::shared_ptr<Label> subjectLabel_;
  std::shared_ptr<ImageView> unreadIconImageView_;
  std::shared_ptr<Label> bodyLabel_;
  std::shared_ptr<ImageView> htmlPreviewImageView_;
};

}  // namespace kestrova
