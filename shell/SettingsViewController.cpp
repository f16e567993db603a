/*
 * Shows the search and recents preferences and stores them. The rows() table drives the screen.
 * loadView builds one row per entry, with a switch or, for recent type and recent count, a
 * segmented control or a slider, plus an information button. showStoredValues fills the controls
 * from the stored settings. updateButtonPressed writes every row back in table order, synchronizes
 * and pops the screen. The information buttons show their row's title and message. A triple tap on
 * the first row's label shows device information.
 */
#include "shell/SettingsViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/AsciiText.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/AppSettings.h"
#include "shell/ListingBrowseServices.h"
#include "shell/MenuButton.h"
#include "shell/UserDefaultsKeys.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kestrova {
namespace {

// Indices into rows(). They must match the table's order, where Recent Type is the eleventh entry
// and Recent Count the twelfth.
constexpr size_t kRecentTypeRow = 10;
constexpr size_t kRecentCountRow = 11;
constexpr float kRowHeight = 36;  // the rows and the update button fit a phone's screen
// The thumb width that thumbRect assumes when placing the count label.
constexpr float kThumbWidth = 28;
constexpr const char* kDeviceInfoTitle = "Device Info";

}  // namespace

const std::array<SettingsViewController::Row, 13>& SettingsViewController::rows() {
  // Each entry gives the label text, the settings key, and the information alert's title and
  // message. Its order fixes the rows' layout, the info button indices, saveOrder and the order of
  // writes.
  static const std::array<Row, 13> table = {{
      {"Old Style Name Search", UserDefaultsKeys::kOldStyleSearch, "Old Style Search",
       "Turn on this option to revert to the old search style when searching names in the list view.\nThe newer search "
       "style allows the user to type the first name and/or spouse name and/or last name and will display any listings "
       "in which the first, spouse, or last name begin with those search strings.\nReverting to the old (treo style) "
       "search will allow searching by last name preceded by the first letter of either the first or spouse name "
       "(based on the current sort)."},
      {"Old Style Address Search", UserDefaultsKeys::kOldStyleAddressSearch, "Old Style Search",
       "Turn on this option to revert to the old search style when searching addresses in the list view.\nThe newer "
       "search style allows the user to type any part of the address and will display any listings in which the "
       "number, street, building, or apartment begin with those search strings.\nReverting to the old style address "
       "search will allow searching by street name only."},
      {"Smart Search", UserDefaultsKeys::kSmartSearch, "Smart Search",
       "Smart Search will match all search strings to both names and addresses in the list view.  This will work in "
       "the name, spouse, or address sorts.\nTurn this option off if you only want search strings to match to names "
       "when in the name or spouse sort and to addresses when in the address sort."},
      {"Smart Replace", UserDefaultsKeys::kSmartReplace, "Smart Replace",
       "Smart Replace will take into account common mis-types, spelling errors, and alternate name spellings when "
       "displaying listings which match the search string entered."},
      {"Exact Matches First", UserDefaultsKeys::kSmartReplaceSortExactFirst, "Smart Replace",
       "When Smart Replace is used, exact matches will be displayed first, followed by listings where the names do not "
       "match exactly but match based on common mis-types, spelling errors, and alternate name spellings.  Turn this "
       "option off to display all matches alphabetically, regardless of how exactly the names match the search string "
       "entered."},
      {"Clear Search on Sort Change", UserDefaultsKeys::kClearSearchOnSortChange, "Clear Search on Sort Change",
       "Turn on this option to clear the search string when changing to a different sort order on the white pages.  "
       "When this option is off, your search string will not get cleared when switching between the name, spouse, and "
       "street sorts."},
      {"Clear Search on Filter", UserDefaultsKeys::kClearSearchOnFilter, "Clear Search on Fitler",
       "Turn on this option to clear the search string when changing to a different filter on the white pages.  When "
       "this option is off, your search string will not get cleared when switching to a different filter."},
      {"Single Line White Page Rows", UserDefaultsKeys::kSingleLineRowsInWhitePages, "Single Line White Page Rows",
       "Turn on this option to revert to one line of information for each listing shown in the white pages."},
      {"Suppress Yellow Page Matches on White Pages", UserDefaultsKeys::kSuppressYellowPageMatchesOnWhitePages,
       "Suppress Yellow Page Matches",
       "Turn on this option if you do not want to view matching Yellow Page categories when searching the White "
       "Pages."},
      {"Shul Alerts", UserDefaultsKeys::kEnableAlertsShul, "Shul Alerts",
       "This option controls whether an alert reminding you to turn off your phone should be displayed when entering a "
       "shul.  The shul alert will be displayed in some shuls."},
      {"Recent Type", UserDefaultsKeys::kRecentType, "Recent Type",
       "This option controls what type of listings should appear in your Recents list.  Your list can contain either "
       "the most recently viewed listings, or the listings for which you most recently did an action (such as dial, "
       "map, email....)."},
      {"Recent Count", UserDefaultsKeys::kRecentMax, "Recent Count",
       "This option controls how many listings should be saved to your Recents list.  You can choose to see between 0 "
       "and 100 recent listings."},
      {"Display Tips", UserDefaultsKeys::kDisplayTips, "Display Tips",
       "Turn off this option if you do not want to see periodic helpful tips about Quillary features."},
  }};
  return table;
}

// The settings keys in table order, one per row.
std::vector<std::string> SettingsViewController::saveOrder() {
  std::vector<std::string> order;
  for (const Row& row : rows()) order.emplace_back(row.key);
  return order;
}

SettingsViewController::SettingsViewController()
    : ViewController("SettingsViewController"), LinkForwardingScreen(kScreenName) {}

// The layout resource: one row per setting in a scroll view (label, control
// and information button), the recent count's value label over its slider,
// the update button below the rows and the menu button at the top left.
void SettingsViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  settingsScrollView_ = std::make_shared<ScrollView>(Rect(0, 0, screen.width, screen.height));
  settingsScrollView_->setBackgroundColor(Color::white());
  menuButton_ = MenuButton::make(Rect(8, 4, 32, 32));
  // Rows start at 40, below the menu button, which ends at 36.
  float y = 40;
  for (size_t i = 0; i < rows().size(); ++i) {
    const bool slider = i == kRecentCountRow;
    // The label leaves 130 points at the right for the control and the information button.
    auto label = std::make_shared<Label>(Rect(10, y, screen.width - 130, 30), rows()[i].labelText);
    settingsScrollView_->addSubview(label);
    labels_.push_back(label);
    if (i == kRecentTypeRow) {
      recentTypeSegmentedControl_ = std::make_shared<SegmentedControl>(std::vector<std::string>{"Views", "Actions"},
                                                                       Rect(screen.width - 190, y, 140, 30));
      settingsScrollView_->addSubview(recentTypeSegmentedControl_);
    } else if (slider) {
      // This position is only a start: recentCountSliderValueChanged moves the value label over
      // the slider's thumb.
      recentCountSliderLabel_ = std::make_shared<Label>(Rect(0, y + 30, 40, 16), "");
      recentCountSliderLabel_->setAlignment(Label::Alignment::Center);
      recentCountSlider_ = std::make_shared<Slider>(Rect(20, y + 46, screen.width - 80, 30));
      recentCountSlider_->setRange(0, 100);
      recentCountSlider_->setAccessibilityLabel(rows()[i].labelText);
      settingsScrollView_->addSubview(recentCountSliderLabel_);
      settingsScrollView_->addSubview(recentCountSlider_);
    } else {
      auto toggle = std::make_shared<Switch>(Rect(screen.width - 111, y, 51, 31));
      settingsScrollView_->addSubview(toggle);
      // Only switch rows get a pair, 11 of the 13, so toggleFor has no switch for the recent type
      // and count keys.
      toggles_.emplace_back(rows()[i].key, toggle);
    }
    auto info = Button::make(Button::Type::Custom, Rect(screen.width - 40, y, 30, 30));
    info->setImage(Image::named("info.png", Size{30, 30}));
    info->setAccessibilityLabel(std::string("About ") + rows()[i].labelText);
    settingsScrollView_->addSubview(info);
    infoButtons_.push_back(info);
    // The slider row takes 76 points and every other row 36. With 13 rows the update button starts
    // at 40 + 12×36 + 76 + 6 = 554.
    y += slider ? kRowHeight + 40 : kRowHeight;
  }
  updateSettingsButton_ = Button::make(Button::Type::System, Rect(20, y + 6, screen.width - 40, 40));
  updateSettingsButton_->setTitle("Update Settings");
  settingsScrollView_->addSubview(updateSettingsButton_);
  view()->addSubview(settingsScrollView_);
  view()->addSubview(menuButton_);
}

void SettingsViewController::viewDidLoad() {
  setTitle("Settings");
  // The view takes the scroll view's white so no other color shows around it.
  view()->setBackgroundColor(settingsScrollView_->backgroundColor());
  styleViews();
  if (Application::shared().isPad()) {
    MenuButton::enlargeForPad(*menuButton_, 0, 0);
  }
  // Stored values are shown before the label update, so the count label shows the stored count and
  // sits over its thumb.
  showStoredValues();
  recentCountSliderValueChanged();

  auto tripleTap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { tripleTapDetected(); });
  tripleTap->setNumberOfTapsRequired(3);
  oldStyleSearchLabel()->addGestureRecognizer(tripleTap);
  // The label is made to take touches so the triple-tap recognizer can fire.
  oldStyleSearchLabel()->setUserInteractionEnabled(true);

  for (size_t i = 0; i < infoButtons_.size(); ++i) {
    // Each info button keeps its row index, which matches rows() because loadView adds one button
    // per row in order.
    infoButtons_[i]->addTarget(Control::Event::TouchUpInside, [this, i](Control&) { infoButtonPressed(i); });
  }
  recentCountSlider_->addTarget(Control::Event::ValueChanged, [this](Control&) { recentCountSliderValueChanged(); });
  updateSettingsButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { updateButtonPressed(); });
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
}

void SettingsViewController::styleViews() {
  const bool pad = Application::shared().isPad();
  const FontsAndColors& theme = fontsAndColors_;
  const Color gray = theme.grayTextColor();
  for (const auto& label : labels_) {
    // Row labels are 24 points on a pad and 16 on a phone; the other fonts below scale the same
    // way.
    label->setFont(FontsAndColors::font(theme.fontName(), pad ? 24 : 16));
    label->setTextColor(gray);
  }
  labels_[8]->setNumberOfLines(0);  // the suppress-yellow-pages label wraps
  recentTypeSegmentedControl_->setTintColor(gray);
  recentTypeSegmentedControl_->setTitleTextAttributes({FontsAndColors::font(theme.fontName(), pad ? 21 : 14), gray});
  recentCountSliderLabel_->setFont(FontsAndColors::font(theme.fontName(), pad ? 18 : 12));
  recentCountSliderLabel_->setTextColor(gray);
  if (pad) updateSettingsButton_->setTitleFont(FontsAndColors::font(theme.semiBoldFontName(), 24));
}

void SettingsViewController::showStoredValues() {
  const AppSettings settings;
  for (const auto& [key, toggle] : toggles_) toggle->setOn(settings.boolean(key));
  recentTypeSegmentedControl_->setSelectedSegmentIndex(settings.recentTypeIsActions() ? 1 : 0);
  recentCountSlider_->setValue(static_cast<float>(settings.recentMax()));
}

void SettingsViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "SettingsViewController");
  // This screen belongs to no section, so the section property is set to "None".
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
}

void SettingsViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const Rect bounds = view()->bounds();
  settingsScrollView_->setFrame(Rect(0, 0, bounds.width(), bounds.height()));
}

void SettingsViewController::viewDidLayoutSubviews() {
  float height = 0;
  // The content height is the sum of every subview's height, not the lowest bottom edge. The phone
  // frames from loadView add up to 1237, past the update button's bottom at 594.
  for (const auto& subview : settingsScrollView_->subviews()) height += subview->frame().height();
  settingsScrollView_->setContentSize(Size{settingsScrollView_->frame().width(), height});
}

std::shared_ptr<Switch> SettingsViewController::toggleFor(const std::string& key) const {
  for (const auto& [rowKey, toggle] : toggles_) {
    if (rowKey == key) return toggle;
  }
  // Returns null for a key with no switch row.
  return nullptr;
}

// Where the slider draws its thumb for the current value, in its own bounds.
Rect SettingsViewController::thumbRect() const {
  const Rect bounds = recentCountSlider_->bounds();
  const float range = recentCountSlider_->maximumValue() - recentCountSlider_->minimumValue();
  // A zero range puts the thumb at the left end instead of dividing by zero.
  const float share = range > 0 ? (recentCountSlider_->value() - recentCountSlider_->minimumValue()) / range : 0;
  // Value 50 on a 0–100 slider 240 wide gives x = 0.5 × (240 − 28) = 106.
  return Rect(share * (bounds.width() - kThumbWidth), 0, kThumbWidth, bounds.height());
}

void SettingsViewController::recentCountSliderValueChanged() {
  // The value is truncated, as updateButtonPressed does when storing it, so 37.9 shows and saves
  // as 37.
  recentCountSliderLabel_->setText(std::to_string(static_cast<int64_t>(std::trunc(recentCountSlider_->value()))));
  const Rect slider = recentCountSlider_->frame();
  const Rect thumb = thumbRect();
  const Rect label = recentCountSliderLabel_->frame();
  // The thumb's centre in the scroll view's coordinates: with the slider at x 20 and the thumb at
  // 106, it is 20 + 106 + 14 = 140.
  const float centreX = slider.minX() + thumb.minX() + thumb.width() / 2;
  // Centred 8 points above the slider's top, the 16-high label ends just at the slider.
  const float centreY = slider.minY() - 8;
  recentCountSliderLabel_->setFrame(
      Rect(centreX - label.width() / 2, centreY - label.height() / 2, label.width(), label.height()));
}

void SettingsViewController::updateButtonPressed() {
  AppSettings settings;
  for (const Row& row : rows()) {
    const std::string key = row.key;
    if (key == UserDefaultsKeys::kRecentType) {
      // Segment 1 stores the actions type; any other index stores the views type.
      settings.setText(key, recentTypeSegmentedControl_->selectedSegmentIndex() == 1
                                ? UserDefaultsKeys::kRecentTypeActions
                                : UserDefaultsKeys::kRecentTypeViews);
    } else if (key == UserDefaultsKeys::kRecentMax) {
      settings.setInteger(key, static_cast<int64_t>(std::trunc(recentCountSlider_->value())));
    } else {
      // Every other row has a switch from loadView, so toggleFor finds one here.
      settings.setBoolean(key, toggleFor(key)->isOn());
    }
  }
  // All rows are written first and synchronized once.
  settings.synchronize();
  // These calls come after the settings are synchronized and run only when a shared browse service
  // exists.
  if (auto browse = ListingBrowseServices::shared()) {
    browse->deleteOldestListingsIfMaxReachedForAction("Viewed");
    browse->deleteOldestListingsIfMaxReachedForAction("Clicked");
  }
  auto* stack = navigationController();
  // The screen pops itself only when it is the top of a navigation stack; otherwise it stays
  // shown.
  if (stack && stack->topViewController().get() == this) stack->pop(true);
}

void SettingsViewController::tripleTapDetected() {
  const auto token = AppSettings().text(UserDefaultsKeys::kDeviceToken);
  const std::string advertisingId = asciiUppercased(Device::current().advertisingIdentifier);
  // No alert is shown when the advertising id is empty and no device token is stored. A missing
  // token alone shows "(none)".
  if (advertisingId.empty() && !token) return;
  auto alert = AlertController::make(
      kDeviceInfoTitle, fmt::format("Advertising Id: {}\nDevice Token: {}", advertisingId, token.value_or("(none)")));
  alert->addButton("OK", AlertController::ButtonStyle::Cancel);
  alert->show();
}

void SettingsViewController::infoButtonPressed(size_t row) {
  // An index past the table shows nothing.
  if (row >= rows().size()) return;
  auto alert = AlertController::make(rows()[row].infoTitle, rows()[row].infoMessage);
  alert->addButton("OK", AlertController::ButtonStyle::Cancel);
  alert->show();
}

}  // namespace kestrova
