/*
 * Holds the user id and the recorded errors under one mutex and hands out copies.
 */
#include "platform/foundation/CrashReporter.h"

#include "platform/foundation/Log.h"

namespace kestrova {

CrashReporter& CrashReporter::shared() {
  static CrashReporter reporter;
  return reporter;
}

void CrashReporter::setUserId(std::string userId) {
  std::lock_guard lock(mutex_);
  userId_ = std::move(userId);
}

std::string CrashReporter::userId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

void CrashReporter::recordError(const Error& error) {
  // Logged before the lock is taken, so the log call never runs while mutex_ is held.
  Log::warning("crash reporter: error {} {}", error.code, error.message);
  std::lock_guard lock(mutex_);
  errors_.push_back(error);
}

std::vector<Error> CrashReporter::recordedErrors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

// Clears the configured flag, user id and errors together under the lock.
void CrashReporter::reset() {
  std::lock_guard lock(mutex_);
  configured_ = false;
  userId_.clear();
  errors_.clear();
}

}  // namespace kestrova
