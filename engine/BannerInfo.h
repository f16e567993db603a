/*
 * Holds one banner as plain fields, each with a getter and a setter, so that a reader can fill it
 * one cell at a time. The fields are ids, the phone and any extra matching numbers, the display
 * value and home-screen flag, two text lines, three colours and the images. A default-built banner
 * has zeros, false, empty text and no numbers. BannerReader resets to that state before each row
 * and returns it for a row outside the table.
 */
#pragma once

#include "engine/BannerImageInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

// One in-location banner advert for a listing of the location.
class BannerInfo {
 public:
  // All numbers zero, the flag false, and the text, the numbers and the images empty.
  BannerInfo() = default;
  // Leaves the matching numbers and the image info empty; set them afterwards.
  BannerInfo(int32_t id, int32_t dbId, uint64_t phone, int32_t showValue, bool showHomeScreen, std::string lineOne,
             std::string lineTwo, int32_t backColor, int32_t textColorOne, int32_t textColorTwo);

  // "line one | line two | phone".
  std::string description() const;

  int32_t id() const { return id_; }
  void setId(int32_t value) { id_ = value; }
  // Actual record number of the advertised listing; negative names none.
  int32_t dbId() const { return dbId_; }
  void setDbId(int32_t value) { dbId_ = value; }
  uint64_t phone() const { return phone_; }
  void setPhone(uint64_t value) { phone_ = value; }
  int32_t showValue() const { return showValue_; }
  void setShowValue(int32_t value) { showValue_ = value; }
  bool showHomeScreen() const { return showHomeScreen_; }
  void setShowHomeScreen(bool value) { showHomeScreen_ = value; }
  const std::vector<uint64_t>& matchingPhoneNumbers() const { return matchingPhoneNumbers_; }
  // Replaces the whole list.
  void setMatchingPhoneNumbers(std::vector<uint64_t> value) { matchingPhoneNumbers_ = std::move(value); }
  // Appends without checking for duplicates or order. BannerReader adds one number for each
  // non-zero cell in its range, in cell order.
  void addMatchingPhoneNumber(uint64_t value) { matchingPhoneNumbers_.push_back(value); }
  const std::string& lineOne() const { return lineOne_; }
  void setLineOne(std::string value) { lineOne_ = std::move(value); }
  const std::string& lineTwo() const { return lineTwo_; }
  void setLineTwo(std::string value) { lineTwo_ = std::move(value); }
  // Colours as 0xRRGGBB.
  int32_t backColor() const { return backColor_; }
  void setBackColor(int32_t value) { backColor_ = value; }
  int32_t textColorOne() const { return textColorOne_; }
  void setTextColorOne(int32_t value) { textColorOne_ = value; }
  int32_t textColorTwo() const { return textColorTwo_; }
  void setTextColorTwo(int32_t value) { textColorTwo_ = value; }
  const BannerImageInfo& bannerImageInfo() const { return bannerImageInfo_; }
  // Takes a copy by value, so the banner stays valid after the image reader that supplied it is
  // gone.
  void setBannerImageInfo(BannerImageInfo value) { bannerImageInfo_ = std::move(value); }

 private:
  bool showHomeScreen_ = false;
  int32_t id_ = 0;
  int32_t dbId_ = 0;
  int32_t showValue_ = 0;
  int32_t backColor_ = 0;
  int32_t textColorOne_ = 0;
  int32_t textColorTwo_ = 0;
  // The phone is 64-bit unsigned, so a number read from an 8-byte cell fits whole.
  uint64_t phone_ = 0;
  // Extra phone numbers kept in the order they were added.
  std::vector<uint64_t> matchingPhoneNumbers_;
  std::string lineOne_;
  std::string lineTwo_;
  BannerImageInfo bannerImageInfo_;
};

}  // namespace kestrova
