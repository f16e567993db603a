#pragma once

#include "platform/foundation/Clock.h"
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
class ImageDiskStore;
class ImageView;

// Pictures fetched by address and kept in memory and on disk, for the screens
// that show downloaded pictures (feed lists, item pages, the detail screen).
// A picture is its bytes and the pixel size that its PNG, GIF or JPEG header
// gives, named after the address's last path component; nothing is decoded.
//
// An address is fetched only over https, or over plain http to a loopback
// host (the servers of tests and demos): plain http to any other host is
// fetched over https from the same host, as the feed's section addresses are,
// and any other address fails without a request. Redirects are the
// transport's to follow, by the same rule (HttpTransport).
// Downloads go through the HTTP transport with its time-outs, and a reply
// above kMaxImageBytes or that is no picture fails. Loads of one address
// share one download, and an ask for an address already on its way waits for
// that download, also when the loads that started it were cancelled earlier
// in the same run-loop turn (a row drawn again); an address that failed
// answers with the same error, without a request, for a while.
//
// Memory keeps the most recently used pictures up to a byte limit; the disk
// store (ImageDiskStore) keeps them within its own cap. A picture fetched
// longer ago than the age limit is fetched again.
//
// Main thread only. Every completion and progress report runs on the main
// loop, never before the call that asked for it returns.
class ImageCache {
 public:
  static constexpr const char* kErrorDomain = "ImageCache";
  static constexpr int64_t kNotFetchable = 1;  // neither http nor https, or no host
  static constexpr int64_t kNotAPicture = 2;
  static constexpr size_t kMaxImageBytes = size_t{16} << 20;
  static constexpr size_t kDefaultMemoryLimit = size_t{32} << 20;
  static constexpr uint64_t kDefaultDiskLimit = uint64_t{100} << 20;
  static constexpr TimeInterval kDefaultMaxAgeSeconds = 7 * 24 * 60 * 60;
  static constexpr TimeInterval kDefaultFailureMemorySeconds = 5 * 60;
  static constexpr const char* kPictureLabelPrefix = "picture ";

  // The picture, or the error that stopped it (HttpError codes for the
  // network, kNotFetchable, kNotAPicture).
  using Completion = std::function<void(const std::optional<Image>& image, const std::optional<Error>& error)>;
  // Bytes received so far and the length announced (-1 when none was).
  using Progress = std::function<void(int64_t received, int64_t expected)>;

  // One caller's load. Cancelling drops its completion, and stops the
  // download at the end of the turn when no other load waits for it.
  class Load {
   public:
    const std::string& url() const { return url_; }
    bool isCancelled() const { return cancelled_; }
    // The completion has run.
    bool isFinished() const { return finished_; }
    void cancel();

   private:
    friend class ImageCache;
    Load(std::weak_ptr<ImageCache> cache, std::string url, std::string key)
        : cache_(std::move(cache)), url_(std::move(url)), key_(std::move(key)) {}
    std::weak_ptr<ImageCache> cache_;
    std::string url_;
    std::string key_;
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

  // What the cache keeps, and for how long.
  struct Limits {
    size_t memoryBytes = kDefaultMemoryLimit;
    uint64_t diskBytes = kDefaultDiskLimit;
    // A picture fetched longer ago than this is fetched again.
    TimeInterval maxAgeSeconds = kDefaultMaxAgeSeconds;
    // A failed address is not asked for again until this has passed.
    TimeInterval failureMemorySeconds = kDefaultFailureMemorySeconds;
  };

  // `transport`: none, the process's shared one.
  static std::shared_ptr<ImageCache> create(std::filesystem::path folder, HttpTransport* transport = nullptr);
  static std::shared_ptr<ImageCache> create(std::filesystem::path folder, HttpTransport* transport, Limits limits);

  // Whether the address may be fetched as it stands.
  static bool isFetchable(const std::string& url);
  // The key an address's picture is kept under, which is also the address it
  // is fetched from: plain http to another machine becomes https.
  static std::string cacheKey(const std::string& url);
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
  // Shows a picture in the view as setImage does, read out as "picture <name>".
  static void show(ImageView& view, const Image& image);

  void clearMemory();
  void clearDisk();
  size_t memoryBytes() const { return memoryBytes_; }
  // Pictures read back from disk so far.
  size_t diskReads() const;
  // Whether the look over the disk store made at start has come in.
  bool isDiskScanned() const;
  // Downloads on their way that a load waits for.
  size_t downloadsInProgress() const;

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
  struct Kept {
    std::string key;
    Image image;
    TimeInterval storedAt = 0;
  };
  struct Failure {
    Error error;
    TimeInterval at = 0;
  };

  ImageCache(std::filesystem::path folder, HttpTransport* transport, Limits limits);

  bool isExpired(TimeInterval storedAt) const;
  std::optional<Image> imageFromDisk(const std::string& key);
  void remember(const std::string& key, const Image& image, TimeInterval storedAt);
  void forgetFromMemory(const std::string& key);
  void rememberFailure(const std::string& key, const Error& error);
  std::optional<Error> rememberedFailure(const std::string& key);
  void startDownload(const std::string& url);
  void downloaded(const std::string& url, uint64_t id, const std::string& body);
  void failed(const std::string& url, uint64_t id, const Error& error);
  void progressed(const std::string& url, uint64_t id, int64_t received, int64_t expected);
  void cancel(Load& load);
  // Stops the download `id` of `key` when no load waits for it any more.
  void dropIfUnwanted(const std::string& key, uint64_t id);
  // Posts the outcome to the load's caller, unless it cancels first.
  static void finish(const std::shared_ptr<Load>& load, std::optional<Image> image, std::optional<Error> error);

  std::weak_ptr<ImageCache> self_;
  HttpTransport* transport_;
  Limits limits_;
  std::shared_ptr<ImageDiskStore> disk_;
  size_t memoryBytes_ = 0;
  // Most recently used first.
  std::list<Kept> memory_;
  std::unordered_map<std::string, std::list<Kept>::iterator> memoryIndex_;
  std::map<std::string, Failure> failures_;
  std::map<std::string, Download> downloads_;
  uint64_t nextDownloadId_ = 1;
  std::map<const ImageView*, Binding> bindings_;
};

}  // namespace kestrova
