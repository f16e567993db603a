#pragma once

#include "engine/AdClient.h"
#include "platform/foundation/Clock.h"

#include <filesystem>
#include <memory>

namespace kestrova {

class ApplicationDelegate;
class ContactsDBController;
class ServerConfiguration;
class TrackerDatabase;
class UserDefaults;

// Builds the process: the one place that makes the shared services and
// installs them where the code reaches them as singletons, in their one
// order: file locations (and what writes cut short left in them goes,
// UnfinishedWritesSweep), user defaults, the clock (the main run loop is the
// process's own), the tracker store, the analytics service and crash
// reporter, the server roles and web sites, the HTTP transport, the ad client (before
// the registry, whose start asks for it), the registry, and the screens of
// the subsystems above the shell behind their seams. launch() then hands the
// application its delegate and launches it. Tests build the same graph over a
// temporary home with fakes in Options. Destroying the root uninstalls what it
// installed. shutDown() ends the process's work before that. Main thread
// only; one root at a time.
class CompositionRoot {
 public:
  struct Options {
    // The root of every file location; empty keeps $KESTROVA_HOME (or the default).
    std::filesystem::path home;
    // None: the system clock.
    std::shared_ptr<Clock> clock;
    // None: the persistent store under the home.
    std::shared_ptr<UserDefaults> defaults;
    // None: "servers.json" under the home, over the built-in defaults.
    std::shared_ptr<const ServerConfiguration> servers;
    // Empty: the product's ad client.
    AdClient::Factory adClientFactory;
  };

  static std::unique_ptr<CompositionRoot> build(Options options);
  static std::unique_ptr<CompositionRoot> build() { return build(Options{}); }
  ~CompositionRoot();

  CompositionRoot(const CompositionRoot&) = delete;
  CompositionRoot& operator=(const CompositionRoot&) = delete;

  // Installs the application delegate and runs the application's launch.
  bool launch();
  // Ends the process's work in its one order, while every service and cache
  // still exists: the transfers stop and let go of their handlers; every
  // worker queue (parse, search, caller-ID, pictures, ...) is stopped, its
  // running operation cancelled and waited for; the preferences are saved;
  // then what the run loop still holds is let go. Nothing runs on another
  // thread after it. Main thread; once, at the end of the process, before
  // the root is destroyed.
  void shutDown();

  const std::shared_ptr<UserDefaults>& defaults() const { return defaults_; }
  const std::shared_ptr<const ServerConfiguration>& servers() const { return servers_; }
  const std::shared_ptr<TrackerDatabase>& tracker() const { return tracker_; }
  const std::shared_ptr<AdClient>& adClient() const { return adClient_; }
  const std::shared_ptr<ContactsDBController>& registry() const { return registry_; }
  const std::shared_ptr<ApplicationDelegate>& applicationDelegate() const { return delegate_; }

 private:
  CompositionRoot() = default;

  void installPlatform(Options& options);
  void installTracker();
  void installAdClient(AdClient::Factory factory);
  void installRegistry();
  void installScreens();

  std::shared_ptr<UserDefaults> defaults_;
  std::shared_ptr<const ServerConfiguration> servers_;
  std::shared_ptr<TrackerDatabase> tracker_;
  std::shared_ptr<AdClient> adClient_;
  std::shared_ptr<ContactsDBController> registry_;
  std::shared_ptr<ApplicationDelegate> delegate_;
};

}  // namespace kestrova
