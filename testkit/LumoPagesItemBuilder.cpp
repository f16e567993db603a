/*
 * Builds one feed item as a JSON object that starts with "id" and an empty "locations" array.
 * Every setter writes straight into that object and returns the builder, so calls chain, and
 * build() hands out a copy. Location entries are appended in call order. link2 appends to a
 * per-kind array, so repeated kinds add up, while link replaces the value of its kind.
 */
#include "testkit/LumoPagesItemBuilder.h"

namespace kestrova::test {

using json = nlohmann::json;

LumoPagesItemBuilder::LumoPagesItemBuilder(json id) : item_({{"id", std::move(id)}, {"locations", json::array()}}) {}

LumoPagesItemBuilder& LumoPagesItemBuilder::set(const std::string& key, json value) {
  item_[key] = std::move(value);
  return *this;
}

LumoPagesItemBuilder& LumoPagesItemBuilder::remove(const std::string& key) {
  // Erasing a key that is not there leaves the object as it was.
  item_.erase(key);
  return *this;
}

LumoPagesItemBuilder& LumoPagesItemBuilder::dates(int64_t start, int64_t end) {
  item_["dateStart"] = start;
  item_["dateEnd"] = end;
  return *this;
}

LumoPagesItemBuilder& LumoPagesItemBuilder::tags(std::initializer_list<int32_t> ids) {
  json list = json::array();
  for (int32_t id : ids) list.push_back({{"id", id}});
  return set("tags", std::move(list));
}

LumoPagesItemBuilder& LumoPagesItemBuilder::images(std::initializer_list<std::string> names) {
  return set("images", json(names));
}

LumoPagesItemBuilder& LumoPagesItemBuilder::at(const std::string& location, json overrides) {
  overrides["location"] = location;
  return entry(std::move(overrides));
}

LumoPagesItemBuilder& LumoPagesItemBuilder::entry(json entry) {
  // An earlier set or remove of "locations" may have left a non-array or nothing there (operator[]
  // then yields null). In that case the entry starts a fresh array and drops that value.
  if (!item_["locations"].is_array()) item_["locations"] = json::array();
  item_["locations"].push_back(std::move(entry));
  return *this;
}

json LumoPagesItemBuilder::links2(const std::string& kind, json data, const std::optional<std::string>& type) {
  json link = {{"data", std::move(data)}};
  if (type) link["type"] = *type;
  return {{kind, json::array({link})}};
}

LumoPagesItemBuilder& LumoPagesItemBuilder::link2(const std::string& kind, json data,
                                                  const std::optional<std::string>& type) {
  json link = {{"data", std::move(data)}};
  if (type) link["type"] = *type;
  // For the first link of a kind, operator[] creates a null, and push_back turns that null into an
  // array, so no setup is needed.
  item_["links2"][kind].push_back(std::move(link));
  return *this;
}

LumoPagesItemBuilder& LumoPagesItemBuilder::link(const std::string& kind, json data) {
  item_["links"][kind] = std::move(data);
  return *this;
}

}  // namespace kestrova::test
