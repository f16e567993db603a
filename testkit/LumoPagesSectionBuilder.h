#pragma once

#include "testkit/LumoPagesItemBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

// A feed section file: {"data": {"version", "eTag", "sectionName",
// "imageUrl", "filters", "items"}}, written from the format. By default
// version 1150, entity tag "<name>-1", no templates, filters or items.
class LumoPagesSectionBuilder {
 public:
  struct Child {
    int32_t id;
    std::string name;
    int32_t order;
  };

  explicit LumoPagesSectionBuilder(const std::string& sectionName);

  LumoPagesSectionBuilder& version(nlohmann::json version);
  LumoPagesSectionBuilder& eTag(const std::optional<std::string>& tag);
  LumoPagesSectionBuilder& imageUrl(nlohmann::json format, const std::string& url);
  // A parent filter; "range" filters also get {"range": {"step", "precision"}}.
  LumoPagesSectionBuilder& filter(int32_t id, const std::string& name, const std::string& filterType, int32_t order,
                                  const std::vector<Child>& children, const std::string& icon = "");
  LumoPagesSectionBuilder& rangeFilter(int32_t id, const std::string& name, int32_t order,
                                       const std::vector<Child>& children, double step, int32_t precision);
  LumoPagesSectionBuilder& rawFilter(nlohmann::json filter);
  LumoPagesSectionBuilder& item(const LumoPagesItemBuilder& item);
  LumoPagesSectionBuilder& rawItem(nlohmann::json item);
  // Any member of "data", as it stands.
  LumoPagesSectionBuilder& set(const std::string& key, nlohmann::json value);

  nlohmann::json document() const { return document_; }
  std::string text() const { return document_.dump(); }

  // A small section that exercises the format: templates of formats 2 and 1,
  // a range filter "Price" (id 100; children "5" 101, "15" 102, "25" 103) and
  // a choice filter "Colour" (id 200; "Red" 201, "Blue" 202), items at every
  // location and at "LSPRING" and "LOTHER", location overrides, both link
  // forms, nulls, parent-and-child tags, and items outside their dates at
  // the fake clock's start (1,700,000,000). See the source for each item.
  static LumoPagesSectionBuilder sample(const std::string& sectionName);
  // `items` items with `copies` location entries each (location codes
  // "L0000" to "L0049", one in ten at every location), titles and texts of
  // several words, two tags among the sample's filters, links and images.
  static LumoPagesSectionBuilder generated(const std::string& sectionName, size_t items, size_t copies = 1,
                                           uint32_t seed = 1);

 private:
  nlohmann::json document_;
};

}  // namespace kestrova::test
