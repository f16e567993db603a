#pragma once

#include "engine/BannerImagesReader.h"
#include "engine/BannerInfo.h"
#include "engine/CustomTableReader.h"
#include "engine/StringArrayReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kestrova {

// The in-location banner table (5400.dat) with its texts (5500.dat) and image
// names (5600.dat). The table's cells and the texts' bytes are scrambled with
// the table's custom value k: a byte other than 0 and k is XORed with k's low
// byte. Made for one request on one thread.
class BannerReader : public CustomTableReader {
 public:
  // None when the banner table cannot be read. A text file that cannot be
  // read leaves its error in *error and the lines empty; an image table that
  // cannot be read leaves the images absent.
  static std::unique_ptr<BannerReader> open(const std::string& path, const std::string& textPath,
                                            const std::string& imagePath,
                                            std::shared_ptr<const StringManager> stringManager,
                                            Error* error = nullptr);

  // The banner of a row: an empty banner for a row outside the table, none
  // (with the reason in *error) when a column is wider than its kind allows.
  std::optional<BannerInfo> get(int64_t row, Error* error = nullptr);
  uint16_t getEncrypterValue() const { return encrypterValue_; }

  static uint8_t unscramble(uint8_t byte, uint16_t key);

 protected:
  void handleColumn(uint16_t tag, int index) override;
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  BannerReader() = default;
  // Unscrambled little-endian number of at most maxWidth bytes; none, with the
  // reason kept, for a wider column.
  std::optional<uint64_t> readScrambledNumber(std::span<const uint8_t> data, size_t maxWidth,
                                              const char* reason);
  std::string readScrambledString(std::span<const uint8_t> data) const;
  std::string readOffsetString(std::span<const uint8_t> data);

  BannerInfo bannerInfo_;
  std::string widthFailure_;
  std::unique_ptr<BannerImagesReader> bannerImages_;
  std::unique_ptr<StringArrayReader> stringArrayReader_;
  int columnId_ = -1;
  uint16_t encrypterValue_ = 0;
};

}  // namespace kestrova
