#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kestrova::fuzz {

// Splits one fuzzer input into several location files (a table and its text
// file, ...). Each part is preceded by a u16 length (the last part takes the
// rest); a part whose first byte is odd follows a sound prologue, so the
// fuzzer reaches the body readers quickly.
class FuzzFileSet {
 public:
  FuzzFileSet(const uint8_t* data, size_t size, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      size_t length = size;
      if (i + 1 < names.size()) {
        length = size >= 2 ? std::min<size_t>(data[0] | (data[1] << 8), size - 2) : 0;
        const size_t header = std::min<size_t>(size, 2);
        data += header;
        size -= header;
      }
      paths_.push_back(write(data, length, names[i]));
      data += length;
      size -= length;
    }
  }

  const std::string& path(size_t i) const { return paths_[i]; }

 private:
  static std::string write(const uint8_t* data, size_t size, const std::string& name) {
    const std::string path = "/tmp/kestrova-fuzz-" + name + "-" + std::to_string(::getpid()) + ".dat";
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

  std::vector<std::string> paths_;
};

}  // namespace kestrova::fuzz
