/*
 * Answers the ad client's application-data questions from a source of location names, which
 * defaults to the registry's list when none is given.
 */
#include "ads/AdClientCallBack.h"

#include "engine/ContactsDBController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kestrova {

AdClientCallBack::AdClientCallBack(LocationNames locationNames)
    : locationNames_(locationNames ? std::move(locationNames) : LocationNames(registryLocationNames)) {}

std::vector<std::string> AdClientCallBack::registryLocationNames() {
  std::shared_ptr<ContactsDBController> registry = ContactsDBController::getController();
  return registry ? registry->dbList() : std::vector<std::string>{};
}

std::vector<std::string> AdClientCallBack::categories() const {
  std::vector<std::string> names = locationNames_();
  if (names.empty()) names.push_back("None");
  return names;
}

nlohmann::json AdClientCallBack::getAppInfo(const std::vector<std::string>& keys) const {
  nlohmann::json answer = nlohmann::json::object();
  // Only "Categories" is answered; no keys, or only other keys, give an empty object.
  if (std::find(keys.begin(), keys.end(), "Categories") != keys.end()) answer["Categories"] = categories();
  return answer;
}

}  // namespace kestrova
