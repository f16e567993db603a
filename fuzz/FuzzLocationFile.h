#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrova::fuzz {

// Where this fuzzing process keeps the file it writes under `name`: in the
// system's temporary folder.
inline std::string fuzzFilePath(const std::string& name, const std::string& extension = ".dat") {
  const std::string file = "kestrova-fuzz-" + name + "-" + std::to_string(::getpid()) + extension;
  return (std::filesystem::temp_directory_path() / file).string();
}

// Writes bytes as a location file at `path`. When the first byte is odd the
// rest follows a sound prologue, so the fuzzer reaches the body readers
// quickly; otherwise the bytes are the whole file.
inline void writeFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (size > 0 && (data[0] & 1)) {
    static const char prologue[16] = {'\xFF', '\xFE', 0, 1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.write(prologue, sizeof prologue);
    ++data;
    --size;
  }
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Writes the fuzzer's input as a location file and returns its path.
inline std::string writeLocationFile(const uint8_t* data, size_t size, const char* name) {
  static const std::string path = fuzzFilePath(name);
  writeFuzzFile(path, data, size);
  return path;
}

}  // namespace kestrova::fuzz
