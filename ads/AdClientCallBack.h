#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

// The application's side of the ad client's questions about application
// data. It answers only "Categories": the installed location names in the
// user's order, or ["None"] when there is none. Other keys are absent.
class AdClientCallBack {
 public:
  // Reads the installed location names (the registry's list).
  using LocationNames = std::function<std::vector<std::string>()>;

  // An empty source asks the registry.
  explicit AdClientCallBack(LocationNames locationNames = {});

  nlohmann::json getAppInfo(const std::vector<std::string>& keys) const;
  // The "Categories" answer as a list.
  std::vector<std::string> categories() const;

  // The registry's list of installed location names.
  static std::vector<std::string> registryLocationNames();

 private:
  LocationNames locationNames_;
};

}  // namespace kestrova
