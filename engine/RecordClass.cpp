/*
 * Composes display texts for one listing from its stored parts: names, phone numbers parsed and
 * formatted with libphonenumber, and address lines. The private name helpers build the last-name
 * part and the given part, and getListingDisplayName picks between them by name type and name
 * part. The shared join helper drops the separator whenever one side is empty, so a missing part
 * never leaves a stray comma, ampersand or dash.
 */
#include "engine/RecordClass.h"

#include "platform/foundation/Device.h"

#include <fmt/core.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Joins two texts with a separator only when both are non-empty.
std::string join(const std::string& left, const char* separator, const std::string& right) {
  if (left.empty()) return right;
  if (right.empty()) return left;
  return left + separator + right;
}

// Joins with a space, so the first part added to an empty text starts it without a leading space.
void add(std::string& text, const std::string& part) { text = join(text, " ", part); }

bool equalsIgnoringCase(const std::string& a, const char* b) {
  // The four-iterator std::equal also requires equal lengths, so "PO Box" matches but "PO Boxes"
  // does not.
  return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool RecordClass::titleShown(const std::string& title, int32_t titleMode, int bit) const {
  if (title.empty()) return false;
  if (titleMode == kAllTitles) return true;
  // Bit 1 of showTitle_ lets the person's title show and bit 2 the spouse's; with kNoTitles, or
  // any other mode, no title shows. Example: showTitle_ 2 in kListedTitles shows only the spouse
  // title.
  return titleMode == kListedTitles && (showTitle_ & bit) != 0;
}

// Example: "Smith" with suffix "Jr." gives "Smith, Jr."; without a suffix it gives just "Smith".
std::string RecordClass::lastNamePart() const { return join(lastName_, ", ", suffix_); }

std::string RecordClass::personPart(int32_t titleMode) const {
  std::string part;
  if (titleShown(title_, titleMode, 1)) add(part, title_);
  add(part, firstName_);
  return part;
}

std::string RecordClass::spousePart(int32_t titleMode, bool includeMaidenName) const {
  std::string part;
  if (titleShown(spouseTitle_, titleMode, 2)) add(part, spouseTitle_);
  add(part, spouseName_);
  if (includeMaidenName && !maidenName_.empty()) add(part, "(" + maidenName_ + ")");
  return part;
}

std::string RecordClass::givenPart(int32_t nameType, int32_t titleMode, bool includeMaidenName) const {
  // Example with kPersonAndSpouse and no titles: "John" and "Mary (Jones)" give "John & Mary
  // (Jones)"; kSpouseAndPerson swaps the order.
  switch (nameType) {
    case kPerson:
      return personPart(titleMode);
    case kSpouse:
      return spousePart(titleMode, includeMaidenName);
    case kSpouseAndPerson:
      return join(spousePart(titleMode, includeMaidenName), " & ", personPart(titleMode));
    case kCompany:
      return {};
    default:  // person and spouse, and the full name
      return join(personPart(titleMode), " & ", spousePart(titleMode, includeMaidenName));
  }
}

std::string RecordClass::getListingDisplayName(int32_t nameType, int32_t titleMode, bool includeMaidenName,
                                               bool lastNameFirst, int32_t namePart) const {
  const std::string last = nameType == kCompany ? companyName_ : lastNamePart();
  const std::string given = givenPart(nameType, titleMode, includeMaidenName);
  std::string name;
  if (namePart == kLastNamePart) {
    name = last;
  } else if (namePart == kGivenNamePart) {
    name = given;
  } else {
    name = lastNameFirst ? join(last, ", ", given) : join(given, " ", last);
  }
  // Only kFullName, or a type outside 1..5, counts as a full name and appends the company: "Smith,
  // John" with company "Acme" becomes "Smith, John - Acme". For kCompany the last part is already
  // the company name and the given part is empty.
  const bool fullName = nameType < kPerson || nameType > kCompany;
  return fullName ? joinedWithDash(name, companyName_) : name;
}

std::string RecordClass::joinedWithDash(const std::string& first, const std::string& second) {
  return join(first, " - ", second);
}

std::string RecordClass::joinedWithComma(const std::string& last, const std::string& given) {
  return join(last, ", ", given);
}

std::string RecordClass::extensionOf(int phone) const {
  return phone >= 0 && static_cast<size_t>(phone) < phoneExtensions_.size() ? phoneExtensions_[phone] : std::string();
}

std::optional<std::string> RecordClass::getFormattedPhoneString(int phone, bool showExtension) const {
  // Only phones 0 and 1 exist, and a stored 0 means there is no number.
  if (phone < 0 || phone > 1 || phoneNumbers_[phone] == 0) return std::nullopt;
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  const std::string digits = std::to_string(phoneNumbers_[phone]);
  // A nonzero dialing code means the stored digits begin with the country code, so they are parsed
  // with a leading "+". Otherwise they are read as a national number of the listing's region.
  const bool international = databaseCountryDialingCode_ != 0;
  PhoneNumber number;
  if (util.Parse(international ? "+" + digits : digits, countryCode_, &number) != PhoneNumberUtil::NO_PARSING_ERROR) {
    return std::nullopt;
  }
  const std::string extension = extensionOf(phone);
  if (showExtension && !extension.empty()) number.set_extension(extension);
  PhoneNumberUtil::PhoneNumberFormat format = PhoneNumberUtil::NATIONAL;
  if (international) {
    std::string country = Device::current().carrierCountryCode;
    // "ZZ" is the library's unknown region, so an unknown carrier falls back to the database's
    // country.
    if (country.empty() || country == "ZZ") country = databaseCountryCode_;
    std::string numberRegion;
    util.GetRegionCodeForNumber(number, &numberRegion);
    // The international form is used only when the number's calling code differs from that of the
    // viewer's country.
    if (util.GetCountryCodeForRegion(numberRegion) != util.GetCountryCodeForRegion(country)) {
      format = PhoneNumberUtil::INTERNATIONAL;
    }
  }
  std::string formatted;
  util.Format(number, format, &formatted);
  return formatted;
}

std::string RecordClass::getPhoneString(int phone) const {
  if (phone < 0 || phone > 1 || phoneNumbers_[phone] == 0) return {};
  return std::to_string(phoneNumbers_[phone]);
}

std::string RecordClass::getAddressStreetLine(bool includeNeighborhood) const {
  std::string line;
  if (!streetName_.empty()) {
    line = equalsIgnoringCase(streetName_, "po box") ? streetName_ + " " + houseNumber_
                                                     : houseNumber_ + " " + streetName_;
  } else {
    line = houseNumber_;
  }
  // The apartment joins the street line only when there is no building line to carry it and there
  // is a house number for it to follow.
  if (getAddressBuildingLine().empty() && !apartment_.empty() && !houseNumber_.empty()) line += " " + apartment_;
  if (includeNeighborhood && !neighborhood_.empty()) line += " (" + neighborhood_ + ")";
  return line;
}

std::string RecordClass::getAddressBuildingLine() const {
  if (buildingName_.empty()) return {};
  return apartment_.empty() ? buildingName_ : apartment_ + " " + buildingName_;
}

std::string RecordClass::description() const {
  std::string text = companyName_;
  text += fmt::format(", {}, {}, {}, {}, {}\n", lastName_, firstName_, title_, spouseName_, spouseTitle_);
  for (int phone = 0; phone < 2; ++phone) {
    if (phoneNumbers_[phone] == 0) continue;
    const std::string type = static_cast<size_t>(phone) < phoneTypes_.size() ? phoneTypes_[phone] : std::string();
    text += fmt::format("{} = {}\n", type, phoneNumbers_[phone]);
  }
  text += fmt::format("{}\n{}\n{}, {} {}\n", getAddressBuildingLine(), getAddressStreetLine(true), city_, state_, zip_);
  text += fmt::format("{}\n{}\n{}\n", memoText_, email_, webSite_);
  for (int32_t category : yellowPagesCategories_) {
    // Zero slots are empty and skipped; each category is followed by ", ", including the last one.
    if (category != 0) text += fmt::format("{}, ", category);
  }
  return text;
}

std::string RecordClass::stripPhoneNumber(const std::string& text) {
  std::string digits;
  // Example: "(555) 123-4567" gives "5551234567".
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
  return digits;
}

}  // namespace kestrova
