/*
 * Shows the recents list. refresh reads from the settings which action to show, loads that
 * action's newest rows from the recents store and keeps those the resolver resolves, storing ids
 * and dates index-aligned. cellForRow draws each listing's name with an accessory holding its
 * location, date and time. The two buttons either clear every recent after a confirmation alert or
 * push the settings screen. Dates are formatted with ICU using the locale and time zone set by
 * setDateFormatting.
 */
#include "browse/RecentViewController.h"

#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/SettingsViewController.h"

#include <fmt/core.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace kestrova {
namespace {

constexpr const char* kCellIdentifier = "recentCell";
constexpr float kCaptionHeight = 40;
constexpr float kButtonHeight = 40;

std::string formatted(TimeInterval date, icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                      const std::string& locale, const std::string& timeZone) {
  // An empty locale falls back to ICU's default locale.
  const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
  // A new formatter is created on each call; if creation fails, the text is empty.
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, where));
  if (!format) return {};
  // adoptTimeZone takes ownership of the zone; an empty name keeps the formatter's default zone.
  if (!timeZone.empty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
  icu::UnicodeString text;
  // ICU dates count milliseconds, so the seconds are scaled: 1.5 becomes 1500.
  format->format(date * 1000.0, text);
  std::string utf8;
  return text.toUTF8String(utf8);
}

}  // namespace

RecentViewController::RecentViewController()
    : ListingIdsViewController(Values{kNibName, kTitle, 52, 4}) {}

std::string RecentViewController::getRecentType(const AppSettings& settings) {
  // Answers Clicked when the setting selects actions, otherwise Viewed.
  return settings.recentTypeIsActions() ? RecentDatabase::kClicked : RecentDatabase::kViewed;
}

std::string RecentViewController::caption(int32_t limit, const std::string& action) {
  // Any action other than Clicked gets the viewed wording.
  const char* shown = action == RecentDatabase::kClicked ? "listings for which you most recently did an action"
                                                         : "most recently viewed listings";
  // Example: limit 20 and Viewed give "Recents list currently showing up to 20 most recently
  // viewed listings".
  return fmt::format("Recents list currently showing up to {} {}", limit, shown);
}

std::string RecentViewController::dateText(TimeInterval date, const std::string& locale, const std::string& timeZone) {
  // The date alone in medium style; timeText is the reverse, the time alone.
  return formatted(date, icu::DateFormat::kMedium, icu::DateFormat::kNone, locale, timeZone);
}

std::string RecentViewController::timeText(TimeInterval date, const std::string& locale, const std::string& timeZone) {
  return formatted(date, icu::DateFormat::kNone, icu::DateFormat::kMedium, locale, timeZone);
}

std::string RecentViewController::accessoryText(const std::string& locationName, TimeInterval date,
                                                const std::string& locale, const std::string& timeZone) {
  // Three lines: the location's name, the date, then the time.
  return locationName + "\n" + dateText(date, locale, timeZone) + "\n" + timeText(date, locale, timeZone);
}

void RecentViewController::setDateFormatting(std::string locale, std::string timeZone) {
  locale_ = std::move(locale);
  timeZone_ = std::move(timeZone);
}

// ---------------------------------------------------------------- loading

void RecentViewController::buildContent(View& content) {
  // viewDidLoad and layoutContent dereference these views, so they rely on buildContent having
  // created them.
  recentTypeLabel_ = std::make_shared<Label>();
  clearRecentListButton_ = Button::make(Button::Type::Custom);
  adjustRecentSettingsButton_ = Button::make(Button::Type::Custom);
  content.addSubview(recentTypeLabel_);
  content.addSubview(clearRecentListButton_);
  content.addSubview(adjustRecentSettingsButton_);
}

void RecentViewController::viewDidLoad() {
  ListingIdsViewController::viewDidLoad();
  // On a pad, fonts and bar heights are doubled.
  const float scale = isPad() ? 2 : 1;
  tableView()->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
  for (const std::shared_ptr<View>& white : {std::static_pointer_cast<View>(tableView()), contentView(),
                                             std::static_pointer_cast<View>(recentTypeLabel_)}) {
    white->setBackgroundColor(Color::white());
  }
  recentTypeLabel_->setTextColor(fontsAndColors_.grayTextColor(false));
  recentTypeLabel_->setFont(FontsAndColors::font(fontsAndColors_.fontName(), 14 * scale));
  recentTypeLabel_->setNumberOfLines(0);
  recentTypeLabel_->setAlignment(Label::Alignment::Center);
  // Handlers hold only a weak pointer so they do not keep the screen alive; a press after the
  // screen is gone does nothing.
  std::weak_ptr<RecentViewController> weak = std::static_pointer_cast<RecentViewController>(shared_from_this());
  // Captures by reference and is used only inside this method; the member pointer selects which
  // handler the button calls.
  const auto styleButton = [&](Button& button, const char* title, void (RecentViewController::*action)()) {
    button.setTitleFont(FontsAndColors::font(fontsAndColors_.fontName(), 15 * scale));
    button.setTitleNumberOfLines(0);
    button.setTitleAlignment(Label::Alignment::Center);
    button.setTitleColor(fontsAndColors_.mediumBlueColor());
    button.setTitle(title);
    button.addTarget(Control::Event::TouchUpInside, [weak, action](Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  styleButton(*clearRecentListButton_, kClearTitle, &RecentViewController::clearRecentListButtonPressed);
  styleButton(*adjustRecentSettingsButton_, kAdjustTitle, &RecentViewController::adjustRecentSettingsButtonPressed);
}

// The list above, the caption and the two buttons side by side below it.
void RecentViewController::layoutContent(const Rect& bounds) {
  const float scale = isPad() ? 2 : 1;
  // The buttons take the bottom strip and the caption the strip above it, clamped at 0 for short
  // bounds. For a phone height of 480, the table gets 0 to 400, the caption 400 to 440 and the
  // buttons 440 to 480.
  const float buttonY = std::max(0.0f, bounds.height() - kButtonHeight * scale);
  const float captionY = std::max(0.0f, buttonY - kCaptionHeight * scale);
  const float half = bounds.width() / 2;
  tableView()->setFrame(Rect(0, 0, bounds.width(), captionY));
  recentTypeLabel_->setFrame(Rect(0, captionY, bounds.width(), buttonY - captionY));
  clearRecentListButton_->setFrame(Rect(0, buttonY, half, bounds.height() - buttonY));
  adjustRecentSettingsButton_->setFrame(Rect(half, buttonY, bounds.width() - half, bounds.height() - buttonY));
}

// ---------------------------------------------------------------- rows

void RecentViewController::refresh() {
  // The action is read from the settings on every refresh, so a changed setting shows on the next
  // one.
  const std::string action = getRecentType(AppSettings());
  const RecentDatabase::RecentList stored = recentDatabase_.getRecentList(action);
  std::vector<int32_t> ids;
  std::vector<TimeInterval> dates;
  // resolveAll answers positions in the stored list; taking the id and date at the same position
  // keeps them aligned. A missing date gives 0.
  for (size_t position : resolver().resolveAll(stored.listingIds)) {
    ids.push_back(stored.listingIds[position]);
    dates.push_back(position < stored.actionDates.size() ? stored.actionDates[position] : 0);
  }
  setListingIds(std::move(ids));
  recentActionDates_ = std::move(dates);
  // The data is updated even before the view loads; the caption and table are updated only once it
  // has.
  if (!isViewLoaded()) return;
  recentTypeLabel_->setText(caption(RecentDatabase::recentMax(), action));
  tableView()->reloadData();
}

std::shared_ptr<TableViewCell> RecentViewController::cellForRow(TableView& table, IndexPath indexPath) {
  const float scale = isPad() ? 2 : 1;
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, kCellIdentifier);
    cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.fontName(), 16 * scale));
    cell->textLabel().setTextColor(fontsAndColors_.mediumBlueColor());
    cell->textLabel().setNumberOfLines(0);
  }
  const auto row = static_cast<size_t>(indexPath.row);
  // refresh fills listingIds and recentActionDates_ to the same length, so one row index serves
  // both.
  const int32_t id = listingIds()[row];
  cell->textLabel().setText(getListingDisplayName(id));
  cell->setAccessoryView(
      accessoryLabel(table, accessoryText(getlistingDatabaseDisplayName(id), recentActionDates_[row], locale_, timeZone_)));
  paint(*cell, Color::white());
  return cell;
}

void RecentViewController::deleteListing(int32_t listingId) {
  // Deletes only from the action currently selected in the settings.
  recentDatabase_.deleteListingFromRecent(listingId, getRecentType(AppSettings()));
}

// ---------------------------------------------------------------- buttons

void RecentViewController::clearRecentListButtonPressed() {
  // With an empty list, only an informational alert appears and nothing is asked.
  if (listingIds().empty()) {
    AlertController::alertView(kClearTitle, "No listings in recent list, nothing to clear",
                               sharedAs<AlertControllerDelegate>(), "OK", {})
        ->show();
    return;
  }
  auto alert = AlertController::alertView(kClearTitle, "Are you sure you want to clear all listings from your Recent list?",
                                          sharedAs<AlertControllerDelegate>(), "", {"Yes", "Cancel"});
  alert->setTag(kClearAlertTag);
  alert->show();
}

void RecentViewController::alertDidDismissWithButtonIndex(AlertController& alert, int index) {
  // The tag separates the clear confirmation from other alerts this delegate receives; index 0 is
  // "Yes".
  if (alert.tag() != kClearAlertTag || index != 0) return;
  // Every recent goes, of both kinds, not only the kind shown.
  recentDatabase_.deleteAllListingsFromRecentForAction(std::nullopt);
  // Reloads from the store, so the table and caption show the emptied list.
  refresh();
}

void RecentViewController::adjustRecentSettingsButtonPressed() {
  // Without a navigation controller, nothing is pushed.
  if (auto* stack = navigationController()) stack->push(std::make_shared<SettingsViewController>(), true);
}

}  // namespace kestrova
