#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kestrova::test {

// The feed header file: {"data": {"version", "eTag", "magazineSections",
// "classifiedSections", "notificationSections"}}, each section {"name", "url"}.
// By default version 1150 and entity tag "header-1".
class LumoPagesHeaderBuilder {
 public:
  LumoPagesHeaderBuilder();

  // The version as it stands (a number or a text).
  LumoPagesHeaderBuilder& version(nlohmann::json version);
  // None leaves "eTag" out.
  LumoPagesHeaderBuilder& eTag(const std::optional<std::string>& tag);
  LumoPagesHeaderBuilder& magazine(const std::string& name, const std::string& url);
  LumoPagesHeaderBuilder& classifieds(const std::string& name, const std::string& url);
  LumoPagesHeaderBuilder& notifications(const std::string& name, const std::string& url);
  // A section object as given, into one of the three lists.
  LumoPagesHeaderBuilder& section(const std::string& listKey, nlohmann::json section);
  // Any member of "data".
  LumoPagesHeaderBuilder& set(const std::string& key, nlohmann::json value);

  nlohmann::json document() const { return document_; }
  std::string text() const { return document_.dump(); }

 private:
  nlohmann::json document_;
};

}  // namespace kestrova::test
