/*
 * Streams a caller-ID list. read checks the fixed header, then reads blocks of the header's chunk
 * size. Each block is descrambled with CallerIdUtil and parsed into its record count and its
 * length-prefixed records. Each number and label goes to the callback as soon as it is parsed.
 * Records are counted across chunks until the header's total is reached. decodeLabel returns ASCII
 * or valid UTF-8 unchanged and otherwise rebuilds the label through UTF-16, using U+FFFD for the
 * bad bytes.
 */
#include "engine/CallerIdListReader.h"

#include "engine/CallerIdUtil.h"
#include "platform/foundation/FileCloser.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace kestrova {
namespace {

// Labels are written as UTF-8; anything else is shown with replacement characters.
std::string decodeLabel(const uint8_t* bytes, size_t length) {
  const auto* text = reinterpret_cast<const char*>(bytes);
  // Pure ASCII is returned without calling ICU.
  if (std::all_of(bytes, bytes + length, [](uint8_t b) { return b < 0x80; })) return std::string(text, length);
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  int32_t substitutions = 0;
  // This first call, with no buffer, only measures the UTF-16 length and counts substitutions.
  // U_BUFFER_OVERFLOW_ERROR is the normal result when there is no buffer.
  u_strFromUTF8WithSub(nullptr, 0, &units, text, int32_t(length), 0xFFFD, &substitutions, &status);
  // Valid UTF-8 is returned byte for byte.
  if (substitutions == 0 && (U_SUCCESS(status) || status == U_BUFFER_OVERFLOW_ERROR)) return std::string(text, length);
  status = U_ZERO_ERROR;
  // The extra unit leaves room for the terminator that the converter writes.
  std::vector<UChar> utf16(size_t(units) + 1);
  u_strFromUTF8WithSub(utf16.data(), int32_t(utf16.size()), &units, text, int32_t(length), 0xFFFD, nullptr, &status);
  // If conversion fails, the label is empty, but the record is still passed on.
  if (U_FAILURE(status)) return {};
  // Each UTF-16 unit yields at most 3 UTF-8 bytes; a surrogate pair is 2 units and 4 bytes, so
  // units * 3 is enough.
  std::string utf8(size_t(units) * 3 + 1, '\0');
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8.data(), int32_t(utf8.size()), &written, utf16.data(), units, &status);
  if (U_FAILURE(status)) return {};
  utf8.resize(size_t(written));
  return utf8;
}

// Hands on every record of one descrambled chunk; false when the chunk is malformed.
bool readChunk(const uint8_t* chunk, size_t length, const CallerIdListReader::RecordHandler& onRecord,
               int64_t& read) {
  // The count is read as signed, so 0 or 0xFFFFFFFF (which reads as -1) rejects the chunk.
  const int32_t count = int32_t(CallerIdUtil::readLE32(chunk));
  if (count < 1) return false;
  size_t offset = 4;
  for (int32_t i = 0; i < count; ++i) {
    if (offset + 4 > length) return false;
    const int64_t recordLength = int32_t(CallerIdUtil::readLE32(chunk + offset));
    // The length covers the 6 number bytes plus the label, and the sum is computed in 64 bits so a
    // huge length cannot wrap around. For example, a 5-byte label has length 11 and its record
    // takes 15 bytes.
    if (recordLength < 6 || uint64_t(offset) + 4 + uint64_t(recordLength) > length) return false;
    const uint8_t* record = chunk + offset;
    const int64_t number =
        int64_t(CallerIdUtil::readLE16(record + 4)) << 32 | int64_t(CallerIdUtil::readLE32(record + 6));
    onRecord(number, decodeLabel(record + CallerIdUtil::kRecordPrefix, size_t(recordLength - 6)));
    offset += 4 + size_t(recordLength);
  }
  // read advances only after the whole chunk has parsed.
  read += count;
  return true;
}

}  // namespace

CallerIdListReader::Result CallerIdListReader::read(const std::filesystem::path& path, const RecordHandler& onRecord) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return Result::NoFile;

  uint8_t header[CallerIdUtil::kHeaderSize];
  // A file shorter than the header is malformed.
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return Result::Malformed;
  if (CallerIdUtil::readLE32(header + CallerIdUtil::kVersionOffset) != CallerIdUtil::kFormatVersion ||
      CallerIdUtil::readLE32(header + CallerIdUtil::kHeaderSizeOffset) != CallerIdUtil::kHeaderSize) {
    return Result::Malformed;
  }
  const int64_t chunkSize = int32_t(CallerIdUtil::readLE32(header + CallerIdUtil::kChunkSizeOffset));
  const int64_t total = int32_t(CallerIdUtil::readLE32(header + CallerIdUtil::kCountOffset));
  // A total of zero or less is an empty list, accepted without checking the chunk size.
  if (total <= 0) return Result::Complete;
  // Limits the buffer allocated below to at most 1 MiB.
  if (chunkSize < kMinimumChunkSize || chunkSize > kMaximumChunkSize) return Result::Malformed;

  CallerIdUtil util;
  std::vector<uint8_t> chunk(static_cast<size_t>(chunkSize));
  for (int64_t read = 0; read < total;) {
    // The last chunk may be shorter than the chunk size. Fewer than 4 bytes, including end of file
    // before the total is reached, makes the list malformed.
    const size_t length = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (length < 4) return Result::Malformed;
    // Only the bytes actually read are descrambled; the buffer is reused, and readChunk never
    // reads past length.
    util.decryptChunk(chunk.data(), int32_t(length));
    if (!readChunk(chunk.data(), length, onRecord, read)) return Result::Malformed;
  }
  return Result::Complete;
}

}  // namespace kestrova
