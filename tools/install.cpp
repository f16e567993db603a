// kestrova-install PACKAGE --name NAME
// Unwraps, extracts and installs a downloaded database package of the
// location NAME into $KESTROVA_HOME, as a completed download is installed,
// and prints the installed location's name; on failure it prints why and
// exits with 1.

#include "install/LocalPackageInstall.h"
#include "tools/ToolUsage.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

const kestrova::tools::ToolUsage kUsage(
    "kestrova-install",
    "usage: kestrova-install PACKAGE --name NAME\n"
    "Installs the downloaded database package of the location NAME into $KESTROVA_HOME.\n");

int install(const std::string& package, const std::string& name) {
  const auto result = kestrova::LocalPackageInstall::run(package, name);
  std::fprintf(result.installed ? stdout : stderr, "%s\n", result.text.c_str());
  return result.installed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using kestrova::tools::ToolUsage;
  std::string package;
  std::string name;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (ToolUsage::isHelp(option)) return kUsage.help();
    if (!ToolUsage::isOption(option)) {
      if (!package.empty()) return kUsage.mistake("more than one PACKAGE: " + option);
      package = option;
      continue;
    }
    if (option != "--name") return kUsage.unknownOption(option);
    if (i + 1 >= argc) return kUsage.missingValue(option);
    name = argv[++i];
  }
  if (package.empty()) return kUsage.mistake("no PACKAGE given");
  if (name.empty()) return kUsage.mistake("no --name given");
  try {
    return install(package, name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-install: %s\n", e.what());
    return 1;
  }
}
