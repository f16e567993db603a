#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace kestrova {

// One value of a contact with its label ("Work", or one of the store's own
// labels such as ContactsStore::kHomeLabel).
template <typename T>
struct LabeledValue {
  std::string label;
  T value;
  bool operator==(const LabeledValue&) const = default;
};

struct PostalAddress {
  std::string street;
  std::string city;
  std::string state;
  std::string postalCode;
  std::string isoCountryCode;
  bool operator==(const PostalAddress&) const = default;
};

// A person of the contacts store, as the new-contact screen shows it and the
// store keeps it.
struct ContactPerson {
  std::string firstName;
  std::string lastName;
  std::string organization;
  std::string prefix;
  std::string suffix;
  std::string note;
  std::vector<LabeledValue<std::string>> relatedNames;
  std::vector<LabeledValue<std::string>> phones;
  std::vector<LabeledValue<std::string>> urls;
  std::vector<LabeledValue<std::string>> emails;
  std::vector<LabeledValue<PostalAddress>> addresses;
  bool operator==(const ContactPerson&) const = default;

  // The name a person reads: first and last name, else the organisation.
  std::string displayName() const;

  nlohmann::json toJson() const;
  // A person read back from toJson(); what is missing or of the wrong type stays empty.
  static ContactPerson fromJson(const nlohmann::json& json);
};

}  // namespace kestrova
