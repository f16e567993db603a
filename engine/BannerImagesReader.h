#pragma once

#include "engine/BannerImageInfo.h"
#include "engine/CustomTableReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kestrova {

// The banner image table (5600.dat): image file names by banner id, keeping
// only the 320 x 50 and 480 x 50 images. The map is built during
// construction; a later row of the same id and size replaces the name.
class BannerImagesReader : public CustomTableReader {
 public:
  static std::unique_ptr<BannerImagesReader> open(const std::string& path,
                                                  std::shared_ptr<const StringManager> stringManager,
                                                  Error* error = nullptr);

  // The images of a banner, or none.
  const BannerImageInfo* get(int32_t bannerId) const;
  // The banner id cell of a row; 0 outside the table.
  int32_t getIdfromRecord(int64_t row) const;
  // The fields of the row read last.
  uint16_t getId() const { return id_; }
  const std::string& getName() const { return name_; }
  uint16_t getWidth() const { return width_; }
  uint16_t getHeight() const { return height_; }

 protected:
  void handleColumn(uint16_t tag, int index) override;
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  BannerImagesReader() = default;
  void buildMap();

  uint16_t id_ = 0;
  std::string name_;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  int columnId_ = -1;
  std::map<int32_t, BannerImageInfo> map_;
};

}  // namespace kestrova
