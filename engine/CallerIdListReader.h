#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kestrova {

// Reads a caller-ID list one chunk at a time and hands each record on as it
// is decoded, so memory stays at one chunk whatever the list's size. The
// file is untrusted: every size is checked against the bytes read, and a
// label that is not UTF-8 is repaired with replacement characters. Compiled
// into both deliverables with CallerIdUtil.
class CallerIdListReader {
 public:
  enum class Result { NoFile, Complete, Malformed };
  using RecordHandler = std::function<void(int64_t number, const std::string& label)>;

  // Chunk sizes outside this range make the list malformed.
  static constexpr int64_t kMinimumChunkSize = 8;
  static constexpr int64_t kMaximumChunkSize = 1 << 20;

  // NoFile when nothing can be opened at `path`; Malformed when the header
  // is wrong or the file ends or breaks before the header's record count.
  static Result read(const std::filesystem::path& path, const RecordHandler& onRecord);
};

}  // namespace kestrova
