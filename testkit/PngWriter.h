#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrova::test {

// Writes small, valid PNG pictures (one grey colour) for the advert image tests.
class PngWriter {
 public:
  static std::string png(uint32_t width, uint32_t height);
  static void writeTo(const std::filesystem::path& file, uint32_t width, uint32_t height);
};

}  // namespace kestrova::test
