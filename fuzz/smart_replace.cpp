// Fuzzes the Smart Replace rule-table reader and the rewrite.
//
// Input: one byte n, then n bytes of text to rewrite (at most 64), then the
// body of a rule table. The body is written behind a sound file prologue, so
// the fuzzer spends its time on the table and the rules.
#include "engine/SmartReplaceReader.h"
#include "platform/foundation/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using kestrova::SmartReplace;
using kestrova::SmartReplaceReader;

// Memory-backed when the machine has it: writing a file per input to disk is slow.
std::filesystem::path tableFolder() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

const std::string& tablePath() {
  static const std::string path =
      (tableFolder() / ("fuzz_smart_replace_" + std::to_string(getpid()) + ".dat")).string();
  return path;
}

void writeTable(std::string_view body) {
  // Mark FEFF, version 0x0100, header size 16, file type 0x1E; the rest zero.
  std::string file = {'\xFF', '\xFE', '\x00', '\x01', '\x10', '\x00', '\x1E', '\x00',
                      '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00'};
  file.append(body);
  std::ofstream(tablePath(), std::ios::binary | std::ios::trunc).write(file.data(), file.size());
}

void rewrite(const SmartReplace& smartReplace, const std::string& text) {
  char buffer[32];
  smartReplace.getReplacementString(text.c_str(), buffer, sizeof buffer);
  smartReplace.getReplacementString(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  tablePath();  // built before the exit handler is registered, so it outlives the handler
  std::atexit([] { std::filesystem::remove(tablePath()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t textLength = std::min<size_t>(static_cast<uint8_t>(input[0]) % 65, input.size() - 1);
  const std::string text(input.substr(1, textLength));
  writeTable(input.substr(1 + textLength));

  auto reader = SmartReplaceReader::open(tablePath(), nullptr);
  if (!reader) return 0;
  const auto smartReplace = reader->getSmartReplace();
  for (const char* word : {"", "stephen", "mcdonald", "jamie", " "}) rewrite(*smartReplace, word);
  rewrite(*smartReplace, text);
  return 0;
}
