/*
 * Drives the side menu's two-section table: section 0 lists installed locations from
 * ContactsDBController, section 1 the thirteen entries of entryLooks. viewWillAppear refreshes the
 * log-in state and the row count and collapses the location list; cellForRow and didSelectRow map
 * rows through compactRowCount and locationAtRow unless the list has been expanded. Most actions
 * work on the front stack from AppDelegateState: they pop to its root, push a screen made here or
 * by a subsystem's shared seam, then toggle the root container to close the menu. The log-out
 * entry instead raises a confirmation sheet whose answer arrives in alertClickedButtonAtIndex.
 */
#include "shell/MenuViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/SystemColors.h"
#include "shell/AboutViewController.h"
#include "shell/AppDelegateState.h"
#include "shell/AppSettings.h"
#include "shell/DisclosureViewController.h"
#include "shell/FeedbackViewController.h"
#include "shell/LinkClickController.h"
#include "shell/ListingBrowseServices.h"
#include "shell/ListingDetailServices.h"
#include "shell/LocationInstallServices.h"
#include "shell/LogInViewController.h"
#include "shell/LogOutRequest.h"
#include "shell/LumoPagesScreens.h"
#include "shell/QuillaryWebViewController.h"
#include "shell/SessionTokenStore.h"
#include "shell/SettingsViewController.h"
#include "shell/TipsViewController.h"
#include "shell/WebSites.h"

#include <algorithm>
#include <array>

namespace kestrova {
namespace {

constexpr const char* kLocationCell = "locationCell";
constexpr const char* kMenuCell = "menuCell";

struct EntryLook {
  const char* text;
  const char* icon;
};

// Texts and icons of the entry rows, in row order (row 1 while logged out).
const std::array<EntryLook, MenuViewController::kEntryCount>& entryLooks() {
  static const std::array<EntryLook, MenuViewController::kEntryCount> looks = {{
      {"Home", "menu-home"},
      {"Log In/Register", "menu-login"},
      {"Lumo Pages", "menu-lumopages"},
      {"Search", "menu-search"},
      {"Add Listing", "menu-addlisting"},
      {"Register Business", "menu-register"},
      {"Submit Classified", "menu-classified"},
      {"Share Quillary", "menu-share"},
      {"Send Feedback", "menu-feedback"},
      {"Tips", "menu-tips"},
      {"Settings", "menu-settings"},
      {"Disclosure", "menu-disclosure"},
      {"About", "menu-about"},
  }};
  return looks;
}

void showAlert(const std::string& title, const std::string& message) {
  AlertController::okAlert(title, message)->show();
}

}  // namespace

int32_t MenuViewController::compactRowCount(int64_t locations) {
  // Examples: 0 locations give 1 row (only the download row), 2 give 3, 7 give 5; a negative count
  // is treated as 0.
  return locations < 4 ? static_cast<int32_t>(std::max<int64_t>(0, locations)) + 1 : 5;
}

std::optional<int64_t> MenuViewController::locationAtRow(int32_t row, int32_t rowCount, int64_t current) {
  // The last row (R - 1) and anything out of range map to no location.
  if (row < 0 || row >= rowCount - 1) return std::nullopt;
  // Rows before the second-to-last show the location with the same index.
  if (row < rowCount - 2) return row;
  // Example with R = 5 and current 6: rows 0 to 2 show 0 to 2, row 3 shows 6 instead of 3 so the
  // current location stays visible, row 4 is none; with current 1, row 3 shows 3.
  return current >= rowCount - 2 ? current : row;
}

MenuViewController::MenuViewController()
    : ViewController("MenuViewController"), lumoPagesController_(LumoPagesController::create()) {}

MenuViewController::~MenuViewController() = default;

// The layout resource: the menu's table over the whole view.
void MenuViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  // Sized to the full screen here; viewWillLayoutSubviews later fits the table to the bounds left
  // after the safe area is applied.
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  menuTableView_ = std::make_shared<TableView>(Rect(0, 0, screen.width, screen.height));
  menuTableView_->setBackgroundColor(Color::white());
  view()->addSubview(menuTableView_);
}

void MenuViewController::viewDidLoad() {
  setTitle("Menu View");
  if (auto* stack = navigationController()) stack->setNavigationBarHidden(true);
  menuTableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  const bool pad = Application::shared().isPad();
  // Location rows use 16 point text (24 on a pad), entry rows 20 (30); comparing the identifier
  // pointer works because it comes straight from this list.
  for (const char* identifier : {kLocationCell, kMenuCell}) {
    const Font font = FontsAndColors::font(fontsAndColors_.fontName(),
                                           identifier == kLocationCell ? (pad ? 24 : 16) : (pad ? 30 : 20));
    menuTableView_->registerCell(identifier, [identifier, font] {
      auto cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
      cell->textLabel().setTextColor(SystemColors::gray2());
      cell->textLabel().setFont(font);
      return cell;
    });
  }
  menuTableView_->setDataSource(sharedAs<TableViewDataSource>());
  menuTableView_->setDelegate(sharedAs<TableViewDelegate>());
  // Looked for early so the entry usually has a section before the first tap.
  defaultLumoPagesSection();
}

std::shared_ptr<LumoPagesSectionInfo> MenuViewController::defaultLumoPagesSection() {
  // A found section is cached for good; while none is found, every call searches again.
  if (defaultLumoPagesSectionInfo_) return defaultLumoPagesSectionInfo_;
  // Nothing was found before: the feed header may have arrived since.
  if (lumoPagesController_->getLumoPagesSections().empty()) lumoPagesController_->setLumoPagesSectionsFromHeaderFile();
  for (const auto& section : lumoPagesController_->getLumoPagesSections()) {
    // The first magazine section in list order wins; null entries are skipped.
    if (section && section->sectionType == LumoPagesSectionInfo::kMagazine) {
      defaultLumoPagesSectionInfo_ = section;
      break;
    }
  }
  return defaultLumoPagesSectionInfo_;
}

void MenuViewController::viewWillAppear(bool) {
  if (auto* stack = navigationController()) stack->setNavigationBarHidden(true);
  isLoggedIn_ = AppSettings().isLoggedIn();
  // Any expansion made by "More Locations...." lasts only until the menu next appears.
  allDatabasesDisplayed_ = false;
  const auto registry = ContactsDBController::getController();
  // With no registry the count is 0, so the section shows just the download row.
  numDatabaseRows_ = compactRowCount(registry ? registry->getNumberDatabases() : 0);
  defaultLumoPagesSection();
  menuTableView_->reloadData();
}

void MenuViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const Rect bounds = view()->bounds();
  menuTableView_->setFrame(Rect(0, 0, bounds.width(), bounds.height()));
}

// ---- Table ----

int MenuViewController::numberOfRows(TableView&, int section) { return section == 0 ? numDatabaseRows_ : kEntryCount; }

std::string MenuViewController::entryText(Entry entry) const {
  // Only the log-in row changes with the log-in state; every other text comes from entryLooks by
  // the entry's position.
  if (entry == Entry::LogIn && isLoggedIn_) return "Log Out";
  return entryLooks()[static_cast<size_t>(entry)].text;
}

std::string MenuViewController::locationName(int64_t index) const {
  const auto registry = ContactsDBController::getController();
  const auto names = registry ? registry->dbList() : std::vector<std::string>{};
  // Out-of-range indexes, including when no registry exists, give an empty name rather than
  // failing.
  if (index < 0 || index >= static_cast<int64_t>(names.size())) return {};
  const auto info = ListingDB::getDatabaseInfo(ContactsDBController::getFilePath(names[static_cast<size_t>(index)]));
  const auto name = info.find("DisplayNameEnglish");
  // Falls back to an empty name when the database info lacks a string "DisplayNameEnglish".
  return name != info.end() && name->is_string() ? name->get<std::string>() : std::string();
}

std::shared_ptr<TableViewCell> MenuViewController::cellForRow(TableView& table, IndexPath indexPath) {
  if (indexPath.section == 1) {
    auto cell = table.dequeueReusableCell(kMenuCell, indexPath);
    const auto entry = static_cast<Entry>(indexPath.row);
    cell->textLabel().setText(entryText(entry));
    const bool pad = Application::shared().isPad();
    const std::string icon =
        std::string(entryLooks()[static_cast<size_t>(indexPath.row)].icon) + (pad ? "-ipad.png" : ".png");
    cell->imageView().setImage(Image::named(icon, pad ? Size{48, 48} : Size{30, 30}));
    return cell;
  }
  auto cell = table.dequeueReusableCell(kLocationCell, indexPath);
  const auto registry = ContactsDBController::getController();
  const int64_t locations = registry ? registry->getNumberDatabases() : 0;
  const int64_t current = registry ? registry->getLastOpenedDatabaseIndex() : 0;
  // The last row's text follows the state that selectLocationRow acts on: no locations, expanded
  // list, or collapsed list.
  if (indexPath.row == numDatabaseRows_ - 1) {
    cell->textLabel().setText(locations == 0           ? "Download Locations..."
                              : allDatabasesDisplayed_ ? "Update Locations..."
                                                       : "More Locations....");
    cell->textLabel().setTextColor(SystemColors::gray2());
    return cell;
  }
  const auto location = allDatabasesDisplayed_ ? std::optional<int64_t>(indexPath.row)
                                               : locationAtRow(indexPath.row, numDatabaseRows_, current);
  cell->textLabel().setText(location ? locationName(*location) : std::string());
  // An empty optional never equals current, so the last-row mapping and missing locations stay
  // gray; only the current location is blue.
  cell->textLabel().setTextColor(location == current ? fontsAndColors_.mediumBlueColor() : SystemColors::gray2());
  return cell;
}

std::optional<float> MenuViewController::heightForRow(TableView&, IndexPath indexPath) {
  const bool pad = Application::shared().isPad();
  if (indexPath.section == 0) return pad ? 67.5f : 45.0f;
  return pad ? 81.0f : 54.0f;
}

std::optional<float> MenuViewController::heightForHeader(TableView&, int section) {
  // Only section 0 carries a visible "Locations" heading; section 1 gets a 0.1 point header.
  if (section != 0) return 0.1f;
  return Application::shared().isPad() ? 45.0f : 30.0f;
}

std::shared_ptr<View> MenuViewController::viewForHeader(TableView& table, int section) {
  if (section != 0) return nullptr;
  const float width = table.frame().width();
  auto header = std::make_shared<View>(Rect(0, 0, width, 30));
  header->setBackgroundColor(table.backgroundColor());
  auto label = std::make_shared<Label>(Rect(10, 0, width - 20, 30), "Locations");
  label->setBackgroundColor(table.backgroundColor());
  label->setTextColor(fontsAndColors_.grayTextColor());
  label->setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), Application::shared().isPad() ? 21 : 14));
  header->addSubview(label);
  return header;
}

void MenuViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  if (indexPath.section == 0) {
    selectLocationRow(indexPath.row);
  } else if (indexPath.row >= 0 && indexPath.row < kEntryCount) {
    selectEntry(static_cast<Entry>(indexPath.row));
  }
  table.deselectRow(indexPath, true);
}

// ---- Front stack ----

std::shared_ptr<NavigationController> MenuViewController::frontStack() {
  // Returns whatever AppDelegateState holds, possibly null; every caller checks before use.
  return AppDelegateState::frontNavigationController();
}

std::shared_ptr<ViewController> MenuViewController::topScreen() {
  auto stack = frontStack();
  return stack ? stack->topViewController() : nullptr;
}

void MenuViewController::toggleMenu() {
  if (auto container = AppDelegateState::rootContainer()) container->toggle(true);
}

// ---- Locations ----

void MenuViewController::selectLocationRow(int32_t row) {
  const auto registry = ContactsDBController::getController();
  const int64_t locations = registry ? registry->getNumberDatabases() : 0;
  if (row == numDatabaseRows_ - 1) {
    // Expands only when more locations exist than the compact rows show, e.g. 7 locations and 5
    // rows become 8 rows; with 4 or fewer, or once expanded, the row opens the locations screen
    // instead.
    if (!allDatabasesDisplayed_ && locations >= numDatabaseRows_) {
      allDatabasesDisplayed_ = true;
      numDatabaseRows_ = static_cast<int32_t>(locations) + 1;
      menuTableView_->reloadData();
      return;
    }
    openLocationsScreen();
    return;
  }
  const int64_t current = registry ? registry->getLastOpenedDatabaseIndex() : 0;
  const auto location =
      allDatabasesDisplayed_ ? std::optional<int64_t>(row) : locationAtRow(row, numDatabaseRows_, current);
  if (location) switchToLocation(*location);
}

void MenuViewController::switchToLocation(int64_t index) {
  const auto registry = ContactsDBController::getController();
  // Reopening the already-current location is skipped; a failed open returns a message shown as an
  // alert, and the stack handling below still runs.
  if (registry && index != registry->getLastOpenedDatabaseIndex()) {
    if (const auto message = registry->openDatabase(index)) showAlert("Error", *message);
  }
  auto stack = frontStack();
  if (stack && !stack->viewControllers().empty()) {
    const auto top = stack->topViewController();
    // When the home screen is already on top, its viewWillAppear is called directly because
    // popping to root would change nothing; otherwise popping brings it back.
    if (top == stack->viewControllers().front()) {
      top->viewWillAppear(true);  // the home screen takes up the location
    } else {
      stack->popToRoot(false);
    }
  }
  toggleMenu();
}

void MenuViewController::openLocationsScreen() {
  const auto top = topScreen();
  const auto install = LocationInstallServices::shared();
  // Pushes nothing when the locations screen is already on top or no install seam is installed;
  // the menu closes either way.
  if (install && (!top || top->nibName() != "UpdateDatabasesViewController")) {
    if (auto stack = frontStack()) {
      stack->popToRoot(false);
      stack->push(install->makeLocationsScreen(), false);
    }
  }
  toggleMenu();
}

// ---- Entries ----

void MenuViewController::openScreen(const std::string& nibName,
                                    const std::function<std::shared_ptr<ViewController>()>& make) {
  const auto top = topScreen();
  // Screens are matched by nib name, so an already shown screen of that kind is left as it is
  // rather than stacked again.
  if (!top || top->nibName() != nibName) {
    if (auto stack = frontStack()) {
      stack->popToRoot(false);
      // The factory may return null (the search screen without browse services), leaving only the
      // pop to root.
      if (auto screen = make()) stack->push(screen, false);
    }
  }
  toggleMenu();
}

void MenuViewController::selectEntry(Entry entry) {
  switch (entry) {
    case Entry::Home:
      // Pops only when something sits above the root; the home screen itself stays untouched.
      if (auto stack = frontStack(); stack && stack->viewControllers().size() > 1) stack->popToRoot(false);
      toggleMenu();
      break;
    case Entry::LogIn:
      // While logged in, the menu stays open and the confirmation sheet takes over instead of a
      // log-in screen.
      if (isLoggedIn_) return confirmLogOut();
      openScreen("LogInViewController", [] { return std::make_shared<LogInViewController>(); });
      break;
    case Entry::LumoPages:
      openLumoPages();
      break;
    case Entry::Search:
      openScreen("SearchViewController", []() -> std::shared_ptr<ViewController> {
        auto browse = ListingBrowseServices::shared();
        return browse ? browse->makeSearchScreen(ListingBrowseServices::kSearchAllLocations, "Menu") : nullptr;
      });
      break;
    case Entry::AddListing:
      openAddListing();
      break;
    case Entry::RegisterBusiness:
      openWebPage("Register Business", WebSites::shared()->productPage("/register/yp/advert"));
      break;
    case Entry::SubmitClassified:
      FirebaseAnalyticsTracker::logCommunicationEvent("Classified", "Initiate", "", "");
      openWebPage("Submit Classified", WebSites::shared()->productPage("/register/yp/formtoregister?classi"));
      break;
    case Entry::ShareApp:
      FirebaseAnalyticsTracker::logShareAppEvent();
      // Keeps what the share call returns in shareApp_, replacing any earlier one; this entry does
      // not close the menu.
      if (auto detail = ListingDetailServices::shared()) shareApp_ = detail->shareApp();
      break;
    case Entry::SendFeedback:
      openScreen("FeedbackViewController", [] { return std::make_shared<FeedbackViewController>(); });
      break;
    case Entry::Tips:
      openScreen("TipsViewController", [] { return std::make_shared<TipsViewController>(); });
      break;
    case Entry::Settings:
      openScreen("SettingsViewController", [] { return std::make_shared<SettingsViewController>(); });
      break;
    case Entry::Disclosure:
      openScreen("DisclosureViewController", [] { return std::make_shared<DisclosureViewController>(); });
      break;
    case Entry::About:
      openScreen("AboutViewController", [] { return std::make_shared<AboutViewController>(); });
      break;
  }
}

void MenuViewController::openLumoPages() {
  const auto section = defaultLumoPagesSection();
  if (!section) {
    showAlert("Lumo Pages Unavailable", "Lumo Pages temporarily unvailable.");
    toggleMenu();
    return;
  }
  FirebaseAnalyticsTracker::logSelectContentEvent(section->getSectionTypeDesc().value_or(""), "Menu", "", "");
  const auto screens = LumoPagesScreens::shared();
  const auto top = topScreen();
  // The magazine screen counts as shown only when the top screen reports the same section name, so
  // another section on that screen still leads to a fresh push.
  const bool shown = top && screens && top->nibName() == "LumoPagesViewController" &&
                     screens->currentSectionName(*top) == section->sectionName;
  auto stack = frontStack();
  if (!shown && screens && stack) {
    const auto registry = ContactsDBController::getController();
    stack->popToRoot(false);
    // Narrowed to the currently open location's database, or to every location when none is open;
    // unlike most entries this push is animated.
    stack->push(screens->makeLumoPagesScreen(LumoPagesScreens::Kind::Magazine, section->sectionName.value_or(""),
                                             registry ? registry->getDB() : nullptr),
                true);
  }
  toggleMenu();
}

void MenuViewController::openAddListing() {
  FirebaseAnalyticsTracker::logCommunicationEvent("Addition", "Initiate", "", "");
  const auto detail = ListingDetailServices::shared();
  const auto top = topScreen();
  // An addition screen already on top is kept, and the menu simply closes.
  if (top && detail && detail->correctionOrAdditionIndicator(*top) == ListingDetailServices::kAddition) {
    toggleMenu();
    return;
  }
  auto stack = frontStack();
  if (stack) stack->popToRoot(false);
  const auto registry = ContactsDBController::getController();
  const auto db = registry ? registry->getDB() : nullptr;
  // The new addition screen uses -1 and no listing, and carries the open location's name, display
  // name, version and country code.
  if (db) {
    if (stack && detail) {
      stack->push(detail->makeDetailEditScreen(ListingDetailServices::kAddition, -1, nullptr, db->getDatabaseName(),
                                               db->getDatabaseDisplayName(), db->getDatabaseVersionString(),
                                               db->getDatabaseCountryCode()),
                  false);
    }
  } else if (!registry || registry->getNumberDatabases() < 1) {
    showAlert("", "Please download locations in order to add a listing.");
  }
  toggleMenu();
}

void MenuViewController::openWebPage(const std::string& screenName, const std::string& url) {
  const auto shown = std::dynamic_pointer_cast<QuillaryWebViewController>(topScreen());
  // Any other screen, or a web screen showing a different address, is replaced by a fresh web
  // screen on the root.
  if (!shown || shown->getCurrentURLString() != url) {
    if (auto stack = frontStack()) {
      stack->popToRoot(false);
      stack->push(std::make_shared<QuillaryWebViewController>(screenName, url), false);
    }
  }
  toggleMenu();
}

// ---- Log-out ----

void MenuViewController::confirmLogOut() {
  // The title doubles as the sheet's identity: alertClickedButtonAtIndex checks it before acting.
  auto sheet = AlertController::actionSheet(kLogOutTitle, sharedAs<AlertControllerDelegate>(), "Cancel", "", {"Yes"});
  // Presented from the root container when one exists, otherwise shown on its own.
  if (auto container = AppDelegateState::rootContainer()) {
    container->present(sheet, true);
  } else {
    sheet->show();
  }
}

void MenuViewController::alertClickedButtonAtIndex(AlertController& alert, int index) {
  // Acts only on this sheet at button index 0; other alerts reaching this delegate are ignored.
  if (alert.alertTitle() == kLogOutTitle && index == 0) logOut();
}

void MenuViewController::logOut() {
  SessionTokenStore tokens;
  // The confirmed token is read before the store is replaced, so the request carries the token
  // being ended; without one no request is sent, but the rest still runs.
  if (const auto confirmed = tokens.confirmed()) LogOutRequest::post(*confirmed);
  tokens.replaceAfterLogOut();
  GoogleSignIn::sharedInstance().signOut();
  isLoggedIn_ = false;
  // Reloads so the log-in row reads "Log In/Register" again.
  menuTableView_->reloadData();
}

// ---- Links ----

bool MenuViewController::viewListingForBanner(int32_t listingId) {
  auto stack = frontStack();
  auto detail = ListingDetailServices::shared();
  if (stack && detail) {
    // Opens a detail screen for that single listing at position 0; the id is passed as unsigned.
    auto screen = detail->makeDetailScreenForListingIds({static_cast<uint32_t>(listingId)}, 0);
    stack->popToRoot(false);
    stack->push(screen, true);
  }
  toggleMenu();
  // Reports the link as handled even when no stack or detail seam exists to show it.
  return true;
}

// The link medium is not used.
bool MenuViewController::viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                                              const std::optional<std::string>&, bool inAppNotif) {
  if (!section) return false;
  // The click is logged before the type check, so unsupported sections are still recorded.
  const auto event = LinkClickController::linkToSectionEvent(section->sectionName, "Menu", lumoPagesId);
  FirebaseAnalyticsTracker::logLinkToSectionEvent(event.sectionName, event.sourceScreenName, "", "",
                                                  event.linkedId.value_or(""), "");
  // Sections outside the magazine-to-notifications range return false without touching the stack
  // or closing the menu.
  if (section->sectionType < LumoPagesSectionInfo::kMagazine ||
      section->sectionType > LumoPagesSectionInfo::kNotifications) {
    return false;
  }
  auto stack = frontStack();
  auto screens = LumoPagesScreens::shared();
  if (stack && screens) {
    stack->popToRoot(false);
    // The section type is cast straight to Kind, which relies on the range check above; no
    // location is passed, so the screen covers every location.
    stack->push(screens->makeLumoPagesScreen(static_cast<LumoPagesScreens::Kind>(section->sectionType),
                                             section->sectionName.value_or(""), nullptr, lumoPagesId, inAppNotif),
                true);
  }
  toggleMenu();
  return true;
}

}  // namespace kestrova
