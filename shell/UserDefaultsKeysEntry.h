#pragma once

#include "shell/UserDefaultsKeys.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kestrova {

struct UserDefaultsKeys::Entry {
  std::string key;
  Type type;
  // What a reader assumes when the key is absent; null when "none".
  nlohmann::json absent;
  // For integers: stored values outside [first, second] read as absent.
  std::optional<std::pair<int64_t, int64_t>> range;
};

}  // namespace kestrova
