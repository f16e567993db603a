#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// One item object of a feed section file, written from the format: members
// as given, location entries with their own overrides, tags and links in the
// list form ("links2") or the single form ("links").
//   LumoPagesItemBuilder(7).title("Best Pizza in town").at("L00000000").build()
class LumoPagesItemBuilder {
 public:
  explicit LumoPagesItemBuilder(nlohmann::json id);

  // Any member, as it stands (a null, a text where a number goes, ...).
  LumoPagesItemBuilder& set(const std::string& key, nlohmann::json value);
  LumoPagesItemBuilder& remove(const std::string& key);
  LumoPagesItemBuilder& title(const std::string& text) { return set("title", text); }
  LumoPagesItemBuilder& info(const std::string& text) { return set("info", text); }
  LumoPagesItemBuilder& dates(int64_t start, int64_t end);
  LumoPagesItemBuilder& tags(std::initializer_list<int32_t> ids);
  LumoPagesItemBuilder& images(std::initializer_list<std::string> names);

  // A location entry with "location" and the members of `overrides`.
  LumoPagesItemBuilder& at(const std::string& location, nlohmann::json overrides = nlohmann::json::object());
  // A location entry exactly as given (one without "location", say).
  LumoPagesItemBuilder& entry(nlohmann::json entry);

  // A link of `kind` ("quillary", "phone", "sms", "email", "web", "address",
  // "coordinate") in "links2"; without a type the object has no "type".
  LumoPagesItemBuilder& link2(const std::string& kind, nlohmann::json data,
                              const std::optional<std::string>& type = std::nullopt);
  // The single-form link of `kind` in "links".
  LumoPagesItemBuilder& link(const std::string& kind, nlohmann::json data);

  nlohmann::json build() const { return item_; }

  // A "links2" object for a location entry's overrides.
  static nlohmann::json links2(const std::string& kind, nlohmann::json data,
                               const std::optional<std::string>& type = std::nullopt);

 private:
  nlohmann::json item_;
};

}  // namespace kestrova::test
