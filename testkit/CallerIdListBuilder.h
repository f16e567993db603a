#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

// Writes caller-ID list files from the list's layout: a 32-byte little-endian
// header, then chunks that each hold a record count and records (length,
// 16-bit high and 32-bit low number parts, label), every chunk scrambled with
// the chained XOR from `seed`. Header fields can be overridden to make
// malformed lists.
class CallerIdListBuilder {
 public:
  explicit CallerIdListBuilder(uint32_t seed) : seed_(seed) {}

  CallerIdListBuilder& record(uint64_t number, std::string label);
  CallerIdListBuilder& chunkSize(uint32_t size);
  CallerIdListBuilder& version(uint32_t value);
  CallerIdListBuilder& headerSize(uint32_t value);
  CallerIdListBuilder& total(int32_t value);

  std::string build() const;
  void writeTo(const std::string& path) const;

  // The scramble of one chunk, word by word from the layout's rule.
  static void scramble(std::string& chunk, uint32_t seed);

 private:
  uint32_t seed_;
  uint32_t chunkSize_ = 8192;
  uint32_t version_ = 1;
  uint32_t headerSize_ = 32;
  std::optional<int32_t> total_;
  std::vector<std::pair<uint64_t, std::string>> records_;
};

// Appends `value` to `out` as `bytes` little-endian bytes.
void appendLE(std::string& out, uint64_t value, int bytes);

}  // namespace kestrova::test
