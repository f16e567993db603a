/*
 * Holds one process-wide loader behind a mutex. shared() returns the installed loader, and first
 * installs one that fails every download when none is set. install() replaces it, so installing
 * nullptr brings the failing loader back at the next shared() call.
 */
#include "viewer/QVImageLoader.h"

#include <mutex>

namespace kestrova {
namespace {

// Stands in while no image cache is installed: nothing can be fetched.
class UnavailableImageLoader : public QVImageLoader {
 public:
  std::shared_ptr<Download> loadImage(const std::string&, Progress, Completion completion) override {
    // Fails at once, on the caller's thread, before loadImage returns.
    if (completion) completion(std::nullopt);
    return nullptr;
  }
};

std::mutex& loaderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<QVImageLoader>& installedLoader() {
  static std::shared_ptr<QVImageLoader> loader;
  return loader;
}

}  // namespace

std::shared_ptr<QVImageLoader> QVImageLoader::shared() {
  std::lock_guard lock(loaderMutex());
  if (!installedLoader()) installedLoader() = std::make_shared<UnavailableImageLoader>();
  return installedLoader();
}

void QVImageLoader::install(std::shared_ptr<QVImageLoader> loader) {
  std::lock_guard lock(loaderMutex());
  installedLoader() = std::move(loader);
}

}  // namespace kestrova
