#pragma once

#include "feed/LumoPagesSectionInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The feed header ("data" with "version", "eTag" and the three lists of
// section objects), read from its bytes. The sections come magazine first,
// then classifieds, then notifications, each group in file order.
class LumoPagesHeaderFile {
 public:
  // The header, or none with the line to log in *failure: not JSON, a list
  // at the top, a version outside 1100 to 1199, or a member of the wrong kind.
  static std::optional<LumoPagesHeaderFile> parse(std::string_view bytes, std::string* failure = nullptr);

  std::optional<std::string> eTag;
  std::vector<LumoPagesSectionInfoPtr> sections;
};

}  // namespace kestrova
