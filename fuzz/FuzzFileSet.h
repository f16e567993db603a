#pragma once

#include "fuzz/FuzzLocationFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
      paths_.push_back(fuzzFilePath(names[i]));
      writeFuzzFile(paths_.back(), data, length);
      data += length;
      size -= length;
    }
  }

  const std::string& path(size_t i) const { return paths_[i]; }

 private:
  std::vector<std::string> paths_;
};

}  // namespace kestrova::fuzz
