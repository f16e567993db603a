#pragma once

#include "browse/ListingIdsViewController.h"
#include "browse/RecentDatabase.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class AppSettings;

// The listings the user recently viewed, or recently acted on, as the
// settings choose ("RecentType"): newest first, at most the recents limit,
// each by its name with, at the right, its location and the date and time of
// the event. A caption says what is shown; "Clear Recent List" empties the
// whole store after a confirmation and "Adjust Recent Settings" opens the
// settings. A recent whose name cannot be found is not shown but stays
// stored (and still counts toward the limit). Main thread only.
class RecentViewController : public ListingIdsViewController, public AlertControllerDelegate {
 public:
  static constexpr const char* kNibName = "RecentViewController";
  static constexpr const char* kTitle = "Recents";
  static constexpr const char* kClearTitle = "Clear Recent List";
  static constexpr const char* kAdjustTitle = "Adjust Recent Settings";
  static constexpr int kClearAlertTag = 1;

  RecentViewController();

  // The action shown: "Clicked" when "RecentType" is "Actions", else "Viewed".
  static std::string getRecentType(const AppSettings& settings);
  // The caption for the limit and the action shown.
  static std::string caption(int32_t limit, const std::string& action);
  // The date in the medium date style and the time in the medium time style,
  // in a locale and time zone (ICU names; empty: the user's).
  static std::string dateText(TimeInterval date, const std::string& locale, const std::string& timeZone);
  static std::string timeText(TimeInterval date, const std::string& locale, const std::string& timeZone);
  // The three lines at a row's right: location, date, time.
  static std::string accessoryText(const std::string& locationName, TimeInterval date, const std::string& locale,
                                   const std::string& timeZone);

  // The locale and time zone the rows' dates are written in (tests fix them).
  void setDateFormatting(std::string locale, std::string timeZone);

  // Outlets.
  const std::shared_ptr<Label>& recentTypeLabel() const { return recentTypeLabel_; }
  const std::shared_ptr<Button>& clearRecentListButton() const { return clearRecentListButton_; }
  const std::shared_ptr<Button>& adjustRecentSettingsButton() const { return adjustRecentSettingsButton_; }
  // The event date of each row, index-aligned with listingIds().
  const std::vector<TimeInterval>& recentActionDates() const { return recentActionDates_; }

  // Rebuilds the rows and the caption from the store and the settings.
  void refresh() override;
  void clearRecentListButtonPressed();
  void adjustRecentSettingsButtonPressed();

  void viewDidLoad() override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  void alertDidDismissWithButtonIndex(AlertController& alert, int index) override;

 protected:
  void deleteListing(int32_t listingId) override;
  void buildContent(View& content) override;
  void layoutContent(const Rect& bounds) override;

 private:
  RecentDatabase recentDatabase_;
  std::vector<TimeInterval> recentActionDates_;
  std::string locale_;
  std::string timeZone_;

  std::shared_ptr<Label> recentTypeLabel_;
  std::shared_ptr<Button> clearRecentListButton_;
  std::shared_ptr<Button> adjustRecentSettingsButton_;
};

}  // namespace kestrova
