#pragma once

#include <string>

namespace kestrova {

// Told how a migration run (AutoUpdates::downloadNewDatabaseVersions) ended;
// both methods optional, called on the main thread, at most one of them once.
class AutoUpdatesDelegate {
 public:
  virtual ~AutoUpdatesDelegate() = default;
  // Every location the list asked for was downloaded ("DateUpdatesLastChecked" stored).
  virtual void newDatabaseVersionUpdateDone() {}
  // The run ended without that: the list request failed, the list offered
  // nothing, or a download failed. `message` says which, for the user.
  virtual void newDatabaseVersionUpdateFailed(const std::string& /*message*/) {}
};

}  // namespace kestrova
