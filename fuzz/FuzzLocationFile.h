#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace kestrova::fuzz {

// Writes the fuzzer's input as a location file and returns its path. When the
// first byte is odd the rest follows a sound prologue, so the fuzzer reaches
// the body readers quickly; otherwise the input is the whole file.
inline std::string writeLocationFile(const uint8_t* data, size_t size, const char* name) {
  static const std::string path = "/tmp/kestrova-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()) + ".dat";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (size > 0 && (data[0] & 1)) {
    static const char prologue[16] = {'\xFF', '\xFE', 0, 1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.write(prologue, sizeof prologue);
    ++data;
    --size;
  }
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace kestrova::fuzz
