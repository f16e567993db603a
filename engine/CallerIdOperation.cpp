#include "engine/CallerIdOperation.h"

#include "engine/CallerIdUtil.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileCloser.h"
#include "platform/foundation/FileReplacement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericCompare.h"
#include "platform/services/CallDirectoryManager.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

constexpr uint64_t kMaxNumber = 0xFFFFFFFFFFFFull;

// Collects records into chunks of the list's chunk size and writes each one
// scrambled when it is full.
class ChunkWriter {
 public:
  explicit ChunkWriter(std::FILE* file) : file_(file), buffer_(CallerIdUtil::kChunkSize + 16) {}

  // REQUIRES: label no longer than CallerIdUtil::kMaxLabelBytes (false otherwise).
  bool add(uint64_t number, const std::string& label) {
    if (label.size() > CallerIdUtil::kMaxLabelBytes) return false;
    if (position_ + CallerIdUtil::kRecordPrefix + label.size() > CallerIdUtil::kChunkSize) {
      if (!flush(CallerIdUtil::kChunkSize)) return false;
    }
    uint8_t* record = buffer_.data() + position_;
    CallerIdUtil::writeLE32(record, uint32_t(label.size() + 6));
    CallerIdUtil::writeLE16(record + 4, uint16_t(number >> 32));
    CallerIdUtil::writeLE32(record + 6, uint32_t(number));
    std::copy(label.begin(), label.end(), record + CallerIdUtil::kRecordPrefix);
    position_ += CallerIdUtil::kRecordPrefix + label.size();
    ++inChunk_;
    return true;
  }

  // Writes the last chunk, as long as its content.
  bool finish() { return inChunk_ == 0 || flush(position_); }

 private:
  bool flush(size_t length) {
    CallerIdUtil::writeLE32(buffer_.data(), inChunk_);
    CallerIdUtil::encryptChunk(buffer_.data(), int32_t(length));
    const bool ok = std::fwrite(buffer_.data(), 1, length, file_) == length;
    std::fill(buffer_.begin(), buffer_.end(), 0);
    position_ = 4;
    inChunk_ = 0;
    return ok;
  }

  std::FILE* file_;
  std::vector<uint8_t> buffer_;
  size_t position_ = 4;
  uint32_t inChunk_ = 0;
};

// Cuts UTF-8 text to at most maxBytes, at the start of a character.
void cutToWholeCharacters(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

// The phone number as decimal digits read as one number, when it is usable.
std::optional<uint64_t> usableNumber(const std::string& digits, size_t expected, uint64_t last) {
  if (digits.size() != expected) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || value > kMaxNumber) return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
  }
  if (value <= last || value > kMaxNumber) return std::nullopt;
  return value;
}

}  // namespace

CallerIdOperation::CallerIdOperation(std::filesystem::path listPath, LocationOpener opener)
    : listPath_(std::move(listPath)), opener_(std::move(opener)) {}

std::string& CallerIdOperation::extensionIdentifier() {
  static std::string identifier = Device::current().bundleIdentifier + ".CallerId";
  return identifier;
}

void CallerIdOperation::request(SerialOperationQueue& queue, bool force, LocationOpener opener) {
  if (compareNumeric(Device::current().systemVersion, "10.0") < 0) return;
  const auto path = CallerIdUtil::getCallerIdFilePath();
  std::error_code ec;
  if (path && std::filesystem::exists(*path, ec) && !force) return;
  queue.cancelAllOperations();
  if (!path) {
    // Without the shared folder there is nothing to write; the reload is still asked for.
    CallDirectoryManager::shared().reloadExtension(extensionIdentifier(), {});
    return;
  }
  queue.addOperation(std::make_shared<CallerIdOperation>(*path, std::move(opener)));
}

void CallerIdOperation::encryptChunk(uint8_t* bytes, int32_t length) { CallerIdUtil::encryptChunk(bytes, length); }

size_t CallerIdOperation::expectedDigits(const std::string& countryCode, int32_t dialingCode) {
  const size_t national = countryCode == "BE" ? 8 : countryCode == "AU" ? 9 : 10;
  return national + std::to_string(dialingCode).size();
}

std::string CallerIdOperation::labelFor(const RecordClass& listing) {
  std::string name = listing.getListingDisplayName(RecordClass::kPersonAndSpouse, RecordClass::kNoTitles, false,
                                                   true, RecordClass::kWholeName);
  // A business has no person's name; without this its calls would show no name.
  if (name.empty()) name = listing.companyName();
  // Plain ASCII (without CR, which joins LF) has one unit and one character per byte.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c > 0 && c < 0x7F && c != '\r'; })) {
    if (name.size() > kMaxLabelUnits) name.resize(kMaxLabelUnits);
    return name;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
  if (text.length() > int32_t(kMaxLabelUnits)) {
    // Building a break iterator is costly: one per thread serves every label.
    thread_local std::unique_ptr<icu::BreakIterator> characters = [] {
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
      return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    int32_t end = int32_t(kMaxLabelUnits);
    if (characters) {
      characters->setText(text);
      const int32_t boundary = characters->following(int32_t(kMaxLabelUnits) - 1);
      if (boundary != icu::BreakIterator::DONE) end = boundary;
    }
    text.truncate(end);
  }
  std::string label;
  text.toUTF8String(label);
  // One character may carry thousands of combining marks: keep what a record holds.
  cutToWholeCharacters(label, CallerIdUtil::kMaxLabelBytes);
  return label;
}

void CallerIdOperation::main() {
  try {
    writeAndReplace();
  } catch (const std::exception& e) {
    Log::error("Cannot write the caller-ID list {}: {}", listPath_.string(), e.what());
  }
}

void CallerIdOperation::writeAndReplace() {
  // Only the two deliverables (the same user here) read the list: mode 0600.
  FileReplacement list(listPath_, 0600);
  if (!list.isOpen()) {
    Log::error("Cannot create the caller-ID list in {}", listPath_.parent_path().string());
    return;
  }
  // A stream of its own over the temporary file, which the replacement
  // then flushes to the disk and renames.
  const int stream = ::dup(list.fd());
  std::unique_ptr<std::FILE, FileCloser> file(stream >= 0 ? ::fdopen(stream, "wb") : nullptr);
  if (!file) {
    if (stream >= 0) ::close(stream);
    Log::error("Cannot write the caller-ID list {}", listPath_.string());
    return;
  }
  uint32_t count = 0;
  bool ok = writeList(file.get(), count);
  if (ok && !isCancelled()) {
    uint8_t field[4];
    CallerIdUtil::writeLE32(field, count);
    ok = std::fseek(file.get(), long(CallerIdUtil::kCountOffset), SEEK_SET) == 0 &&
         std::fwrite(field, 1, 4, file.get()) == 4;
  }
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok || isCancelled()) {
    if (!ok) Log::error("Cannot write the caller-ID list {}", listPath_.string());
    return;
  }
  if (!list.commit()) {
    Log::error("Cannot replace the caller-ID list {}", listPath_.string());
    return;
  }
  requestReload();
}

bool CallerIdOperation::writeList(std::FILE* file, uint32_t& count) {
  uint8_t header[CallerIdUtil::kHeaderSize] = {};
  CallerIdUtil::writeLE32(header + CallerIdUtil::kVersionOffset, CallerIdUtil::kFormatVersion);
  CallerIdUtil::writeLE32(header + 4, 1);
  CallerIdUtil::writeLE32(header + CallerIdUtil::kHeaderSizeOffset, CallerIdUtil::kHeaderSize);
  CallerIdUtil::writeLE32(header + CallerIdUtil::kChunkSizeOffset, CallerIdUtil::kChunkSize);
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;

  const auto location = opener_ ? opener_() : nullptr;
  if (!location) return true;  // an empty list
  const size_t expected =
      expectedDigits(location->getDatabaseCountryCode(), location->getDatabaseCountryDialingCode());
  ChunkWriter chunks(file);
  uint64_t last = 0;
  RecordPacked raw;
  RecordClass names;  // only the fields the label needs
  for (uint32_t recordNumber : location->getPhoneIndex()) {
    if (isCancelled()) return true;
    if (!location->getActualRawRecord(recordNumber, raw)) continue;
    const uint64_t phone = location->readPhoneNumber(raw, 0);
    const auto number = usableNumber(phone ? std::to_string(phone) : std::string(), expected, last);
    if (!number) continue;
    names.clear();
    names.setCompanyName(location->getCompanyName(raw));
    names.setLastName(location->getLastName(raw));
    names.setFirstName(location->getFirstName(raw));
    names.setSpouseName(location->getSpouseName(raw));
    names.setSuffix(location->getSuffix(raw));
    if (!chunks.add(*number, labelFor(names))) return false;
    last = *number;
    ++count;
  }
  return chunks.finish();
}

void CallerIdOperation::requestReload() {
  CallDirectoryManager::shared().reloadExtension(extensionIdentifier(), [](const std::optional<Error>& error) {
    if (error) Log::error("Error reloading callerId data: {}", error->message);
  });
}

}  // namespace kestrova
