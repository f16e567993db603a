/*
 * Resolves resources in one folder: a set folder kept in a function-local static under a mutex,
 * else the environment variable, else the built-in path. Lookup joins name and type, refuses
 * anything but a plain file name or a non-regular file, and readResource reads the whole file.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileLocations.h"

#include <cstdlib>
#include <mutex>

#ifndef KESTROVA_RESOURCE_DIR
// A relative path, resolved against the working directory.
#define KESTROVA_RESOURCE_DIR "resources"
#endif

namespace kestrova {
namespace {

std::mutex& folderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::filesystem::path& setFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path defaultFolder() {
  // An empty variable counts as unset.
  if (const char* folder = std::getenv("KESTROVA_RESOURCES"); folder && *folder) return folder;
  return KESTROVA_RESOURCE_DIR;
}

}  // namespace

std::filesystem::path Bundle::resourceFolder() {
  std::lock_guard lock(folderMutex());
  // The default is worked out again on every call, so a change to the environment takes effect
  // until a folder is set.
  return setFolder().empty() ? defaultFolder() : setFolder();
}

void Bundle::setResourceFolder(std::filesystem::path folder) {
  std::lock_guard lock(folderMutex());
  setFolder() = std::move(folder);
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name, std::string_view type) {
  std::string file(name);
  if (!type.empty()) file += "." + std::string(type);
  // The joined file name is checked, so the type is held to the same rule as the name; an empty
  // name is refused even when a type is given.
  if (name.empty() || !FileLocations::isPlainComponent(file)) return std::nullopt;
  std::filesystem::path path = resourceFolder() / file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

std::optional<std::string> Bundle::readResource(std::string_view name, std::string_view type) {
  auto path = pathForResource(name, type);
  std::string bytes;
  if (!path || !FileLocations::readFile(*path, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace kestrova
