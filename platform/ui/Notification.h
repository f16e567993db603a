#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kestrova {

// A notice posted in the process: a name, the object that sent it and details.
struct Notification {
  std::string name;
  const void* sender = nullptr;
  nlohmann::json userInfo = nlohmann::json::object();
};

}  // namespace kestrova
