/*
 * Builds the feed header as one JSON document. Each call edits the "data" object in place and
 * returns the builder for chaining, and document() or text() read the result at any point.
 */
#include "testkit/LumoPagesHeaderBuilder.h"

namespace kestrova::test {

// The defaults a header gets unless a test overrides them.
LumoPagesHeaderBuilder::LumoPagesHeaderBuilder()
    : document_({{"data", {{"version", 1150}, {"eTag", "header-1"}}}}) {}

LumoPagesHeaderBuilder& LumoPagesHeaderBuilder::version(nlohmann::json version) {
  return set("version", std::move(version));
}

LumoPagesHeaderBuilder& LumoPagesHeaderBuilder::eTag(const std::optional<std::string>& tag) {
  if (tag) return set("eTag", *tag);
  // Erasing leaves the header without "eTag" at all, as opposed to an empty one.
  document_["data"].erase("eTag");
  return *this;
}

LumoPagesHeaderBuilder& LumoPagesHeaderBuilder::magazine(const std::string& name, const std::string& url) {
  return section("magazineSections", {{"name", name}, {"url", url}});
}

LumoPagesHeaderBuilder& LumoPagesHeaderBuilder::classifieds(const std::string& name, const std::string& url) {
  return section("classifiedSections", {{"name", name}, {"url", url}});
}

LumoPagesHeaderBuilder& LumoPagesHeaderBuilder::notifications(const std::string& name, const std::string& url) {
  return section("notificationSections", {{"name", name}, {"url", url}});
}

LumoPagesHeaderBuilder& LumoPagesHeaderBuilder::section(const std::string& listKey, nlohmann::json section) {
  // operator[] creates a missing list as null, and push_back turns null into an array. The first
  // section of a kind therefore starts its list, and later ones follow in call order.
  document_["data"][listKey].push_back(std::move(section));
  return *this;
}

// Replaces any earlier value of the key, including the defaults and the section lists.
LumoPagesHeaderBuilder& LumoPagesHeaderBuilder::set(const std::string& key, nlohmann::json value) {
  document_["data"][key] = std::move(value);
  return *this;
}

}  // namespace kestrova::test
