// kestrova-install PACKAGE --name NAME
// Unwraps, extracts and installs a downloaded database package of the
// location NAME into $KESTROVA_HOME, as a completed download is installed,
// and prints the installed location's name; on failure it prints why and
// exits with 1.

#include "install/LocalPackageInstall.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

int usage() {
  std::fprintf(stderr, "usage: kestrova-install PACKAGE --name NAME\n");
  return 2;
}

int install(const char* package, const std::string& name) {
  const auto result = kestrova::LocalPackageInstall::run(package, name);
  std::fprintf(result.installed ? stdout : stderr, "%s\n", result.text.c_str());
  return result.installed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[2]) != "--name") return usage();
  try {
    return install(argv[1], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-install: %s\n", e.what());
    return 1;
  }
}
