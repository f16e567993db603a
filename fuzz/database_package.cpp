// Database packages: the chunk walk, the info body, the XOR copy and the
// checked extraction of whatever archive the data chunk holds. When the first
// byte is odd the rest follows a sound info chunk and data chunk header, so
// the fuzzer reaches the zip reader quickly.
#include "install/DatabasePackageUnwrapper.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Folders {
  fs::path root = fs::temp_directory_path() / ("kestrova-fuzz-package-" + std::to_string(::getpid()));
  fs::path work = root / "work";
  fs::path install = root / "install";
  Folders() { kestrova::FileLocations::setRoot(root / "home"); }
};

void writePackage(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (size > 0 && (data[0] & 1)) {
    static const char info[] = {'\x01', '\xFD', '\xFE', '\xFF', 21, 0, 0, 0,  // info chunk, 21 bytes
                                1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'f', 'u', 'z', 'z', 0,
                                '\x02', '\xFD', '\xFE', '\xFF', 0, 0, 0, 0};  // data chunk header
    out.write(info, sizeof info);
    ++data;
    --size;
  }
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folders folders;
  kestrova::Log::setMinimumLevel(kestrova::LogLevel::Error);
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  std::error_code error;
  fs::remove_all(folders.work, error);
  fs::remove_all(folders.install, error);
  fs::create_directories(folders.work, error);
  fs::create_directories(folders.install, error);
  const fs::path package = folders.work / "fuzz.pkg";
  writePackage(package, data, size);
  kestrova::ZipExtractionLimits limits;
  limits.maxEntries = 64;
  limits.maxTotalBytes = 1 << 20;
  kestrova::DatabasePackageUnwrapper(folders.work, folders.install, limits)
      .unwrap(package, "fuzz.pkg", "fuzz", std::nullopt, true);
  return 0;
}
