#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestrova {

// One decoded listing record: numbers, codes and offsets into the location's
// string arrays, no texts. A reusable buffer: callers keep one per thread and
// hand it to every decode, which clears it first.
//
// The members are kept in one array indexed by the position of their field
// code in the record field table, so the decoder stores a field with a
// single indexed write. Position 0 takes the fields the table does not know.
class RecordPacked {
 public:
  static constexpr int kFieldCount = 74;
  static constexpr int kMaxPhones = 2;
  static constexpr int kMaxSlots = 16;  // links, link types, categories

  // Field codes by table position; position 0 holds 0 (no field).
  static const std::array<uint32_t, kFieldCount>& fieldCodes();
  // The table position of a field code; 0 for a code the table does not hold.
  static uint8_t fieldPosition(uint32_t code);

  void clear() { fields_.fill(0); }
  // REQUIRES: position < kFieldCount. Used by the decoder.
  void setField(uint8_t position, uint32_t value) { fields_[position] = value; }

  uint32_t dbId() const { return fields_[kDbId]; }
  uint32_t category() const { return fields_[kCategory]; }
  uint32_t recordDisabled() const { return fields_[kRecordDisabled]; }
  uint32_t displayStyle() const { return fields_[kDisplayStyle]; }
  uint32_t lastNameOffset() const { return fields_[kLastName]; }
  uint32_t firstNameOffset() const { return fields_[kFirstName]; }
  uint32_t spouseNameOffset() const { return fields_[kSpouseName]; }
  uint32_t companyNameOffset() const { return fields_[kCompanyName]; }
  uint32_t titleCode() const { return fields_[kTitleCode]; }
  uint32_t suffixCode() const { return fields_[kSuffixCode]; }
  uint32_t maidenNameOffset() const { return fields_[kMaidenName]; }
  uint32_t houseNumberOffset() const { return fields_[kHouseNumber]; }
  uint32_t addressStreetOffset() const { return fields_[kStreet]; }
  uint32_t addressApartmentOffset() const { return fields_[kApartment]; }
  uint32_t cityCode() const { return fields_[kCityCode]; }
  uint32_t addressBuildingOffset() const { return fields_[kBuilding]; }
  uint32_t emailOffset() const { return fields_[kEmail]; }
  uint32_t websiteOffset() const { return fields_[kWebsite]; }
  uint32_t memoOffset() const { return fields_[kMemo]; }

  void setDbId(uint32_t v) { fields_[kDbId] = v; }
  void setCategory(uint32_t v) { fields_[kCategory] = v; }
  void setRecordDisabled(uint32_t v) { fields_[kRecordDisabled] = v; }
  void setDisplayStyle(uint32_t v) { fields_[kDisplayStyle] = v; }
  void setLastNameOffset(uint32_t v) { fields_[kLastName] = v; }
  void setFirstNameOffset(uint32_t v) { fields_[kFirstName] = v; }
  void setSpouseNameOffset(uint32_t v) { fields_[kSpouseName] = v; }
  void setCompanyNameOffset(uint32_t v) { fields_[kCompanyName] = v; }
  void setTitleCode(uint32_t v) { fields_[kTitleCode] = v; }
  void setSuffixCode(uint32_t v) { fields_[kSuffixCode] = v; }
  void setMaidenNameOffset(uint32_t v) { fields_[kMaidenName] = v; }
  void setHouseNumberOffset(uint32_t v) { fields_[kHouseNumber] = v; }
  void setAddressStreetOffset(uint32_t v) { fields_[kStreet] = v; }
  void setAddressApartmentOffset(uint32_t v) { fields_[kApartment] = v; }
  void setCityCode(uint32_t v) { fields_[kCityCode] = v; }
  void setAddressBuildingOffset(uint32_t v) { fields_[kBuilding] = v; }
  void setEmailOffset(uint32_t v) { fields_[kEmail] = v; }
  void setWebsiteOffset(uint32_t v) { fields_[kWebsite] = v; }
  void setMemoOffset(uint32_t v) { fields_[kMemo] = v; }

  // Slot members: an out-of-range setter logs and drops the value, an
  // out-of-range getter answers 0.
  uint32_t getPhoneHeaderOffset(int phone) const { return phoneField(kPhoneHeader, phone); }
  uint32_t getPhoneFooter(int phone) const { return phoneField(kPhoneFooter, phone); }
  uint32_t getPhoneExtensionOffset(int phone) const { return phoneField(kPhoneExtension, phone); }
  void setPhoneHeaderOffset(int phone, uint32_t v) { setPhoneField(kPhoneHeader, phone, v); }
  void setPhoneFooter(int phone, uint32_t v) { setPhoneField(kPhoneFooter, phone, v); }
  void setPhoneExtensionOffset(int phone, uint32_t v) { setPhoneField(kPhoneExtension, phone, v); }

  uint32_t getLink(int slot) const { return slotField(kLinks, slot); }
  uint32_t getLinkType(int slot) const { return slotField(kLinkTypes, slot); }
  uint32_t getYellowPagesCategory(int slot) const { return slotField(kCategories, slot); }
  void setLink(int slot, uint32_t v) { setSlotField(kLinks, slot, v, "Index is more than max links!"); }
  void setLinkType(int slot, uint32_t v) { setSlotField(kLinkTypes, slot, v, "Index is more than max links!"); }
  void setYellowPagesCategory(int slot, uint32_t v) {
    setSlotField(kCategories, slot, v, "Index is more than max categories!");
  }
  std::span<const uint32_t, kMaxSlots> getYellowPagesCategories() const {
    return std::span<const uint32_t, kMaxSlots>(fields_.data() + kCategories, kMaxSlots);
  }

  // Table positions of the fields.
  enum Position : uint8_t {
    kNone = 0,
    kDbId = 1,
    kCategory,
    kRecordDisabled,
    kDisplayStyle,
    kLastName,
    kFirstName,
    kSpouseName,
    kCompanyName,
    kTitleCode,
    kSuffixCode,
    kMaidenName,
    kHouseNumber,
    kStreet,
    kApartment,
    kCityCode,
    kBuilding,
    kPhoneHeader = 17,     // phone 0; phone 1 is 3 further
    kPhoneFooter = 18,
    kPhoneExtension = 19,
    kEmail = 23,
    kWebsite,
    kMemo,
    kLinks = 26,
    kLinkTypes = 42,
    kCategories = 58,
  };

 private:
  uint32_t phoneField(Position first, int phone) const {
    return phone >= 0 && phone < kMaxPhones ? fields_[first + 3 * phone] : 0;
  }
  uint32_t slotField(Position first, int slot) const {
    return slot >= 0 && slot < kMaxSlots ? fields_[first + slot] : 0;
  }
  void setPhoneField(Position first, int phone, uint32_t value);
  void setSlotField(Position first, int slot, uint32_t value, const char* message);

  std::array<uint32_t, kFieldCount> fields_{};
};

}  // namespace kestrova
