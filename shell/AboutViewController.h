#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <memory>
#include <string>

namespace kestrova {

// The application's version and credits: five one-row sections (version, a
// spacer, the maker's credit, the product's web address, the icon credit).
// Only the address row acts: it opens the product's site in the browser.
class AboutViewController : public ViewController,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "About";
  static constexpr const char* kCellIdentifier = "Cell";
  static constexpr int kAddressSection = 3;

  AboutViewController();

  // The text of a section's row.
  std::string textForSection(int section) const;

  const std::shared_ptr<TableView>& aboutTableView() const { return aboutTableView_; }
  const std::shared_ptr<ImageView>& quillaryIconImageView() const { return quillaryIconImageView_; }
  const std::shared_ptr<Label>& quillaryLabel() const { return quillaryLabel_; }
  const std::shared_ptr<Label>& separatorLabel() const { return separatorLabel_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Table.
  int numberOfSections(TableView& table) override { return 5; }
  int numberOfRows(TableView& table, int section) override { return 1; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;
  // Only the web address opens something; the other rows are there to read.
  bool rowResponds(TableView&, IndexPath indexPath) override { return indexPath.section == kAddressSection; }

 private:
  FontsAndColors fontsAndColors_{true};
  SafeAreaLayout safeArea_;
  std::shared_ptr<ImageView> quillaryIconImageView_;
  std::shared_ptr<Label> quillaryLabel_;
  std::shared_ptr<Label> separatorLabel_;
  std::shared_ptr<TableView> aboutTableView_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
