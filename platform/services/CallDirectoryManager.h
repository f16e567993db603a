#pragma once

#include "platform/foundation/Error.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// Stand-in for the system's call-directory manager: the application asks it
// to reload its extension. Requests are recorded; the result is settable, and
// an optional handler can serve the reload (the round-trip tests run the
// extension there). The completion runs on the caller's thread.
class CallDirectoryManager {
 public:
  using Completion = std::function<void(const std::optional<Error>&)>;
  using Handler = std::function<std::optional<Error>(const std::string& identifier)>;

  static CallDirectoryManager& shared();

  void reloadExtension(const std::string& identifier, const Completion& completion);

  // What the next reloads answer when no handler is set (nullopt: success).
  void setResult(std::optional<Error> result);
  void setHandler(Handler handler);
  std::vector<std::string> reloadRequests() const;
  void reset();

 private:
  mutable std::mutex mutex_;
  std::optional<Error> result_;
  Handler handler_;
  std::vector<std::string> requests_;
};

}  // namespace kestrova
