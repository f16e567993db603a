#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/Image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {

class HttpTask;
class HttpTransport;
class ImageView;

// Pictures fetched by address and kept in memory and on disk, for the screens
// that show downloaded pictures (feed lists, item pages, the detail screen).
// A picture is its bytes and the pixel size that its PNG, GIF or JPEG header
// gives, named after the address's last path component; nothing is decoded.
//
// An address is fetched only over https, or over plain http from this machine
// (the loopback servers of tests and demos); any other address fails without
// a request. Downloads go through the HTTP transport with its time-outs, and
// a reply above kMaxImageBytes or that is no picture fails. Loads of one
// address share one download.
//
// Memory keeps the most recently used pictures up to a byte limit; the disk
// keeps each picture in one file under the cache folder, named by the SHA-256
// of its key, written through a temporary file.
//
// Main thread only. Every completion and progress report runs on the main
// loop, never before the call that asked for it returns.
class ImageCache {
 public:
  static constexpr const char* kErrorDomain = "ImageCache";
  static constexpr int64_t kNotFetchable = 1;  // not https, nor http from this machine
  static constexpr int64_t kNotAPicture = 2;
  static constexpr size_t kMaxImageBytes = size_t{16} << 20;
  static constexpr size_t kDefaultMemoryLimit = size_t{32} << 20;
  static constexpr const char* kPictureLabelPrefix = "picture ";

  // The picture, or the error that stopped it (HttpError codes for the
  // network, kNotFetchable, kNotAPicture).
  using Completion = std::function<void(const std::optional<Image>& image, const std::optional<Error>& error)>;
  // Bytes received so far and the length announced (-1 when none was).
  using Progress = std::function<void(int64_t received, int64_t expected)>;

  // One caller's load. Cancelling drops its completion, and stops the
  // download when no other load waits for it.
  class Load {
   public:
    const std::string& url() const { return url_; }
    bool isCancelled() const { return cancelled_; }
    // The completion has run.
    bool isFinished() const { return finished_; }
    void cancel();

   private:
    friend class ImageCache;
    Load(std::weak_ptr<ImageCache> cache, std::string url) : cache_(std::move(cache)), url_(std::move(url)) {}
    std::weak_ptr<ImageCache> cache_;
    std::string url_;
    bool cancelled_ = false;
    bool finished_ = false;
    Completion completion_;
    Progress progress_;
  };

  // The installed cache; one over defaultFolder() is made on first use.
  static std::shared_ptr<ImageCache> shared();
  static void install(std::shared_ptr<ImageCache> cache);
  // Library/Caches/ImageCache under the file locations' root.
  static std::filesystem::path defaultFolder();

  // `transport`: none, the process's shared one.
  static std::shared_ptr<ImageCache> create(std::filesystem::path folder, HttpTransport* transport = nullptr,
                                            size_t memoryLimitBytes = kDefaultMemoryLimit);

  // Whether the address may be fetched.
  static bool isFetchable(const std::string& url);
  // The key an address's picture is kept under.
  static std::string cacheKey(const std::string& url) { return url; }
  // Whether a picture for the address is in memory or on disk.
  bool isCached(const std::string& url) const;
  // The picture kept in memory under the key; never looks at the disk.
  std::optional<Image> imageFromMemory(const std::string& key);

  // The picture at the address: from memory, else from disk, else downloaded.
  std::shared_ptr<Load> load(const std::string& url, Completion completion, Progress progress = {});

  // Shows the address's picture in the view: at once when it is in memory,
  // otherwise the placeholder (none: no picture) until the load ends; a
  // failed load leaves the placeholder. A view given another address (or
  // cancelImageLoad) forgets its earlier load. The completion runs when the
  // load ends, after the view shows the picture. A view showing a picture
  // is read out as "picture <name>" (its accessibility label); one showing
  // the placeholder is not read out.
  void setImage(const std::shared_ptr<ImageView>& view, const std::string& url, std::optional<Image> placeholder,
                Completion completion = {});
  void cancelImageLoad(const ImageView& view);
  // Forgets the view's load and shows no picture (a reused row's view, say).
  void clearImage(ImageView& view);

  void clearMemory();
  void clearDisk();
  size_t memoryBytes() const { return memoryBytes_; }
  // Downloads on their way.
  size_t downloadsInProgress() const { return downloads_.size(); }

 private:
  struct Download {
    uint64_t id = 0;
    std::shared_ptr<HttpTask> task;
    std::vector<std::shared_ptr<Load>> waiting;
  };
  struct Binding {
    std::weak_ptr<ImageView> view;
    std::shared_ptr<Load> load;
  };

  ImageCache(std::filesystem::path folder, HttpTransport* transport, size_t memoryLimitBytes);

  std::filesystem::path fileFor(const std::string& key) const;
  std::optional<Image> imageFromDisk(const std::string& key);
  void remember(const std::string& key, const Image& image);
  void startDownload(const std::string& url);
  void downloaded(const std::string& url, uint64_t id, const std::string& body);
  void failed(const std::string& url, uint64_t id, const Error& error);
  void progressed(const std::string& url, uint64_t id, int64_t received, int64_t expected);
  void cancel(Load& load);
  static void show(ImageView& view, const Image& image);
  // Posts the outcome to the load's caller, unless it cancels first.
  static void finish(const std::shared_ptr<Load>& load, std::optional<Image> image, std::optional<Error> error);

  std::weak_ptr<ImageCache> self_;
  std::filesystem::path folder_;
  HttpTransport* transport_;
  size_t memoryLimit_;
  size_t memoryBytes_ = 0;
  // Most recently used first.
  std::list<std::pair<std::string, Image>> memory_;
  std::unordered_map<std::string, std::list<std::pair<std::string, Image>>::iterator> memoryIndex_;
  std::map<std::string, Download> downloads_;
  uint64_t nextDownloadId_ = 1;
  std::map<const ImageView*, Binding> bindings_;
};

}  // namespace kestrova
