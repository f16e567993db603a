/*
 * Builds the display name of a contact and converts contacts to and from JSON. toJson writes every
 * field, with labelled lists as arrays of label/value objects and addresses with their five parts;
 * fromJson reads the same keys back through helpers that turn a missing or wrongly typed value
 * into an empty string or list and skip entries that are not objects, so any JSON yields a person.
 */
#include "platform/services/ContactPerson.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

std::string text(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  // A value of another type, such as a number, reads as empty instead of failing.
  return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

nlohmann::json labeled(const std::vector<LabeledValue<std::string>>& values) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& v : values) out.push_back({{"label", v.label}, {"value", v.value}});
  return out;
}

std::vector<LabeledValue<std::string>> labeledFrom(const nlohmann::json& json, const char* key) {
  std::vector<LabeledValue<std::string>> out;
  const auto found = json.find(key);
  if (found == json.end() || !found->is_array()) return out;
  for (const auto& entry : *found) {
    if (entry.is_object()) out.push_back({text(entry, "label"), text(entry, "value")});
  }
  return out;
}

}  // namespace

std::string ContactPerson::displayName() const {
  // The space goes in only when both parts are present: Ann and Lee give "Ann Lee", Ann alone
  // gives "Ann", and with neither the organisation is used.
  const std::string name = firstName.empty() || lastName.empty() ? firstName + lastName : firstName + " " + lastName;
  return name.empty() ? organization : name;
}

nlohmann::json ContactPerson::toJson() const {
  nlohmann::json addressList = nlohmann::json::array();
  for (const auto& a : addresses) {
    addressList.push_back({{"label", a.label},
                           {"street", a.value.street},
                           {"city", a.value.city},
                           {"state", a.value.state},
                           {"postalCode", a.value.postalCode},
                           {"isoCountryCode", a.value.isoCountryCode}});
  }
  return {{"firstName", firstName},       {"lastName", lastName},         {"organization", organization},
          {"prefix", prefix},             {"suffix", suffix},             {"note", note},
          {"relatedNames", labeled(relatedNames)}, {"phones", labeled(phones)}, {"urls", labeled(urls)},
          {"emails", labeled(emails)},    {"addresses", std::move(addressList)}};
}

ContactPerson ContactPerson::fromJson(const nlohmann::json& json) {
  ContactPerson person;
  // A non-object, such as null or an array, gives a person with every field empty.
  if (!json.is_object()) return person;
  person.firstName = text(json, "firstName");
  person.lastName = text(json, "lastName");
  person.organization = text(json, "organization");
  person.prefix = text(json, "prefix");
  person.suffix = text(json, "suffix");
  person.note = text(json, "note");
  person.relatedNames = labeledFrom(json, "relatedNames");
  person.phones = labeledFrom(json, "phones");
  person.urls = labeledFrom(json, "urls");
  person.emails = labeledFrom(json, "emails");
  if (const auto found = json.find("addresses"); found != json.end() && found->is_array()) {
    for (const auto& a : *found) {
      // Entries that are not objects are skipped, so fewer addresses can be read back than the
      // array holds.
      if (!a.is_object()) continue;
      person.addresses.push_back({text(a, "label"),
                                  {text(a, "street"), text(a, "city"), text(a, "state"), text(a, "postalCode"),
                                   text(a, "isoCountryCode")}});
    }
  }
  return person;
}

}  // namespace kestrova
