#include "app/CompositionRoot.h"

#include "ads/AdClientCore.h"
#include "ads/AdClientLinks.h"
#include "ads/AdServerFields.h"
#include "ads/AdClientWebViewControllerPresenter.h"
#include "ads/TrackerDatabase.h"
#include "app/UnfinishedWritesSweep.h"
#include "browse/BrowseScreenFactory.h"
#include "detail/DetailScreenFactory.h"
#include "engine/ContactsDBController.h"
#include "feedscreens/LumoPagesScreenFactory.h"
#include "install/InstallServices.h"
#include "platform/foundation/AdvertisingIdentifier.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/services/HttpPageLoader.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"
#include "shell/AppDelegate.h"
#include "shell/ListingBrowseServices.h"
#include "shell/ListingDetailServices.h"
#include "shell/LocationInstallServices.h"
#include "shell/LumoPagesScreens.h"
#include "shell/WebSites.h"
#include "viewer/QVImageCacheLoader.h"

namespace kestrova {
namespace {

bool& rootExists() {
  static bool exists = false;
  return exists;
}

// The product's ad client over the process's own collaborators and the
// tracker store just built; it shows its in-app browser over the key window.
AdClient::Factory productAdClientFactory(const std::shared_ptr<TrackerDatabase>& tracker) {
  AdClientCore::Collaborators collaborators;
  collaborators.tracker = tracker;
  return [collaborators]() -> std::shared_ptr<AdClient> {
    auto client = AdClientCore::create(collaborators);
    client->setWebViewPresenter(std::make_shared<AdClientWebViewControllerPresenter>());
    return client;
  };
}

}  // namespace

std::unique_ptr<CompositionRoot> CompositionRoot::build(Options options) {
  if (rootExists()) Log::warning("A second composition root replaces the first one's services");
  std::unique_ptr<CompositionRoot> root(new CompositionRoot());
  rootExists() = true;
  root->installPlatform(options);
  root->installTracker();
  root->installAdClient(options.adClientFactory ? std::move(options.adClientFactory)
                                                : productAdClientFactory(root->tracker_));
  root->installRegistry();
  root->installScreens();
  return root;
}

void CompositionRoot::installPlatform(Options& options) {
  if (!options.home.empty()) FileLocations::setRoot(options.home);
  FileLocations::createFolder(FileLocations::documents());
  FileLocations::createFolder(FileLocations::temporary());
  // Before anything of this run writes: what writes cut short left goes.
  UnfinishedWritesSweep::run();

  defaults_ = options.defaults ? options.defaults : UserDefaults::persistent(UserDefaults::defaultFile());
  UserDefaults::install(defaults_);

  // The main run loop is the process's own; only its clock is chosen here.
  Clock::install(options.clock);

  // The analytics service and the crash reporter, which knows the device by
  // its advertising identifier (this home's own).
  AdvertisingIdentifier::install();
  AnalyticsClient::shared().configure();
  CrashReporter::shared().configure();
  CrashReporter::shared().setUserId(AdServerFields::advertisingIdentifier());

  servers_ = options.servers ? options.servers : ServerConfiguration::load(ServerConfiguration::defaultFile());
  ServerConfiguration::install(servers_);
  // The web sites, read once from the same file for the shell and the ad library.
  const auto sites = WebSites::load(ServerConfiguration::defaultFile());
  WebSites::install(sites);
  AdClientLinks::install(std::make_shared<const AdClientLinks>(sites->hosts()));
  HttpTransport::shared();  // starts its worker
  HttpPageLoader::install(HttpTransport::shared());
  ImageCache::install(ImageCache::create(ImageCache::defaultFolder()));
  QVImageLoader::install(std::make_shared<QVImageCacheLoader>());
}

void CompositionRoot::installTracker() {
  tracker_ = TrackerDatabase::create();
  TrackerDatabase::install(tracker_);
}

void CompositionRoot::installAdClient(AdClient::Factory factory) {
  AdClient::installFactory(std::move(factory));
  // Made and started now, before the registry asks for it.
  adClient_ = AdClient::sharedAdClient();
}

void CompositionRoot::installRegistry() {
  registry_ = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry_);
}

// Each seam's subsystem installs its own services here.
void CompositionRoot::installScreens() {
  LocationInstallServices::install(std::make_shared<InstallServices>());
  ListingBrowseServices::install(std::make_shared<BrowseScreenFactory>());
  ListingDetailServices::install(std::make_shared<DetailScreenFactory>());
  LumoPagesScreens::install(std::make_shared<LumoPagesScreenFactory>());
}

bool CompositionRoot::launch() {
  delegate_ = std::make_shared<AppDelegate>();
  auto& application = Application::shared();
  application.setDelegate(delegate_);
  // The scheme the application declares, so its own links come back to it.
  application.setOwnURLSchemes({"quillary"});
  return application.launch();
}

void CompositionRoot::shutDown() {
  HttpTransport::shared().stop();
  // The workers go before anything they use: the stored files they read,
  // the caches they fill, the locations they search.
  SerialOperationQueue::shutDownAll();
  Error error;
  if (defaults_ && !defaults_->synchronize(&error)) Log::error("Cannot save user defaults: {}", error.message);
  RunLoop::main().reset();
}

CompositionRoot::~CompositionRoot() {
  if (Application::shared().delegate() == delegate_) Application::shared().setDelegate(nullptr);
  LumoPagesScreens::install(nullptr);
  ListingDetailServices::install(nullptr);
  ListingBrowseServices::install(nullptr);
  LocationInstallServices::install(nullptr);
  ContactsDBController::install(nullptr);
  AdClient::installFactory({});
  TrackerDatabase::install(nullptr);
  AdClientLinks::install(nullptr);
  WebSites::install(nullptr);
  ServerConfiguration::install(nullptr);
  WebView::setPageLoader({});
  QVImageLoader::install(nullptr);
  ImageCache::install(nullptr);
  Clock::install(nullptr);
  rootExists() = false;
}

}  // namespace kestrova
