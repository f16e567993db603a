#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// One listing with all its texts resolved, and the display operations every
// screen uses: the composed name, the formatted phone and the address lines.
// A value object used by one thread at a time; clear() makes it reusable.
class RecordClass {
 public:
  static constexpr int kSlots = 16;

  // Name types of getListingDisplayName.
  enum NameType : int32_t { kPerson = 1, kSpouse = 2, kPersonAndSpouse = 3, kSpouseAndPerson = 4, kCompany = 5,
                            kFullName = 6 };
  // Title modes: never, every non-empty title, or as the listing's showTitle bits say.
  enum TitleMode : int32_t { kNoTitles = 0, kAllTitles = 1, kListedTitles = 2 };
  // Name parts: the last-name part, the given part, or anything else for the whole name.
  enum NamePart : int32_t { kWholeName = 0, kLastNamePart = 1, kGivenNamePart = 2 };

  void clear() { *this = RecordClass(); }

  int64_t recordId() const { return recordId_; }
  int32_t listingDbId() const { return listingDbId_; }
  int32_t category() const { return category_; }
  int32_t displayStyle() const { return displayStyle_; }
  int32_t databaseCountryDialingCode() const { return databaseCountryDialingCode_; }
  int32_t showTitle() const { return showTitle_; }
  void setRecordId(int64_t v) { recordId_ = v; }
  void setListingDbId(int32_t v) { listingDbId_ = v; }
  void setCategory(int32_t v) { category_ = v; }
  void setDisplayStyle(int32_t v) { displayStyle_ = v; }
  void setDatabaseCountryDialingCode(int32_t v) { databaseCountryDialingCode_ = v; }
  void setShowTitle(int32_t v) { showTitle_ = v; }

  const std::string& companyName() const { return companyName_; }
  const std::string& lastName() const { return lastName_; }
  const std::string& firstName() const { return firstName_; }
  const std::string& title() const { return title_; }
  const std::string& suffix() const { return suffix_; }
  const std::string& spouseName() const { return spouseName_; }
  const std::string& spouseTitle() const { return spouseTitle_; }
  const std::string& maidenName() const { return maidenName_; }
  const std::string& buildingName() const { return buildingName_; }
  const std::string& houseNumber() const { return houseNumber_; }
  const std::string& streetName() const { return streetName_; }
  const std::string& apartment() const { return apartment_; }
  const std::string& neighborhood() const { return neighborhood_; }
  const std::string& city() const { return city_; }
  const std::string& state() const { return state_; }
  const std::string& zip() const { return zip_; }
  const std::string& countryCode() const { return countryCode_; }
  const std::string& databaseCountryCode() const { return databaseCountryCode_; }
  const std::string& memoText() const { return memoText_; }
  const std::string& email() const { return email_; }
  const std::string& webSite() const { return webSite_; }
  void setCompanyName(std::string v) { companyName_ = std::move(v); }
  void setLastName(std::string v) { lastName_ = std::move(v); }
  void setFirstName(std::string v) { firstName_ = std::move(v); }
  void setTitle(std::string v) { title_ = std::move(v); }
  void setSuffix(std::string v) { suffix_ = std::move(v); }
  void setSpouseName(std::string v) { spouseName_ = std::move(v); }
  void setSpouseTitle(std::string v) { spouseTitle_ = std::move(v); }
  void setMaidenName(std::string v) { maidenName_ = std::move(v); }
  void setBuildingName(std::string v) { buildingName_ = std::move(v); }
  void setHouseNumber(std::string v) { houseNumber_ = std::move(v); }
  void setStreetName(std::string v) { streetName_ = std::move(v); }
  void setApartment(std::string v) { apartment_ = std::move(v); }
  void setNeighborhood(std::string v) { neighborhood_ = std::move(v); }
  void setCity(std::string v) { city_ = std::move(v); }
  void setState(std::string v) { state_ = std::move(v); }
  void setZip(std::string v) { zip_ = std::move(v); }
  void setCountryCode(std::string v) { countryCode_ = std::move(v); }
  void setDatabaseCountryCode(std::string v) { databaseCountryCode_ = std::move(v); }
  void setMemoText(std::string v) { memoText_ = std::move(v); }
  void setEmail(std::string v) { email_ = std::move(v); }
  void setWebSite(std::string v) { webSite_ = std::move(v); }

  // Lists and fixed arrays, changed in place.
  std::array<uint64_t, 2>& phoneNumbers() { return phoneNumbers_; }
  const std::array<uint64_t, 2>& phoneNumbers() const { return phoneNumbers_; }
  std::vector<std::string>& phoneTypes() { return phoneTypes_; }
  const std::vector<std::string>& phoneTypes() const { return phoneTypes_; }
  std::vector<std::string>& phoneExtensions() { return phoneExtensions_; }
  const std::vector<std::string>& phoneExtensions() const { return phoneExtensions_; }
  std::array<int32_t, kSlots>& yellowPagesCategories() { return yellowPagesCategories_; }
  const std::array<int32_t, kSlots>& yellowPagesCategories() const { return yellowPagesCategories_; }
  std::vector<std::string>& yellowPageCategoryDescs() { return yellowPageCategoryDescs_; }
  const std::vector<std::string>& yellowPageCategoryDescs() const { return yellowPageCategoryDescs_; }
  std::array<int32_t, kSlots>& links() { return links_; }
  const std::array<int32_t, kSlots>& links() const { return links_; }
  std::array<int32_t, kSlots>& linkTypes() { return linkTypes_; }
  const std::array<int32_t, kSlots>& linkTypes() const { return linkTypes_; }

  std::string getListingDisplayName(int32_t nameType, int32_t titleMode, bool includeMaidenName, bool lastNameFirst,
                                    int32_t namePart) const;
  // The phone as the phone-number library formats it for display; none when
  // the phone is absent or cannot be parsed.
  std::optional<std::string> getFormattedPhoneString(int phone, bool showExtension) const;
  // The phone's digits; empty when the index is above 1 or the phone absent.
  // REQUIRES: phone >= 0.
  std::string getPhoneString(int phone) const;
  std::string getAddressStreetLine(bool includeNeighborhood) const;
  std::string getAddressBuildingLine() const;
  std::string description() const;

  static std::string stripPhoneNumber(const std::string& text);
  // "first - second" as a name line joins a name and a company; the one that
  // is not empty alone, so a business without a person reads as its company.
  static std::string joinedWithDash(const std::string& first, const std::string& second);
  // "last, given" as a name line puts the last name first; the one that is
  // not empty alone, so a person without a last name reads as the given names.
  static std::string joinedWithComma(const std::string& last, const std::string& given);

 private:
  bool titleShown(const std::string& title, int32_t titleMode, int bit) const;
  std::string lastNamePart() const;
  std::string personPart(int32_t titleMode) const;
  std::string spousePart(int32_t titleMode, bool includeMaidenName) const;
  std::string givenPart(int32_t nameType, int32_t titleMode, bool includeMaidenName) const;
  std::string extensionOf(int phone) const;

  int64_t recordId_ = 0;
  int32_t listingDbId_ = 0;
  int32_t category_ = 0;
  int32_t displayStyle_ = 0;
  int32_t databaseCountryDialingCode_ = 0;
  int32_t showTitle_ = 0;
  std::string companyName_, lastName_, firstName_, title_, suffix_, spouseName_, spouseTitle_, maidenName_;
  std::string buildingName_, houseNumber_, streetName_, apartment_, neighborhood_, city_, state_, zip_;
  std::string countryCode_, databaseCountryCode_, memoText_, email_, webSite_;
  std::array<uint64_t, 2> phoneNumbers_{};
  std::vector<std::string> phoneTypes_;
  std::vector<std::string> phoneExtensions_;
  std::array<int32_t, kSlots> yellowPagesCategories_{};
  std::vector<std::string> yellowPageCategoryDescs_;
  std::array<int32_t, kSlots> links_{};
  std::array<int32_t, kSlots> linkTypes_{};
};

}  // namespace kestrova
