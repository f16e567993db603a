#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

// The Yellow Pages index (5100.dat): (category index, actual record number)
// pairs sorted by category index, decoded whole once.
class YellowPagesIndex {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;

  // A missing or unreadable file gives an index without pairs.
  explicit YellowPagesIndex(const std::string& path);

  // The fields of pair n; kAbsent outside 0 to getSize() - 1.
  uint32_t getCategoryIndexAt(int64_t pair) const;
  uint32_t getRecordIndexAt(int64_t pair) const;
  int64_t getSize() const { return static_cast<int64_t>(indexes_.size() / 2); }

 private:
  std::vector<uint32_t> indexes_;
};

}  // namespace kestrova
