/*
 * Keeps, under one mutex, the screens in call order and the user properties by name; readers get
 * copies, and reset clears both along with the configured flag.
 */
#include "platform/foundation/AnalyticsClient.h"

namespace kestrova {

AnalyticsClient& AnalyticsClient::shared() {
  static AnalyticsClient client;
  return client;
}

void AnalyticsClient::setScreenName(const std::string& name, const std::string& screenClass) {
  std::lock_guard lock(mutex_);
  // Every call appends, so naming the same screen twice records two views.
  screens_.push_back({name, screenClass});
}

void AnalyticsClient::setUserProperty(const std::optional<std::string>& value, const std::string& name) {
  std::lock_guard lock(mutex_);
  if (value) {
    properties_[name] = *value;
  } else {
    properties_.erase(name);
  }
}

std::vector<AnalyticsClient::ScreenView> AnalyticsClient::screens() const {
  std::lock_guard lock(mutex_);
  return screens_;
}

std::optional<std::string> AnalyticsClient::userProperty(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = properties_.find(name);
  if (it == properties_.end()) return std::nullopt;
  return it->second;
}

void AnalyticsClient::reset() {
  std::lock_guard lock(mutex_);
  configured_ = false;
  screens_.clear();
  properties_.clear();
}

}  // namespace kestrova
