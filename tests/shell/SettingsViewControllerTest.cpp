/*
 * Tests for the settings screen. Its switches, recent-type segments and recent-count slider load
 * from user defaults and can be driven by touch, script and keyboard. Values are written back only
 * by the Update Settings button, which then trims both recent lists. TrimRecorder shows that the
 * new maximum is already stored when each trim runs. Further tests cover out-of-range maxima, the
 * slider's value label, the information alerts and a triple tap.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TerminalDriver.h"
#include "shell/AppSettings.h"
#include "shell/SettingsViewController.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingShellServices.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrova {
namespace {

using test::PresentedAlerts;

// Records the recents maximum the store holds when each trim runs.
class TrimRecorder : public test::RecordingShellServices {
 public:
  // Calls the recording base first, then notes the maximum AppSettings reads at that moment.
  void deleteOldestListingsIfMaxReachedForAction(const std::string& action) override {
    RecordingShellServices::deleteOldestListingsIfMaxReachedForAction(action);
    maximumAtTrim.push_back(AppSettings().recentMax());
  }
  std::vector<int32_t> maximumAtTrim;
};

class SettingsViewControllerTest : public test::ShellScreenTest {
 protected:
  void open() {
    show(std::make_shared<ViewController>("HomeViewController"));
    screen_ = std::make_shared<SettingsViewController>();
    frontStack()->push(screen_, false);
    drain();
  }
  // Maps each row key that has a switch to its state. Rows without a switch are left out.
  std::map<std::string, bool> switches() const {
    std::map<std::string, bool> on;
    for (const auto& row : SettingsViewController::rows()) {
      if (auto toggle = screen_->toggleFor(row.key)) on[row.key] = toggle->isOn();
    }
    return on;
  }

  std::shared_ptr<SettingsViewController> screen_;
};

TEST_F(SettingsViewControllerTest, AFreshInstallationShowsTheDefaults) {
  open();
  EXPECT_EQ(screen_->title(), "Settings");
  EXPECT_EQ(switches(), (std::map<std::string, bool>{{"OldStyleSearch", false},
                                                     {"OldStyleAddressSearch", false},
                                                     {"SmartSearch", true},
                                                     {"SmartReplace", true},
                                                     {"SmartReplaceSortExactFirst", true},
                                                     {"ClearSearchOnSortChange", false},
                                                     {"ClearSearchOnFilter", false},
                                                     {"SingleLineRowsInWhitePages", false},
                                                     {"SuppressYellowPageMatchesOnWhitePages", false},
                                                     {"EnableAlertsShul", true},
                                                     {"DisplayTips", true}}));
  // Segment 0 is Views, and the slider starts at 20.
  EXPECT_EQ(screen_->recentTypeSegmentedControl()->selectedSegmentIndex(), 0);
  EXPECT_EQ(screen_->recentCountSlider()->value(), 20);
  EXPECT_EQ(screen_->recentCountSliderLabel()->text(), "20");
  ASSERT_FALSE(AnalyticsClient::shared().screens().empty());
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenClass, "SettingsViewController");
  // The save order places RecentType and RecentMax between the alerts switch and DisplayTips.
  EXPECT_EQ(SettingsViewController::saveOrder(),
            (std::vector<std::string>{"OldStyleSearch", "OldStyleAddressSearch", "SmartSearch", "SmartReplace",
                                      "SmartReplaceSortExactFirst", "ClearSearchOnSortChange", "ClearSearchOnFilter",
                                      "SingleLineRowsInWhitePages", "SuppressYellowPageMatchesOnWhitePages",
                                      "EnableAlertsShul", "RecentType", "RecentMax", "DisplayTips"}));
}

// The recent-type control is tinted in the theme's gray and its segment
// titles use the theme's face, larger on a pad.
TEST_F(SettingsViewControllerTest, TheRecentTypeControlTakesTheThemesGrayAndFace) {
  for (const bool pad : {false, true}) {
    auto info = Device::current();
    info.idiom = pad ? DeviceIdiom::Pad : DeviceIdiom::Phone;
    Device::set(info);
    // The screen is opened again for each idiom so its fonts are set for that device.
    open();
    const auto& control = *screen_->recentTypeSegmentedControl();
    const Color gray = FontsAndColors().grayTextColor();
    EXPECT_EQ(control.tintColor(), gray);
    for (size_t segment : {size_t{0}, size_t{1}}) {  // the first is selected
      // The font is 21 points on a pad and 14 on a phone.
      EXPECT_EQ(control.titleFont(segment), (Font{"SourceSansPro-Regular", pad ? 21.0f : 14.0f}));
      EXPECT_EQ(control.titleColor(segment), gray);
    }
  }
}

// From the keyboard: each switch on the line of its name, pressed by that
// name; the slider reached with the cursor and moved with left and right.
TEST_F(SettingsViewControllerTest, EveryControlCanBeDrivenFromTheKeyboard) {
  open();
  std::ostringstream out;
  // Script output goes to out, and any waits advance the test clock.
  ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
  Error error;
  ASSERT_TRUE(runner.runLine("tap \"Smart Replace\"", &error)) << error.message;
  const std::string shown = out.str();
  // Smart Replace starts on, so one tap turns it off.
  EXPECT_NE(shown.find("\n  Smart Replace [ ] [About Smart Replace]\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n  Recent Type < *Views* | Actions > [About Recent Type]\n"), std::string::npos);
  EXPECT_NE(shown.find("\n  <20>\n"), std::string::npos);

  TerminalDriver terminal(window(), out);
  // Moves down until the cursor marker sits on the slider, giving up once the cursor reaches 60.
  while (terminal.frame().find("> <") == std::string::npos && terminal.cursor() < 60) {
    terminal.handle({TerminalDriver::Key::Down, ""});
  }
  ASSERT_NE(terminal.frame().find("> <20>"), std::string::npos) << terminal.frame();
  // Five right presses move the value from 20 to 25, one step each.
  for (int i = 0; i < 5; ++i) terminal.handle({TerminalDriver::Key::Right, ""});
  EXPECT_EQ(screen_->recentCountSliderLabel()->text(), "25");
  // A value of 35.9 shows and saves as 35, because it is cut rather than rounded.
  ASSERT_TRUE(runner.runLine("slide \"Recent Count\" 35.9", &error)) << error.message;
  EXPECT_EQ(screen_->recentCountSliderLabel()->text(), "35");
  // Values are written only at this point.
  ASSERT_TRUE(runner.runLine("tap \"Update Settings\"", &error)) << error.message;
  EXPECT_FALSE(AppSettings().boolean("SmartReplace"));
  EXPECT_EQ(AppSettings().recentMax(), 35);
}

TEST_F(SettingsViewControllerTest, StoredValuesAreShownAndTheUpdateWritesEveryControl) {
  UserDefaults& store = UserDefaults::standard();
  store.setBool("SmartSearch", false);
  store.setBool("OldStyleSearch", true);
  store.setBool("DisplayTips", false);
  // The stored values differ from the defaults so that each one can be seen loading.
  store.setString("RecentType", "Actions");
  store.setInteger("RecentMax", 35);
  open();
  EXPECT_FALSE(screen_->toggleFor("SmartSearch")->isOn());
  EXPECT_TRUE(screen_->toggleFor("OldStyleSearch")->isOn());
  EXPECT_FALSE(screen_->toggleFor("DisplayTips")->isOn());
  EXPECT_EQ(screen_->recentTypeSegmentedControl()->selectedSegmentIndex(), 1);
  EXPECT_EQ(screen_->recentCountSliderLabel()->text(), "35");

  // Both changed and untouched controls are written on update.
  screen_->toggleFor("ClearSearchOnFilter")->toggle();
  screen_->recentTypeSegmentedControl()->tapSegment(0);
  screen_->recentCountSlider()->slideTo(35.9f);
  EXPECT_EQ(screen_->recentCountSliderLabel()->text(), "35");
  ASSERT_TRUE(screen_->updateSettingsButton()->tap());
  EXPECT_TRUE(store.boolForKey("ClearSearchOnFilter"));
  EXPECT_FALSE(store.boolForKey("SmartSearch"));
  EXPECT_TRUE(store.boolForKey("SmartReplace"));  // written although never stored before
  EXPECT_TRUE(store.contains("EnableAlertsShul"));
  EXPECT_EQ(store.stringForKey("RecentType"), "Views");
  EXPECT_EQ(store.integerForKey("RecentMax"), 35);
  EXPECT_FALSE(store.boolForKey("DisplayTips"));
  // Both lists are trimmed, viewed before clicked, and the screen pops back with animation.
  EXPECT_EQ(services().recentTrims, (std::vector<std::string>{"Viewed", "Clicked"}));
  EXPECT_EQ(frontStack()->viewControllers().size(), 1u);
  EXPECT_TRUE(frontStack()->transitions().back().animated);
}

TEST_F(SettingsViewControllerTest, ARecentMaximumOutOfRangeShowsAndSaves20AndTrimsToIt) {
  auto recorder = std::make_shared<TrimRecorder>();
  ListingBrowseServices::install(recorder);
  // 150 lies outside the 0 to 100 range, so 20 is shown and saved, and both trims see 20.
  UserDefaults::standard().setInteger("RecentMax", 150);
  open();
  EXPECT_EQ(screen_->recentCountSlider()->value(), 20);
  screen_->updateButtonPressed();
  EXPECT_EQ(UserDefaults::standard().integerForKey("RecentMax"), 20);
  EXPECT_EQ(recorder->recentTrims, (std::vector<std::string>{"Viewed", "Clicked"}));
  EXPECT_EQ(recorder->maximumAtTrim, (std::vector<int32_t>{20, 20}));

  // -3 also falls back to 20, while 0, at the bottom of the range, is kept.
  UserDefaults::standard().setInteger("RecentMax", -3);
  open();
  EXPECT_EQ(screen_->recentCountSliderLabel()->text(), "20");
  screen_->recentCountSlider()->slideTo(0);
  screen_->updateButtonPressed();
  EXPECT_EQ(UserDefaults::standard().integerForKey("RecentMax"), 0);
  EXPECT_EQ(recorder->maximumAtTrim.back(), 0);
}

TEST_F(SettingsViewControllerTest, LeavingAnyOtherWayStoresNothing) {
  open();
  // Leaving through the menu button and a pop leaves the edits unsaved and nothing trimmed.
  screen_->toggleFor("SmartReplace")->toggle();
  screen_->recentCountSlider()->slideTo(80);
  screen_->menuButton()->tap();
  frontStack()->popToRoot(false);
  drain();
  EXPECT_FALSE(UserDefaults::standard().contains("SmartReplace"));
  EXPECT_FALSE(UserDefaults::standard().contains("RecentMax"));
  EXPECT_TRUE(services().recentTrims.empty());
}

TEST_F(SettingsViewControllerTest, TheValueLabelFollowsTheThumb) {
  open();
  auto slider = screen_->recentCountSlider();
  const auto label = screen_->recentCountSliderLabel();
  slider->slideTo(0);
  const float atZero = label->center().x;
  slider->slideTo(100);
  const float atMaximum = label->center().x;
  // The label sits 14 points inside the slider's ends at values 0 and 100, and 8 points above the
  // slider's top.
  EXPECT_FLOAT_EQ(atZero, slider->frame().minX() + 14);
  EXPECT_FLOAT_EQ(atMaximum, slider->frame().maxX() - 14);
  EXPECT_FLOAT_EQ(label->center().y, slider->frame().minY() - 8);
}

TEST_F(SettingsViewControllerTest, InformationAlertsAndTheTripleTap) {
  open();
  // Row 6's information button shows an alert with a single button.
  screen_->infoButtonOfRow(6)->tap();
  auto alert = PresentedAlerts::last();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Clear Search on Fitler");
  EXPECT_EQ(alert->buttons().size(), 1u);
  alert->press("OK");
  // Row 11's alert explains the recent count and its range of 0 to 100.
  screen_->infoButtonOfRow(11)->tap();
  EXPECT_EQ(PresentedAlerts::last()->message(),
            "This option controls how many listings should be saved to your Recents list.  You can choose to see "
            "between 0 and 100 recent listings.");
  ASSERT_TRUE(PresentedAlerts::press("OK"));

  DeviceInfo device;
  device.advertisingIdentifier = "1e2d3c4b-0000-4000-8000-00000000abcd";
  Device::set(device);
  UserDefaults::standard().setString("DeviceToken", "0AFF12");
  auto& recognizers = screen_->oldStyleSearchLabel()->gestureRecognizers();
  ASSERT_EQ(recognizers.size(), 1u);
  auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(recognizers[0]);
  ASSERT_TRUE(tap);
  // Two taps leave the last alert unchanged. Three taps show the advertising id in upper case
  // along with the device token.
  tap->tap(2);
  EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "Recent Count");  // two taps do nothing
  tap->tap(3);
  EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "Device Info");
  EXPECT_EQ(PresentedAlerts::last()->message(),
            "Advertising Id: 1E2D3C4B-0000-4000-8000-00000000ABCD\nDevice Token: 0AFF12");
  // The device token shown in the alert must not reach the log.
  for (const auto& line : logLines()) EXPECT_EQ(line.find("0AFF12"), std::string::npos) << line;
}

}  // namespace
}  // namespace kestrova
