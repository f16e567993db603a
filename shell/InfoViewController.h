#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ListingDB;

// The facts of one installed location: the application's and the location's
// versions, a newer version on the download service, the expiry date, the
// statistics, the location's notice and the disclaimer. The screen opens its
// own copy of the location for as long as it lives and leaves the current
// location alone. A location that cannot be opened gives a screen with
// empty texts and no statistics. Everything is read once, when the view
// loads.
class InfoViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Info";
  static constexpr const char* kDisclaimerText =
      "Tarnwick Software LLC takes no responsibility whatsoever on this program and its data.\nUse at your own risk!";

  // What the screen reads of the location; all empty or zero for a location
  // that cannot be opened.
  struct Facts {
    std::string displayName;
    std::string warningText;
    std::string versionString;
    std::string dateString;
    std::optional<TimeInterval> expirationDate;
    std::string expirationDateString;
    int32_t residential = 0, commercial = 0, mosdos = 0, shul = 0;
    int32_t records = 0, companyNames = 0, lastNames = 0, firstNames = 0, spouseNames = 0, streetNames = 0;
    int64_t databaseSizeKb = 0;
    int filterCount = 0;
  };
  struct StatisticsRow {
    std::string label;
    std::string value;
    bool operator==(const StatisticsRow&) const = default;
  };

  static Facts factsOf(const ListingDB* db);
  static std::vector<StatisticsRow> statisticsRows(const Facts& facts);
  // The warning text with every backslash-n pair turned into a carriage return.
  static std::string noticeTextFrom(const std::string& warningText);
  // The first letter of every word in upper case.
  static std::string capitalised(std::string text);

  // `dbIndex` is the registry's database index (-1: none); the two version
  // codes are those of the location's entry in the location list, none when
  // it has no entry.
  explicit InfoViewController(int64_t dbIndex = -1, std::optional<int32_t> versionCode = std::nullopt,
                              std::optional<int32_t> installedVersionCode = std::nullopt);
  ~InfoViewController() override;

  void backButtonAction();
  // The text of a section's header.
  std::string headerTitle(int section) const;

  const Facts& facts() const { return facts_; }
  const std::vector<StatisticsRow>& statistics() const { return statistics_; }
  const std::string& noticeText() const { return noticeText_; }
  const std::shared_ptr<TableView>& infoTableView() const { return infoTableView_; }
  const std::shared_ptr<TableViewCell>& myAboutCell() const { return myAboutCell_; }
  const std::shared_ptr<Label>& myAppVersionLabel() const { return myAppVersionLabel_; }
  const std::shared_ptr<Label>& myDbVersionLabel() const { return myDbVersionLabel_; }
  const std::shared_ptr<Label>& myDbVersionAvailLabel() const { return myDbVersionAvailLabel_; }
  const std::shared_ptr<Label>& myExpirationLabel() const { return myExpirationLabel_; }
  const std::shared_ptr<Label>& freewareLabel() const { return freewareLabel_; }
  const std::shared_ptr<Label>& tarnwickLabel() const { return tarnwickLabel_; }
  const std::shared_ptr<Label>& copyrightLabel() const { return copyrightLabel_; }
  const std::shared_ptr<TextView>& websiteTextView() const { return websiteTextView_; }
  const std::shared_ptr<BarButtonItem>& myBackButton() const { return myBackButton_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  // The screen turns to portrait only.
  unsigned supportedInterfaceOrientations() const override { return Application::kPortraitOnly; }

  // Table.
  int numberOfSections(TableView& table) override { return 4; }
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::shared_ptr<View> viewForHeader(TableView& table, int section) override;
  std::optional<float> heightForHeader(TableView& table, int section) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  // The rows are there to read: pressing one does nothing.
  bool rowResponds(TableView&, IndexPath) override { return false; }

 private:
  void fillAboutCell();
  void layOutAboutCellForPad();
  float textRowHeight(const std::string& text, const TableView& table) const;
  std::shared_ptr<TableViewCell> textCell(TableView& table, IndexPath indexPath, const char* identifier,
                                          const std::string& text);

  FontsAndColors fontsAndColors_{true};
  SafeAreaLayout safeArea_;
  int64_t infoDbIndex_;
  std::optional<int32_t> versionCode_;
  std::optional<int32_t> installedVersionCode_;
  std::shared_ptr<ListingDB> infoDb_;
  Facts facts_;
  std::vector<StatisticsRow> statistics_;
  std::string noticeText_;

  std::shared_ptr<TableView> infoTableView_;
  std::shared_ptr<TableViewCell> myAboutCell_;
  std::shared_ptr<Label> myAppVersionLabel_, myDbVersionLabel_, myDbVersionAvailLabel_, myExpirationLabel_;
  std::shared_ptr<Label> freewareLabel_, tarnwickLabel_, copyrightLabel_;
  std::shared_ptr<TextView> websiteTextView_;
  std::shared_ptr<BarButtonItem> myBackButton_;
};

}  // namespace kestrova
