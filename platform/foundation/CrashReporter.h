#pragma once

#include "platform/foundation/Error.h"

#include <mutex>
#include <string>
#include <vector>

namespace kestrova {

// Stand-in for the crash reporter: keeps the user id and the non-fatal errors
// recorded, and logs each one. Tests read what was recorded.
class CrashReporter {
 public:
  static CrashReporter& shared();

  void configure() { configured_ = true; }
  bool isConfigured() const { return configured_; }
  void setUserId(std::string userId);
  std::string userId() const;
  void recordError(const Error& error);
  std::vector<Error> recordedErrors() const;
  void reset();

 private:
  mutable std::mutex mutex_;
  bool configured_ = false;
  std::string userId_;
  std::vector<Error> errors_;
};

}  // namespace kestrova
