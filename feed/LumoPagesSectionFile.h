#pragma once

#include "feed/LumoPagesFilter.h"
#include "feed/LumoPagesInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// One section file read from its bytes: its entity tag, its image address
// templates, its filter tree (parents sorted, each with its sorted children)
// and its items, one LumoPagesInfo per pair of item and location entry in
// file order, each with its tagged filters set.
//
// A file is taken whole or not at all: it must parse, carry a version from
// 1100 to 1199, name the section being read in "sectionName", and hold no
// member of the wrong kind.
class LumoPagesSectionFile {
 public:
  // The file, or none with the line to log in *failure (empty when the file
  // names another section, which is not logged).
  static std::optional<LumoPagesSectionFile> parse(std::string_view bytes, std::string_view sectionName,
                                                   std::string* failure = nullptr);

  // The parent filters of a "filters" list, each with its children, sorted;
  // every parent gets its own copy of the templates. Throws
  // LumoPagesFormatError for a member of the wrong kind.
  static std::vector<LumoPagesFilterPtr> readFilters(const nlohmann::json& filters,
                                                     const std::vector<std::string>& templates);
  // The copies of the items of an "items" list, in file order. Throws like readFilters.
  static std::vector<LumoPagesInfoPtr> readItems(const nlohmann::json& items,
                                                 const std::vector<std::string>& templates,
                                                 const std::vector<LumoPagesFilterPtr>& masterFilters);
  // Sets the item's tagged parents and, parallel to them, the tagged children
  // of each: a parent tagged itself gets an entry with no children; a parent
  // with tagged children gets a further entry holding them.
  static void setTaggedFilters(LumoPagesInfo& info, const std::vector<LumoPagesFilterPtr>& masterFilters);

  // A deep copy: new item and filter objects, the copies' tagged filters
  // pointing at the copied filters. Readers hand out copies, since the
  // narrowing writes the range values of the filters it is given.
  LumoPagesSectionFile clone() const;

  std::optional<std::string> eTag;
  std::vector<std::string> URLStrings;
  std::vector<LumoPagesFilterPtr> filters;
  std::vector<LumoPagesInfoPtr> items;
};

}  // namespace kestrova
