/*
 * Reads one banner per table row. open opens the table, then the text file and the image table,
 * and keeps the table's custom value as the unscrambling key. get resets the banner, and reading
 * the row calls handleData for each cell. handleData unscrambles numbers and resolves text cells
 * through the text file. get then checks for a width failure and attaches the images by banner id.
 * The reader keeps mutable state for each row, so the calls for one row must not overlap with
 * another.
 */
#include "engine/BannerReader.h"

#include "engine/LocationFileError.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace kestrova {

namespace {

// These messages become the logged and returned reason for a cell that is too wide.
constexpr const char* kNumberTooWide = "Number cannot be more than 4!";
constexpr const char* kLongTooWide = "Long cannot be more than 8!";
// A text entry is cut to this many bytes before it is unscrambled.
constexpr size_t kMaxTextBytes = 65535;

}  // namespace

std::unique_ptr<BannerReader> BannerReader::open(const std::string& path, const std::string& textPath,
                                                 const std::string& imagePath,
                                                 std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<BannerReader> reader(new BannerReader());
  if (!reader->init(path, stringManager, error)) return nullptr;
  // The text reader gets the same error slot, but its failure does not fail open; stringManager is
  // copied here because it is moved on the next line.
  reader->stringArrayReader_ = StringArrayReader::open(textPath, stringManager, error);
  // No error slot is passed here, so a failure leaves bannerImages_ null and get attaches empty
  // images.
  reader->bannerImages_ = BannerImagesReader::open(imagePath, std::move(stringManager));
  // The key is read once here and used for every cell and text after this.
  reader->encrypterValue_ = reader->getCustomValue();
  return reader;
}

uint8_t BannerReader::unscramble(uint8_t byte, uint16_t key) {
  // The byte is compared with the full 16-bit key. With key 0x5A, 0x5A and 0 stay as they are and
  // 0x0F becomes 0x55. With a key above 0xFF, only 0 stays unchanged.
  if (byte == 0 || byte == key) return byte;
  return byte ^ static_cast<uint8_t>(key & 0xFF);
}

std::optional<BannerInfo> BannerReader::get(int64_t row, Error* error) {
  // Reset before reading so that no cell from the previous row leaks into this one.
  bannerInfo_ = BannerInfo();
  widthFailure_.clear();
  // A row outside the table gives an empty banner rather than a failure.
  if (!readRow(row)) return BannerInfo();
  // Checked only after the whole row has been read; only the first reason is reported.
  if (!widthFailure_.empty()) {
    Log::error("{}", widthFailure_);
    setError(error, LocationFileError::formatViolation(widthFailure_));
    return std::nullopt;
  }
  // A missing image table or an unknown banner id leaves the images empty.
  const BannerImageInfo* images = bannerImages_ ? bannerImages_->get(bannerInfo_.id()) : nullptr;
  bannerInfo_.setBannerImageInfo(images ? *images : BannerImageInfo());
  return bannerInfo_;
}

void BannerReader::handleColumn(uint16_t tag, int index) {
  if (tag == 0x0101) columnId_ = index;
}

void BannerReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  // A cell that is too wide reads as 0 and records the reason, which fails the row in get.
  const auto number = [&] { return static_cast<int32_t>(readScrambledNumber(data, 4, kNumberTooWide).value_or(0)); };
  const auto longNumber = [&] { return readScrambledNumber(data, 8, kLongTooWide).value_or(0); };
  // Every tag from 0x0401 to 0x04FF is an extra matching number; zero values are skipped.
  if (tag >= 0x0401 && tag <= 0x04FF) {
    if (const uint64_t phone = longNumber(); phone >= 1) bannerInfo_.addMatchingPhoneNumber(phone);
    return;
  }
  switch (tag) {
    case 0x0101: bannerInfo_.setId(number()); break;
    case 0x0102: bannerInfo_.setDbId(number()); break;
    case 0x0201: bannerInfo_.setPhone(longNumber()); break;
    case 0x0301: bannerInfo_.setShowValue(number()); break;
    // Any non-zero value sets the flag.
    case 0x0302: bannerInfo_.setShowHomeScreen(number() != 0); break;
    case 0x0501: bannerInfo_.setLineOne(readOffsetString(data)); break;
    case 0x0502: bannerInfo_.setLineTwo(readOffsetString(data)); break;
    case 0x0601: bannerInfo_.setBackColor(number()); break;
    case 0x0602: bannerInfo_.setTextColorOne(number()); break;
    case 0x0603: bannerInfo_.setTextColorTwo(number()); break;
    default: break;
  }
}

std::optional<uint64_t> BannerReader::readScrambledNumber(std::span<const uint8_t> data, size_t maxWidth,
                                                          const char* reason) {
  if (data.size() > maxWidth) {
    // Only the first failure in a row is kept.
    if (widthFailure_.empty()) widthFailure_ = reason;
    return std::nullopt;
  }
  uint64_t value = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    // The bytes are little-endian. For example, bytes 0x01 0x02 after unscrambling give 0x0201. An
    // empty cell gives 0.
    value |= static_cast<uint64_t>(unscramble(data[i], encrypterValue_)) << (8 * i);
  }
  return value;
}

std::string BannerReader::readScrambledString(std::span<const uint8_t> data) const {
  std::string bytes(data.size(), '\0');
  std::transform(data.begin(), data.end(), bytes.begin(),
                 [this](uint8_t byte) { return static_cast<char>(unscramble(byte, encrypterValue_)); });
  // The bytes are unscrambled into a buffer first and then decoded by readString.
  return readString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string BannerReader::readOffsetString(std::span<const uint8_t> data) {
  // A text cell holds an index into the text file, not the text itself. A bad index, or no text
  // file, gives an empty line.
  const std::optional<uint64_t> number = readScrambledNumber(data, 4, kNumberTooWide);
  if (!number || !stringArrayReader_) return {};
  const auto text = stringArrayReader_->getData(static_cast<int64_t>(*number));
  if (!text) return {};
  // An entry longer than kMaxTextBytes is cut to 65535 bytes.
  return readScrambledString(std::span<const uint8_t>(*text).first(std::min(text->size(), kMaxTextBytes)));
}

}  // namespace kestrova
