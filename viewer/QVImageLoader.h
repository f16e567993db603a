#pragma once

#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// Where the photo viewer's pictures come from: a download of one image
// address with progress, that can be cancelled, and the memory the loader
// keeps. The composition root installs the application's image cache behind
// it; tests install a fake. Progress and completion may be called on any
// thread; the completion comes once per download that is not cancelled.
class QVImageLoader {
 public:
  // A running download.
  class Download {
   public:
    virtual ~Download() = default;
    virtual void cancel() = 0;
  };
  using Progress = std::function<void(int64_t received, int64_t expected)>;
  // The picture, or none when the download failed.
  using Completion = std::function<void(std::optional<Image> image)>;

  virtual ~QVImageLoader() = default;
  virtual std::shared_ptr<Download> loadImage(const std::string& url, Progress progress, Completion completion) = 0;
  // Drops the pictures held in memory.
  virtual void clearMemory() {}

  // The installed loader; until one is installed every download fails.
  static std::shared_ptr<QVImageLoader> shared();
  // Installs a loader; nullptr restores the failing one.
  static void install(std::shared_ptr<QVImageLoader> loader);
};

}  // namespace kestrova
