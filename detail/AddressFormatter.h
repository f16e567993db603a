#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

class RecordClass;

// A listing's address as display text, in the order and layout of its
// country, and the captions of the city, state and zip fields. Templates hold
// literal characters and placeholders: %N house number, %T street, %B the
// building line, %A apartment, %C city, %S state, %Z zip. Stateless.
class AddressFormatter {
 public:
  static constexpr int32_t kWholeAddress = 1;
  static constexpr int32_t kStreetPart = 2;

  // The formatted text; empty when no placeholder had a value.
  static std::string getFormattedAddress(const RecordClass& record, int32_t addressPart);
  // The template for the record's country code and the part.
  static std::string getAddressFormatForCountry(const RecordClass& record, int32_t addressPart);
  // The city, state and zip captions, in that order.
  static std::vector<std::string> getCityStateZipDescsForCountry(const std::string& countryCode);

 private:
  static std::string tidy(std::string text);
};

}  // namespace kestrova
