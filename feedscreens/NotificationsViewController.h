#pragma once

#include "feedscreens/LumoPagesViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrova {

class NotificationsTableViewCell;

// The notifications inbox: the section list of a notifications section with
// its options, downloads, deep link and viewed marking, but one fixed-height
// row per notice (subject, body, first picture and the unread mark, drawn
// from the viewed-items store each time the row is drawn), and a tapped
// notice opens its notification page, which pages through the inbox's items.
//
// Main thread only.
class NotificationsViewController : public LumoPagesViewController {
 public:
  static constexpr const char* kScreenName = "Notifications";
  static constexpr const char* kClassName = "NotificationsViewController";

  using LumoPagesViewController::LumoPagesViewController;

  bool nibsRegistered() const { return nibsRegistered_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Registers the row kinds and takes the preview's pixel size from a row.
  void registerNibsAndSetFonts();
  // Pushes the notification page at current item `index`.
  void displayDetailForLumoPagesInfoAtIndex(int64_t index, bool inAppNotif) override;

  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;

 private:
  void takePreviewSize(const NotificationsTableViewCell& cell);

  bool nibsRegistered_ = false;
};

}  // namespace kestrova
