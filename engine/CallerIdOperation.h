#pragma once

#include "platform/foundation/Operation.h"
#include "platform/foundation/SerialOperationQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kestrova {

class ListingDB;
class RecordClass;

// Writes the caller-ID list: the phone numbers and names of the first
// installed location's listings, in ascending number order, in the chunked
// and scrambled layout of CallerIdUtil. The list is written to a temporary
// file beside it and renamed into place when complete, so the extension sees
// the old list or the new one, never a part. When it ran to its end it asks
// the call directory to reload the extension.
class CallerIdOperation : public Operation {
 public:
  // Opens the first installed location; nullptr when none is installed or it cannot be opened.
  using LocationOpener = std::function<std::shared_ptr<ListingDB>()>;

  static constexpr size_t kMaxLabelUnits = 25;

  CallerIdOperation(std::filesystem::path listPath, LocationOpener opener);

  // Starts a rewrite when the list is missing or `force` is set: cancels the
  // queue's running writer and queues a new one.
  static void request(SerialOperationQueue& queue, bool force, LocationOpener opener);
  // The extension's identifier in the reload request (configuration).
  static std::string& extensionIdentifier();

  void main() override;
  static void encryptChunk(uint8_t* bytes, int32_t length);

  // The digits a number must have: the national length of the location's
  // country plus the digits of its dialing code.
  static size_t expectedDigits(const std::string& countryCode, int32_t dialingCode);
  // The listing's name as the call directory shows it (the persons, last name
  // first, or else the company): at most 25 UTF-16 units, widened to whole
  // composed characters, and never longer than a record may hold
  // (CallerIdUtil::kMaxLabelBytes, cut at a character boundary).
  static std::string labelFor(const RecordClass& listing);

 private:
  // Writes the list to a temporary file and renames it into place; the
  // temporary file is removed on every other way out.
  void writeAndReplace();
  bool writeList(std::FILE* file, uint32_t& count);
  void requestReload();

  std::filesystem::path listPath_;
  LocationOpener opener_;
};

}  // namespace kestrova
