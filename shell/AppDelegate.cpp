/*
 * Runs the application's launch and its later events on top of the ad library's delegate.
 * didFinishLaunching calls the base, then makes the window, sets up analytics, crash reporting and
 * Google sign-in, stores the cookie, builds the root through buildRoot, and does the version
 * bookkeeping. The life-cycle calls re-store the cookie and make sure the object store exists.
 * Push payloads add their message id to the stored strip. Links go either to the front screen's
 * LinkClickTarget or to Google sign-in. Universal links push a detail screen for the listing code
 * taken from the page address.
 */
#include "shell/AppDelegate.h"

#include "ads/AdServerFields.h"
#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "engine/ContactsDBController.h"
#include "feed/LumoPagesController.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/net/URLComponents.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/DisplayedNotificationMessageIds.h"
#include "shell/FontsAndColors.h"
#include "shell/HomeViewController.h"
#include "shell/LinkClickTarget.h"
#include "shell/ListingDetailServices.h"
#include "shell/MenuViewController.h"
#include "shell/QuillaryLink.h"
#include "shell/UserDefaultsKeys.h"
#include "shell/WebSites.h"

namespace kestrova {
namespace {

// The last component of a web page address's path, percent-decoded: the listing code.
std::string lastPathComponent(const std::string& url) {
  // An address that does not parse gives an empty path and so an empty code.
  const auto parts = URLComponents::parse(url);
  std::string path = parts ? parts->path : std::string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return QuillaryLink::percentDecode(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

AppDelegate::AppDelegate(HttpTransport& transport) : AdClientAppDelegate(transport) {}

// ---- Launch ----

bool AppDelegate::didFinishLaunching(Application& app, const nlohmann::json& options) {
  // The base runs first, before the window exists.
  AdClientAppDelegate::didFinishLaunching(app, options);
  const Size screen = app.screenSize();
  // The window is sized to the screen before anything below calls window().
  setWindow(Window::make(Rect(0, 0, screen.width, screen.height)));
  window()->setBackgroundColor(Color::white());
  AnalyticsClient::shared().configure();
  CrashReporter::shared().setUserId(AdServerFields::advertisingIdentifier());
  configureSignIn();
  // The cookie is stored before the root is built, so screens made while loading already have it.
  loadHTTPCookies();
  buildRoot(app);
  exportCount().clear();
  bookkeepVersion();
  // The "open_app" event is recorded only when a tracker exists.
  if (sharedTracker()) sharedTracker()->insertQuillaryDataIntoDatabase(std::string("open_app"), std::nullopt);
  // This runs after buildRoot because it also restyles the bars of the two stacks the root already
  // holds.
  enlargeBarsOnPad(app);
  return true;
}

// The root: home screen, menu screen, their stacks, the container over them.
// The window is key before the root loads (an alert the home screen shows
// while it loads has a window to appear in), and the safe-area flag is
// settled before the window's first layout pass.
void AppDelegate::buildRoot(Application& app) {
  home_ = std::make_shared<HomeViewController>();
  auto menu = std::make_shared<MenuViewController>();
  auto front = NavigationController::make(home_);
  auto rear = NavigationController::make(menu);
  // The menu's stack goes behind as the rear screen; the home screen's stack goes in front.
  setViewController(SlideOutContainer::make(rear, front));
  app.setKeyWindow(window());
  // The flag is settled after the window is key and before setRootViewController and
  // makeKeyAndVisible, whose layout is the window's first pass.
  settleSafeAreaFlag(app);
  window()->setRootViewController(viewController());
  window()->makeKeyAndVisible();
}

void AppDelegate::configureSignIn() {
  GoogleSignIn& signIn = GoogleSignIn::sharedInstance();
  signIn.setClientID(kGoogleClientID);
  signIn.setServerClientID(kGoogleServerClientID);
  auto scopes = signIn.scopes();
  // The three scopes are added to whatever scopes sign-in already has.
  for (const char* scope : {"profile", "openid", "email"}) scopes.push_back(scope);
  signIn.setScopes(std::move(scopes));
}

AppDelegate::VersionStep AppDelegate::versionStep(const std::optional<std::string>& lastVersionRun,
                                                  const std::string& currentVersion) {
  // A missing stored version never equals the current one, so it falls through to the first-launch
  // case below.
  if (lastVersionRun == currentVersion) return VersionStep::Nothing;
  // The stored text is read as a number: "2.2" is below 2.23 and leads to exclusion, "2.3" leads
  // to storing only, and a first launch (nothing stored) also leads to exclusion.
  if (!lastVersionRun || static_cast<double>(NumericText::floatValue(*lastVersionRun)) < kBackupExclusionBelowVersion) {
    return VersionStep::ExcludeFromBackupAndStoreVersion;
  }
  return VersionStep::StoreVersion;
}

void AppDelegate::bookkeepVersion() {
  AppSettings settings;
  const std::string current = Device::current().shortVersion;
  const VersionStep step = versionStep(settings.text(UserDefaultsKeys::kLastAppVersionRun), current);
  // Nothing is written when the version has not changed.
  if (step == VersionStep::Nothing) return;
  if (step == VersionStep::ExcludeFromBackupAndStoreVersion) {
    // Both the data and the tracking folders are marked to be skipped by backup.
    ContactsDBController::addSkipBackupAttributeToItemAtPath(ContactsDBController::getDataDirectoryPath());
    ContactsDBController::addSkipBackupAttributeToItemAtPath(ContactsDBController::getTrackingDirectoryPath());
  }
  settings.setText(UserDefaultsKeys::kLastAppVersionRun, current);
  // The stored version is flushed at once.
  settings.synchronize();
}

// The pad's larger bar texts, for the bars already made and those to come.
void AppDelegate::enlargeBarsOnPad(const Application& app) {
  if (!app.isPad()) return;
  const FontsAndColors theme;
  auto& look = NavigationBar::appearance();
  // The shared appearance is set first so that bars made later pick it up; existing bars are
  // updated below.
  look.titleFont = FontsAndColors::font(theme.semiBoldFontName(), 36);
  look.barButtonFont = FontsAndColors::font(theme.semiBoldFontName(), 28);
  // Before the root exists there are no bars to update.
  if (!viewController()) return;
  for (const auto& screen : {viewController()->frontViewController(), viewController()->rearViewController()}) {
    // Only front or rear screens that are navigation stacks get the fonts.
    if (auto stack = std::dynamic_pointer_cast<NavigationController>(screen)) {
      stack->navigationBar().setTitleFont(*look.titleFont);
      stack->navigationBar().setBarButtonFont(look.barButtonFont);
    }
  }
}

// ---- Life cycle ----

void AppDelegate::willEnterForeground(Application& app) {
  // The cookie is re-stored before the base runs.
  loadHTTPCookies();
  AdClientAppDelegate::willEnterForeground(app);
}

void AppDelegate::willTerminate(Application& app) {
  AdClientAppDelegate::willTerminate(app);
  // The store is checked after the base finishes terminating.
  saveContext();
}

void AppDelegate::saveContext() {
  const auto file = FileLocations::documents() / kObjectStoreFile;
  // The documents folder is created before the store file is opened in it.
  FileLocations::createFolder(FileLocations::documents());
  const SqliteConnection store(file);
  // A failure to open is only logged; the method goes on normally.
  if (!store.isOpen()) Log::error("Unresolved error {}, {}", store.openResult(), store.errorMessage());
}

// ---- Cookie ----

HttpCookie AppDelegate::aidCookie() {
  const auto sites = WebSites::shared();
  HttpCookie cookie;
  cookie.name = kCookieName;
  cookie.value = AdServerFields::advertisingIdentifier() + "]";
  // Without WebSites the cookie's domain is empty.
  cookie.domain = sites ? sites->hosts().productDomain : std::string();
  cookie.path = "/";
  return cookie;
}

void AppDelegate::loadHTTPCookies() { CookieStorage::shared().setCookie(aidCookie()); }

// ---- Push messages ----

void AppDelegate::addMessageFromRemoteNotification(const nlohmann::json& payload, bool appWasInUse) {
  AdClientAppDelegate::addMessageFromRemoteNotification(payload, appWasInUse);
  // The base always gets the payload; the shell's own handling needs an "aps" object.
  if (!payload.is_object() || !payload.contains("aps") || !payload["aps"].is_object()) return;
  const auto& aps = payload["aps"];
  std::string pnid;
  // A missing or non-text pnid stays empty and is still logged below.
  if (aps.contains("pnid") && aps["pnid"].is_string()) pnid = aps["pnid"].get<std::string>();
  // A message id, when present, goes to the front of the stored strip; a missing or null id leaves
  // the strip as it is.
  if (aps.contains("messageid") && !aps["messageid"].is_null()) {
    // Kept as it arrived, number or text; the strip compares entries by value.
    DisplayedNotificationMessageIds::store(
        DisplayedNotificationMessageIds::withFirst(DisplayedNotificationMessageIds::load(), aps["messageid"]));
  }
  FirebaseAnalyticsTracker::logNotificationEvent("Open", "OS", pnid);
}

// ---- Links ----

std::shared_ptr<ViewController> AppDelegate::frontScreen() const {
  auto stack = navigationController();
  // The front screen is the top of the navigation stack, or null when there is no stack.
  return stack ? stack->topViewController() : nullptr;
}

bool AppDelegate::openURL(Application&, const std::string& url, const nlohmann::json&) {
  // Any address containing "quillary" anywhere takes the application-link route; every other
  // address is given to Google sign-in.
  if (url.find("quillary") != std::string::npos) return openQuillaryURL(url);
  // The end of a Google sign-in that the log-in screen started.
  return GoogleSignIn::sharedInstance().handleURL(url);
}

bool AppDelegate::openQuillaryURL(const std::string& url) {
  const QuillaryLink link = QuillaryLink::parse(url);
  // The target is null when the front screen is missing or is not a LinkClickTarget, and then
  // every link form answers false.
  auto target = std::dynamic_pointer_cast<LinkClickTarget>(frontScreen());
  switch (link.form()) {
    case QuillaryLink::Form::Details: {
      const auto listingId = link.listingId();
      if (!listingId || !target) return false;
      return target->viewListingForBanner(*listingId);
    }
    case QuillaryLink::Form::MagazineDetails: {
      if (!link.sectionType() || !link.sectionName()) return false;
      // The section type arrives as text and is turned into an integer to compare with each
      // section.
      const int64_t type = NumericText::integerValue(*link.sectionType());
      auto controller = LumoPagesController::create();
      // The first section whose type and name both match wins; null entries are skipped.
      for (const auto& section : controller->getLumoPagesSections()) {
        if (section && section->sectionType == type && section->sectionName == link.sectionName()) {
          if (!target) return false;
          return target->viewLumoPagesListing(section, link.itemId(), link.medium(), false);
        }
      }
      return false;
    }
    case QuillaryLink::Form::None:
      return false;
  }
  return false;
}

// Every activity type is accepted here; continueUserActivity does the filtering.
bool AppDelegate::willContinueUserActivity(Application&, const std::string&) { return true; }

bool AppDelegate::continueUserActivity(Application&, const UserActivity& activity) {
  // Only web-browsing activities are handled; any other type gives false.
  if (activity.activityType != UserActivity::kBrowsingWebType) return false;
  const std::string code = lastPathComponent(activity.webpageURL);
  FirebaseAnalyticsTracker::logLaunchAppFromBrowserEvent(activity.webpageURL, "Quillary", code);
  auto services = ListingDetailServices::shared();
  auto stack = navigationController();
  // The launch event is logged and true is returned even when no detail screen is pushed.
  if (services && stack) {
    // The screen is pushed, animated, only when the services can make one for the code.
    if (auto screen = services->makeDetailScreenForListingCode(code)) stack->push(screen, true);
  }
  return true;
}

}  // namespace kestrova
