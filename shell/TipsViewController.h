#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"
#include "shell/Tip.h"
#include "shell/TipController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrova {

// The tips screen: every tip's heading as a row, with the detail of the
// expanded tips in a row right under their heading. Tapping a heading
// expands or collapses it; tapping a detail does nothing. Opened from the
// menu with the first tip expanded, or from the home screen's tip alert with
// the tips of one number expanded.
class TipsViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Tips";
  static constexpr char kHeadingRow = 'h';
  static constexpr char kDetailRow = 'd';
  static constexpr const char* kHeadingCellIdentifier = "tipHeadingCell";
  static constexpr const char* kDetailCellIdentifier = "tipDetailCell";

  // -1 opens the first tip expanded; a number expands the tips of that number
  // (none when no tip has it).
  explicit TipsViewController(int32_t expandTipNum = -1);

  // The rows: each row's tip and kind, in order.
  const std::vector<Tip>& rowTips() const { return rowTips_; }
  const std::vector<char>& rowTypes() const { return rowTypes_; }
  // Builds the rows from the controller's tips and the number to expand.
  void setUpTips();
  // A tap on a row: a heading is expanded or collapsed; a detail does nothing.
  // True when the rows changed.
  bool toggleRow(size_t row);

  const std::shared_ptr<TableView>& tipsTableView() const { return tipsTableView_; }
  const std::shared_ptr<Label>& headingLabel() const { return headingLabel_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Table.
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

 private:
  void styleForDevice();
  const Font& fontOfRow(size_t row) const;
  const std::string& textOfRow(size_t row) const;

  FontsAndColors fontsAndColors_{true};
  std::shared_ptr<TipController> tipController_;
  std::vector<Tip> rowTips_;
  std::vector<char> rowTypes_;
  Font headingFont_;
  Font detailFont_;
  int32_t tipNumToExpand_;
  SafeAreaLayout safeArea_;

  std::shared_ptr<ImageView> lightBulbImageView_;
  std::shared_ptr<Label> headingLabel_;
  std::shared_ptr<TableView> tipsTableView_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
