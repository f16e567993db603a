#pragma once

#include "detail/DetailDbInfo.h"
#include "engine/RecordClass.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace kestrova {

// Turns the deciphered reply of the single-listing fetch (a JSON object) into
// a listing and its location's facts. Values are read as the feed reads its
// own: an integer from a number (its fraction dropped), from true or false, or
// from a text's leading decimal number (an empty text is 0); a flag from a
// boolean, a number or a text ("true", "YES", "1"). A text longer than
// kMaxTextBytes is cut at a character boundary and a list keeps its first
// kMaxListEntries entries. A member of the wrong kind (a list where a text
// belongs) or an integer outside 32 bits (64 for phone numbers, which are
// never negative) makes the whole reply unreadable. A null member counts as
// absent.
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
