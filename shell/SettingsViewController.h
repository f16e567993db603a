#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// The settings: how the list screens search and show listings, shul alerts,
// tips, and what the recents list keeps. The controls show the stored values
// (with the keys' absent values) and change freely; the update button writes
// all thirteen at once, in a fixed order, trims the recents store to the new
// maximum and closes. Leaving any other way stores nothing. Every row has an
// information button; three taps on the first label show the device's
// advertising id and push token (shown, never logged).
class SettingsViewController : public ViewController, public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Settings";

  // One row: its label text, the key it saves to and its information alert.
  struct Row {
    const char* labelText;
    const char* key;
    const char* infoTitle;
    const char* infoMessage;
  };
  // The thirteen rows in their order.
  static const std::array<Row, 13>& rows();

  SettingsViewController();

  // The keys in the order the update button writes them.
  static std::vector<std::string> saveOrder();

  void updateButtonPressed();
  void recentCountSliderValueChanged();
  void tripleTapDetected();
  // The information alert of row `row` (0 for the first).
  void infoButtonPressed(size_t row);

  // The switch of a row's key; none for the recent type and count rows.
  std::shared_ptr<Switch> toggleFor(const std::string& key) const;
  const std::shared_ptr<SegmentedControl>& recentTypeSegmentedControl() const { return recentTypeSegmentedControl_; }
  const std::shared_ptr<Slider>& recentCountSlider() const { return recentCountSlider_; }
  const std::shared_ptr<Label>& recentCountSliderLabel() const { return recentCountSliderLabel_; }
  const std::shared_ptr<Label>& oldStyleSearchLabel() const { return labels_[0]; }
  const std::shared_ptr<Label>& labelOfRow(size_t row) const { return labels_.at(row); }
  const std::shared_ptr<Button>& infoButtonOfRow(size_t row) const { return infoButtons_.at(row); }
  const std::shared_ptr<Button>& updateSettingsButton() const { return updateSettingsButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ScrollView>& settingsScrollView() const { return settingsScrollView_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;

 private:
  void styleViews();
  void showStoredValues();
  Rect thumbRect() const;

  FontsAndColors fontsAndColors_;
  SafeAreaLayout safeArea_;
  std::shared_ptr<ScrollView> settingsScrollView_;
  std::vector<std::shared_ptr<Label>> labels_;
  std::vector<std::shared_ptr<Button>> infoButtons_;
  std::vector<std::pair<std::string, std::shared_ptr<Switch>>> toggles_;
  std::shared_ptr<SegmentedControl> recentTypeSegmentedControl_;
  std::shared_ptr<Slider> recentCountSlider_;
  std::shared_ptr<Label> recentCountSliderLabel_;
  std::shared_ptr<Button> updateSettingsButton_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
