/*
 * Stands in for the screens and shell services the application asks for: install registers one
 * instance with four service hooks, and uninstall clears them all. Each make...Screen call goes
 * through record, which builds a Screen and appends it, with its arguments as JSON, to made. Tests
 * can then read back which screens were asked for and with what arguments. Services that make no
 * screen add to counters and lists instead. Some screens also keep a value that a later query
 * reads back by downcasting.
 */
#include "testkit/RecordingShellServices.h"

namespace kestrova::test {

std::shared_ptr<RecordingShellServices> RecordingShellServices::install() {
  // The same instance serves all four hooks, so every screen request lands in one made list.
  auto services = std::make_shared<RecordingShellServices>();
  LocationInstallServices::install(services);
  ListingBrowseServices::install(services);
  ListingDetailServices::install(services);
  LumoPagesScreens::install(services);
  return services;
}

// Installs null into each of the four hooks that install filled.
void RecordingShellServices::uninstall() {
  LocationInstallServices::install(nullptr);
  ListingBrowseServices::install(nullptr);
  ListingDetailServices::install(nullptr);
  LumoPagesScreens::install(nullptr);
}

// Copies the matching entries in the order they were made; the result is empty when none match.
std::vector<RecordingShellServices::Made> RecordingShellServices::madeOf(const std::string& screen) const {
  std::vector<Made> found;
  for (const auto& m : made) {
    if (m.screen == screen) found.push_back(m);
  }
  return found;
}

std::shared_ptr<RecordingShellServices::Screen> RecordingShellServices::record(const std::string& screen,
                                                                               nlohmann::json arguments,
                                                                               const std::string& nibName) {
  // The nib name defaults to the screen name. The Screen gets a copy of the arguments before they
  // are moved into made.
  auto made_screen = std::make_shared<Screen>(screen, nibName.empty() ? screen : nibName, arguments);
  made.push_back({screen, std::move(arguments), made_screen});
  return made_screen;
}

std::shared_ptr<ViewController> RecordingShellServices::makeLocationsScreen() {
  return record("UpdateDatabasesViewController", nlohmann::json::object());
}

std::shared_ptr<ViewController> RecordingShellServices::makeMigrationScreen() {
  return record("DatabaseVersionUpdateViewController", nlohmann::json::object());
}

bool RecordingShellServices::checkForUpdates(int32_t hours) {
  updateChecks.push_back(hours);
  // Every requested interval is logged, and the answer is whatever the test put in
  // updateCheckAnswer.
  return updateCheckAnswer;
}

std::shared_ptr<ViewController> RecordingShellServices::makeListScreen(bool displaySplashScreen,
                                                                       bool searchBarInEditMode,
                                                                       const std::optional<std::string>& searchText,
                                                                       bool yellowPages) {
  // An absent searchText is recorded as JSON null, so tests can tell it apart from an empty
  // string.
  return record("ListViewController", {{"displaySplashScreen", displaySplashScreen},
                                       {"searchBarInEditMode", searchBarInEditMode},
                                       {"searchText", searchText ? nlohmann::json(*searchText) : nlohmann::json()},
                                       {"yellowPages", yellowPages}});
}

std::shared_ptr<ViewController> RecordingShellServices::makeBluePagesScreen() {
  return record("BluePagesViewController", nlohmann::json::object());
}

std::shared_ptr<ViewController> RecordingShellServices::makeFavoritesScreen() {
  return record("FavoritesViewController", nlohmann::json::object());
}

std::shared_ptr<ViewController> RecordingShellServices::makeRecentScreen() {
  return record("RecentViewController", nlohmann::json::object());
}

std::shared_ptr<ViewController> RecordingShellServices::makeSearchScreen(int32_t searchType,
                                                                         const std::string& callingView) {
  return record("SearchViewController", {{"searchType", searchType}, {"callingView", callingView}});
}

void RecordingShellServices::deleteOldestListingsIfMaxReachedForAction(const std::string& action) {
  recentTrims.push_back(action);
}

std::shared_ptr<ViewController> RecordingShellServices::makeDetailScreenForListingIds(
    const std::vector<uint32_t>& listingIds, int64_t currentIndex) {
  // Both detail variants record the same screen name with different argument keys, so
  // madeOf("DetailViewController") returns both kinds.
  return record("DetailViewController", {{"listingIds", listingIds}, {"currentIndex", currentIndex}});
}

std::shared_ptr<ViewController> RecordingShellServices::makeDetailScreenForListingCode(const std::string& listingCode) {
  return record("DetailViewController", {{"listingCode", listingCode}});
}

std::shared_ptr<ViewController> RecordingShellServices::makeDetailEditScreen(
    char type, int32_t listingRecordId, std::shared_ptr<RecordClass> listing, const std::string& dbName,
    const std::string& dbDisplayName, const std::string& dbVersion, const std::string& dbCountryCode) {
  // type is stored as a one-character string in the JSON and as the char in formType, which
  // correctionOrAdditionIndicator reads back. For listing, only whether it is set is recorded.
  auto screen = record("DetailEditViewController", {{"type", std::string(1, type)},
                                                    {"listingRecordId", listingRecordId},
                                                    {"hasListing", listing != nullptr},
                                                    {"dbName", dbName},
                                                    {"dbDisplayName", dbDisplayName},
                                                    {"dbVersion", dbVersion},
                                                    {"dbCountryCode", dbCountryCode}});
  screen->formType = type;
  return screen;
}

std::optional<char> RecordingShellServices::correctionOrAdditionIndicator(const ViewController& screen) const {
  // A screen of another type gives nullopt rather than failing.
  const auto* made_screen = dynamic_cast<const Screen*>(&screen);
  return made_screen ? made_screen->formType : std::nullopt;
}

std::shared_ptr<void> RecordingShellServices::shareApp() {
  // Each call returns a new token holding the running count; for example, the third share gives an
  // int 3.
  ++shareSheets;
  return std::make_shared<int>(shareSheets);
}

std::shared_ptr<ViewController> RecordingShellServices::makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                                            std::shared_ptr<ListingDB> db,
                                                                            int32_t lumoPagesId,
                                                                            bool inAppNotification) {
  static const char* const kClasses[] = {"LumoPagesViewController", "LumoPagesClassifiedsViewController",
                                         "NotificationsViewController"};
  // Kind values 1 to 3 map to the three class names, and any other value, such as 0, falls back to
  // LumoPagesViewController. All of them use the LumoPagesViewController nib.
  const int index = static_cast<int>(kind) - 1;
  auto screen = record(index >= 0 && index < 3 ? kClasses[index] : "LumoPagesViewController",
                       {{"sectionName", sectionName},
                        {"hasLocation", db != nullptr},
                        {"lumoPagesId", lumoPagesId},
                        {"inAppNotif", inAppNotification}},
                       "LumoPagesViewController");
  // Kept so that currentSectionName can report it for this screen later.
  screen->sectionName = sectionName;
  return screen;
}

std::optional<std::string> RecordingShellServices::currentSectionName(const ViewController& screen) const {
  // Screens of another type give nullopt.
  const auto* made_screen = dynamic_cast<const Screen*>(&screen);
  return made_screen ? made_screen->sectionName : std::nullopt;
}

}  // namespace kestrova::test
