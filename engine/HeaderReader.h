#pragma once

#include "engine/CustomRowReader.h"
#include "platform/foundation/Clock.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The location header (0100.dat): a row file of tagged items naming the
// location and stating its versions, dates, country, offered directories,
// rights over unregistered listings, record count and Smart Replace depth.
//
// Texts are zero-terminated UTF-8 bounded by their item. Absent items keep
// their defaults; the page-support flags and the unregistered-listing bits
// default to "on" only when their item is absent. Immutable once built.
class HeaderReader : public CustomRowReader {
 public:
  // Default of the unregistered-listing bits: everything but dialling while
  // logged out.
  static constexpr int32_t kDefaultUnregisteredIndicator = 0x2F;

  // The header, or none with the file's error or a format violation (category
  // counts that do not match, an unsafe database name).
  static std::unique_ptr<HeaderReader> open(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                                            Error* error = nullptr);
  static std::unique_ptr<HeaderReader> open(const std::string& path, Error* error = nullptr);

  int32_t getStructVersion() const { return structVersion_; }
  // Empty when the header has none.
  const std::string& getName() const { return name_; }
  const std::string& getDbSplashScreen() const { return dbSplashScreen_; }
  const std::string& getDisplayNameEnglish() const { return displayNameEnglish_; }
  const std::string& getDisplayNameLocal() const { return displayNameLocal_; }
  int32_t getVersionCode() const { return versionCode_; }
  int32_t getVersionYear() const { return versionYear_; }
  int32_t getReleaseDate() const { return releaseDate_; }
  int32_t getExpirationDay() const { return expirationDate_; }
  const std::string& getDbCountryCode() const { return dbCountryCode_; }
  const std::string& getDbCountryName() const { return dbCountryName_; }
  int32_t getDbCountryDialingCode() const { return dbCountryDialingCode_; }
  int32_t getNumRecords() const { return numRecords_; }
  int32_t getCategoryCount() const { return categoryCount_; }
  int32_t getNumSmartReplaceLevels() const { return numSmartReplaceLevels_; }
  int32_t getUnregisteredListingsIndicator() const { return unregisteredListingsIndicator_; }

  bool getDbSupportWhitePages() const { return dbSupportWhitePages_ != 0; }
  bool getDbSupportYellowPages() const { return dbSupportYellowPages_ != 0; }
  bool getDbSupportBluePages() const { return dbSupportBluePages_ != 0; }

  bool getUnregisteredNameVisibleFlag(bool loggedIn) const { return hasIndicatorBit(loggedIn ? 0x02 : 0x01); }
  bool getUnregisteredNumberVisibleFlag(bool loggedIn) const { return hasIndicatorBit(loggedIn ? 0x08 : 0x04); }
  bool getUnregisteredNumberDialableFlag(bool loggedIn) const { return hasIndicatorBit(loggedIn ? 0x20 : 0x10); }
  bool getUnregisteredNothingVisibleFlag() const { return false; }

  // The release day as a long date without time, in GMT. An empty locale
  // name means the user's locale.
  std::string getReleaseDateString(std::string_view localeName = {}) const;
  // The instant the location stops being valid: the end of its last day plus
  // the device's current offset from GMT, in seconds since 1970.
  TimeInterval getExpirationDate() const;
  // The last valid day itself as a long date without time, whatever the
  // device's time zone.
  std::string getExpirationDateString(std::string_view localeName = {}) const;

  // The code or label at an index; -1 or an empty text outside the lists.
  int32_t getCategoryCodes(int index) const;
  std::string getCategoryLabelsEnglish(int index) const;
  std::string getCategoryLabelsLocal(int index) const;

  // A zero-terminated UTF-8 text bounded by the item; a text without a zero
  // byte ends at the item's end. Empty when the bytes are not UTF-8.
  static std::string readUtf8String(std::span<const uint8_t> data);
  // `count` consecutive texts of an item, or false when the item ends first.
  static bool readStringArray(std::span<const uint8_t> data, int32_t count, std::vector<std::string>& texts);
  // Whether a database name can serve as a folder name and an identity.
  static bool isSafeDatabaseName(std::span<const uint8_t> item);

 protected:
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  HeaderReader() = default;
  bool hasIndicatorBit(int32_t bit) const { return (unregisteredListingsIndicator_ & bit) != 0; }
  void handleNumber(uint16_t tag, int32_t value);
  void handleName(std::span<const uint8_t> data);
  void handleCategoryCodes(std::span<const uint8_t> data);
  void handleCategoryLabels(std::span<const uint8_t> data, std::vector<std::string>& labels);
  void applyDefaults();

  int32_t structVersion_ = 0;
  std::string name_;
  std::string dbSplashScreen_;
  std::string displayNameEnglish_;
  std::string displayNameLocal_;
  int32_t versionCode_ = 0;
  int32_t versionYear_ = 0;
  int32_t releaseDate_ = 0;
  int32_t expirationDate_ = 0;
  std::string dbCountryCode_;
  std::string dbCountryName_;
  int32_t dbCountryDialingCode_ = 0;
  int32_t dbSupportWhitePages_ = 0;
  int32_t dbSupportYellowPages_ = 0;
  int32_t dbSupportBluePages_ = 0;
  int32_t unregisteredListingsIndicator_ = 0;
  bool whitePageSupportFlagSet_ = false;
  bool yellowPageSupportFlagSet_ = false;
  bool bluePagesSupportFlagSet_ = false;
  bool unregisteredIndicatorSet_ = false;
  int32_t numRecords_ = 0;
  int32_t categoryCount_ = 0;
  std::vector<uint32_t> categoryCodes_;
  std::vector<std::string> categoryLabelsEnglish_;
  std::vector<std::string> categoryLabelsLocal_;
  int32_t numSmartReplaceLevels_ = 0;
};

}  // namespace kestrova
