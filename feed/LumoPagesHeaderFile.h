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
// and a place in every walk over its type's sections on the main thread (the
// home screen walks the classifieds each time one of them arrives, so a
// launch costs the square of their number); the screens offer a type's
// sections as the segments of one control. Fifty is far more than a screen
// can offer and than a feed has (the demo's has four in all), and keeps a
// launch's work small.
class LumoPagesHeaderFile {
 public:
  static constexpr size_t kMaxSectionsPerType = 50;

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
