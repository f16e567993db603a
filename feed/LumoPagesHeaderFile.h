#pragma once

#include "feed/LumoPagesSectionInfo.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The feed header ("data" with "version", "eTag" and the three lists of
// section objects), read from its bytes. The sections come magazine first,
// then classifieds, then notifications, each group in file order.
//
// A header names at most kMaxSectionsPerType sections of each type; those
// past it are left out and counted, so that an overlong list of one type
// takes nothing from the others. Each section named costs, at every new
// header, a request, a stored file and a preference that is never removed,
// and a look at its file's stamp in each walk over its type's sections on
// the main thread. The bound is far above what a town's feed names (tens of
// a type), and keeps a header of many thousands from holding the screens up.
class LumoPagesHeaderFile {
 public:
  static constexpr size_t kMaxSectionsPerType = 1000;

  // The header, or none with the line to log in *failure: not JSON, a list
  // at the top, a version outside 1100 to 1199, or a member of the wrong kind.
  static std::optional<LumoPagesHeaderFile> parse(std::string_view bytes, std::string* failure = nullptr);

  std::optional<std::string> eTag;
  std::vector<LumoPagesSectionInfoPtr> sections;
  // Sections named past the bound, and the name of the first of them.
  size_t skippedSections = 0;
  std::string firstSkippedSection;
};

}  // namespace kestrova
