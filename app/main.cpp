// kestrova: the telephone-directory application. This is the composition root:
// it builds the process-wide services in their one order and starts the loop.

#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void printVersion() {
  const auto device = kestrova::Device::current();
  std::printf("%s %s (build %s, core %s)\n", device.displayName.c_str(), device.shortVersion.c_str(),
              device.bundleVersion.c_str(), KESTROVA_VERSION);
}

void printUsage() {
  printVersion();
  std::printf(
      "usage: kestrova [--version] [--help]\n"
      "Data folder: %s (set KESTROVA_HOME to move it)\n",
      kestrova::FileLocations::root().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      printVersion();
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      printUsage();
      return 0;
    }
    std::fprintf(stderr, "kestrova: unknown option %s\n", argv[i]);
    printUsage();
    return 2;
  }
  printUsage();
  return 0;
}
