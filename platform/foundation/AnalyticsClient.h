#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// Stand-in for the analytics service client: records the screens named and
// the user properties set, which tests read back.
class AnalyticsClient {
 public:
  struct ScreenView {
    std::string screenName;
    std::string screenClass;
  };

  static AnalyticsClient& shared();

  void configure() { configured_ = true; }
  bool isConfigured() const { return configured_; }
  void setScreenName(const std::string& name, const std::string& screenClass);
  // nullopt clears the property, as the service does with nil.
  void setUserProperty(const std::optional<std::string>& value, const std::string& name);

  std::vector<ScreenView> screens() const;
  std::optional<std::string> userProperty(const std::string& name) const;
  void reset();

 private:
  mutable std::mutex mutex_;
  bool configured_ = false;
  std::vector<ScreenView> screens_;
  std::map<std::string, std::string> properties_;
};

}  // namespace kestrova
