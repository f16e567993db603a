/*
 * Builds display addresses by choosing a per-country template, substituting each placeholder with
 * the matching record field, and tidying the separators that empty fields leave behind.
 * getFormattedAddress takes its template from getAddressFormatForCountry and passes the result
 * through tidy, which collapses doubled line feeds and spaces and drops leading separators.
 */
#include "detail/AddressFormatter.h"

#include "engine/RecordClass.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first; case is folded byte by byte, so only single-byte letters match
  // regardless of case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Replaces each non-overlapping `pair` by `single`, left to right, in one pass.
std::string collapseOnce(const std::string& text, const std::string& pair, const std::string& single) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    // Because only one pass is made, "\n\n\n" becomes "\n\n": the first pair collapses and the
    // leftover line feed is copied.
    if (text.compare(at, pair.size(), pair) == 0) {
      out += single;
      at += pair.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// Letters with no case give an empty value, so an unknown placeholder disappears from the output.
std::string field(const RecordClass& record, char letter) {
  switch (letter) {
    case 'N': return record.houseNumber();
    case 'T': return record.streetName();
    case 'B': return record.getAddressBuildingLine();
    case 'A': return record.apartment();
    case 'C': return record.city();
    case 'S': return record.state();
    case 'Z': return record.zip();
    default: return {};
  }
}

}  // namespace

std::string AddressFormatter::getAddressFormatForCountry(const RecordClass& record, int32_t addressPart) {
  const std::string& country = record.countryCode();
  std::string street, locality;
  if (country == "GB") {
    street = "%B\n%N %T";
    locality = "\n%C\n%S\n%Z";
  } else if (country == "IL") {
    street = "%N %T";
    // The apartment is added with its "#" only when the record has one.
    if (!record.apartment().empty()) street += " #%A";
    street += "\n%B";
    locality = "\n%C %Z\n%S";
  } else if (country == "CA") {
    street = "%N %T";
    locality = "\n%C %S %Z";
  } else if (country == "BE") {
    street = "%A\n%B\n%T %N";
    locality = "\n%Z %S";
  } else if (country == "AU") {
    street = "%A %N %T";
    locality = "\n%C %S %Z";
  } else {
    // For a street named "PO Box" the street comes before the number, giving "PO Box 12" rather
    // than "12 PO Box".
    street = equalsIgnoringCase(record.streetName(), "po box") ? "%T %N %A" : "%N %T %A";
    locality = "\n%C, %S %Z";
  }
  // kStreetPart, or any other value, returns only the street lines.
  return addressPart == kWholeAddress ? street + locality : street;
}

std::string AddressFormatter::getFormattedAddress(const RecordClass& record, int32_t addressPart) {
  const std::string format = getAddressFormatForCountry(record, addressPart);
  std::string output;
  bool substituted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      output += format[i];
      continue;
    }
    // A '%' at the very end of the template ends the output.
    if (i + 1 >= format.size()) break;
    const std::string value = field(record, format[++i]);
    // An empty field adds nothing, but the literal text around it stays for tidy to clean up.
    if (!value.empty()) {
      output += value;
      substituted = true;
    }
  }
  // Literal text alone is no address. Example: the default template with every field empty yields
  // "  \n, ", and the result is "".
  return substituted ? tidy(std::move(output)) : std::string();
}

std::string AddressFormatter::tidy(std::string text) {
  text = collapseOnce(text, "\n\n", "\n");
  text = collapseOnce(text, "  ", " ");
  // A leading separator is dropped while more follows it; a separator
  // alone is no address, but one character of a field is kept.
  size_t start = 0;
  // Only leading separators are dropped; trailing ones are kept. Example: "\nLondon" becomes
  // "London", and "\n" alone becomes "".
  while (start < text.size() && (text[start] == '\n' || text[start] == ' ')) {
    if (text.size() - start < 2) return std::string();
    ++start;
  }
  return text.substr(start);
}

std::vector<std::string> AddressFormatter::getCityStateZipDescsForCountry(const std::string& countryCode) {
  if (countryCode == "GB") return {"Locality", "Post Town", "Post Code"};
  if (countryCode == "CA") return {"City", "Province", "Postal Code"};
  // Belgium has no caption for the first field.
  if (countryCode == "BE") return {"", "Town/City", "Post Code"};
  if (countryCode == "AU") return {"Town/City", "Territory", "Post Code"};
  return {"City", "State", "Zip"};
}

}  // namespace kestrova
