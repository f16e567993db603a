#pragma once

#include "detail/DetailDbInfo.h"
#include "engine/RecordClass.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kestrova {

// Turns the deciphered reply of the single-listing fetch (a JSON object) into
// a listing and its location's facts. Strict: a member of the wrong kind, an
// integer outside 32 bits (64 for phone numbers), an over-long text or list
// makes the whole reply unreadable. Integers come as numbers or decimal text;
// a null member counts as absent.
class ListingReplyReader {
 public:
  static constexpr size_t kMaxTextBytes = 4096;
  static constexpr size_t kMaxListEntries = 64;

  struct Listing {
    RecordClass record;
    DetailDbInfo dbInfo;
  };

  // The listing; none (with the reason in *reason, for the log) when the
  // value is not a readable reply.
  static std::optional<Listing> read(const nlohmann::json& reply, std::string* reason = nullptr);
};

}  // namespace kestrova
