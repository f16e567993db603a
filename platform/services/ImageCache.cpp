/*
 * Serves pictures by address from a recency-ordered memory list, then the disk store, then one
 * shared download per cache key. load tries each source in turn. A miss joins or starts the key's
 * download, whose callbacks find it again by key and id, store the picture in memory and on disk,
 * and post each waiting load's result through finish. A cancelled load leaves its download, which
 * is stopped a turn later only if nobody waits for it. setImage ties each image view to one load,
 * and callbacks reach the cache through weak pointers, so they are ignored once it is gone.
 */
#include "platform/services/ImageCache.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/URLComponents.h"
#include "platform/services/ImageDiskStore.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

namespace kestrova {
namespace {

// Failures remembered at once; the oldest go first.
constexpr size_t kMaxRememberedFailures = 256;

std::shared_ptr<ImageCache>& installedCache() {
  static std::shared_ptr<ImageCache> cache;
  return cache;
}

// The address's last path component ("pizza1.jpg"), else the address.
std::string pictureName(const std::string& url) {
  const auto parts = URLComponents::parse(url);
  if (!parts) return url;
  const size_t slash = parts->path.find_last_of('/');
  const std::string last = slash == std::string::npos ? parts->path : parts->path.substr(slash + 1);
  return last.empty() ? url : URLComponents::percentDecoded(last);
}

std::optional<Image> pictureOf(const std::string& url, const std::string& bytes) {
  const auto size = ImageFile::pixelSize(bytes);
  if (!size) return std::nullopt;
  Image image = Image::named(pictureName(url), *size);
  image.bytes.assign(bytes.begin(), bytes.end());
  return image;
}

}  // namespace

void ImageCache::Load::cancel() {
  // Repeats, and cancels after the completion ran, do nothing; the callbacks are dropped at once,
  // so an outcome that finish has already posted stays silent.
  if (cancelled_ || finished_) return;
  cancelled_ = true;
  completion_ = nullptr;
  progress_ = nullptr;
  if (auto cache = cache_.lock()) cache->cancel(*this);
}

std::shared_ptr<ImageCache> ImageCache::shared() {
  auto& cache = installedCache();
  if (!cache) cache = create(defaultFolder());
  return cache;
}

void ImageCache::install(std::shared_ptr<ImageCache> cache) { installedCache() = std::move(cache); }

std::filesystem::path ImageCache::defaultFolder() { return FileLocations::root() / "Library" / "Caches" / "ImageCache"; }

std::shared_ptr<ImageCache> ImageCache::create(std::filesystem::path folder, HttpTransport* transport) {
  return create(std::move(folder), transport, Limits{});
}

std::shared_ptr<ImageCache> ImageCache::create(std::filesystem::path folder, HttpTransport* transport, Limits limits) {
  std::shared_ptr<ImageCache> cache(new ImageCache(std::move(folder), transport, limits));
  // The weak self pointer is what loads, download callbacks and posted tasks hold, so it must be
  // set before the cache is used; only create makes a cache.
  cache->self_ = cache;
  return cache;
}

ImageCache::ImageCache(std::filesystem::path folder, HttpTransport* transport, Limits limits)
    : transport_(transport),
      limits_(limits),
      disk_(ImageDiskStore::open(std::move(folder), {limits.diskBytes, limits.maxAgeSeconds, kMaxImageBytes})) {}

bool ImageCache::isFetchable(const std::string& url) {
  const auto parts = URLComponents::parse(url);
  if (!parts || parts->host.empty()) return false;
  return parts->scheme == "https" || (parts->scheme == "http" && URLComponents::isLoopbackHost(parts->host));
}

std::string ImageCache::cacheKey(const std::string& url) {
  const auto parts = URLComponents::parse(url);
  if (!parts || parts->scheme != "http" || parts->host.empty() || URLComponents::isLoopbackHost(parts->host)) {
    return url;
  }
  return URLComponents::withHttpsScheme(url).value_or(url);
}

size_t ImageCache::diskReads() const { return disk_->reads(); }

bool ImageCache::isDiskScanned() const { return disk_->isScanned(); }

// ---- Memory and disk ----

bool ImageCache::isExpired(TimeInterval storedAt) const { return Clock::current() - storedAt > limits_.maxAgeSeconds; }

bool ImageCache::isCached(const std::string& url) const {
  const std::string key = cacheKey(url);
  if (const auto kept = memoryIndex_.find(key); kept != memoryIndex_.end() && !isExpired(kept->second->storedAt)) {
    return true;
  }
  return disk_->contains(key);
}

std::optional<Image> ImageCache::imageFromMemory(const std::string& key) {
  const auto found = memoryIndex_.find(key);
  if (found == memoryIndex_.end()) return std::nullopt;
  if (isExpired(found->second->storedAt)) {
    forgetFromMemory(key);
    return std::nullopt;
  }
  // Moving the node to the front marks it most recently used without invalidating the iterator
  // that the index holds.
  memory_.splice(memory_.begin(), memory_, found->second);
  disk_->touch(key);
  return found->second->image;
}

std::optional<Image> ImageCache::imageFromDisk(const std::string& key) {
  auto stored = disk_->read(key);
  if (!stored) return std::nullopt;
  // Stored bytes are checked again; any that no longer read as a picture are removed, so the next
  // load downloads them.
  auto image = pictureOf(key, stored->bytes);
  if (!image) {
    Log::warning("A cached picture is not one any more; it is fetched again");
    disk_->remove(key);
    return std::nullopt;
  }
  // The disk's stored time is kept, so a picture's age still counts from its download and not from
  // this read.
  remember(key, *image, stored->storedAt);
  return image;
}

void ImageCache::remember(const std::string& key, const Image& image, TimeInterval storedAt) {
  // Forgetting first keeps the byte count right when a key is stored again; a picture larger than
  // the whole limit is then not kept at all.
  forgetFromMemory(key);
  if (image.bytes.size() > limits_.memoryBytes) return;
  memory_.push_front(Kept{key, image, storedAt});
  memoryIndex_[key] = memory_.begin();
  // Then the least recently used entries at the back go until the total fits; e.g. 30 MiB held
  // under a 32 MiB limit, plus a 4 MiB picture, evicts from the back until at most 32 MiB remain.
  memoryBytes_ += image.bytes.size();
  while (memoryBytes_ > limits_.memoryBytes && !memory_.empty()) forgetFromMemory(memory_.back().key);
}

void ImageCache::forgetFromMemory(const std::string& key) {
  const auto found = memoryIndex_.find(key);
  if (found == memoryIndex_.end()) return;
  memoryBytes_ -= found->second->image.bytes.size();
  memory_.erase(found->second);
  memoryIndex_.erase(found);
}

void ImageCache::clearMemory() {
  memory_.clear();
  memoryIndex_.clear();
  memoryBytes_ = 0;
}

void ImageCache::clearDisk() { disk_->clear(); }

// ---- Failures ----

void ImageCache::rememberFailure(const std::string& key, const Error& error) {
  const TimeInterval now = Clock::current();
  // Expired failures are pruned on every insert, then the single oldest goes if 256 remain, so at
  // most 256 are kept.
  std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.at >= limits_.failureMemorySeconds; });
  if (failures_.size() >= kMaxRememberedFailures) {
    failures_.erase(std::min_element(failures_.begin(), failures_.end(),
                                     [](const auto& a, const auto& b) { return a.second.at < b.second.at; }));
  }
  failures_.insert_or_assign(key, Failure{error, now});
}

std::optional<Error> ImageCache::rememberedFailure(const std::string& key) {
  const auto found = failures_.find(key);
  if (found == failures_.end()) return std::nullopt;
  // The same >= rule as pruning: a failure at t=100 with a 300 s memory answers until just before
  // t=400.
  if (Clock::current() - found->second.at >= limits_.failureMemorySeconds) {
    failures_.erase(found);
    return std::nullopt;
  }
  return found->second.error;
}

// ---- Loads ----

void ImageCache::finish(const std::shared_ptr<Load>& load, std::optional<Image> image, std::optional<Error> error) {
  // Always posted, so no completion runs before the call that asked for it returns; the flags are
  // read when the task runs, so a cancel made in between wins.
  RunLoop::main().post([load, image = std::move(image), error = std::move(error)] {
    if (load->cancelled_ || load->finished_) return;
    // Marked finished and the completion moved out before it is called, so a cancel from inside
    // the completion does nothing.
    load->finished_ = true;
    auto completion = std::move(load->completion_);
    load->progress_ = nullptr;
    if (completion) completion(image, error);
  });
}

std::shared_ptr<ImageCache::Load> ImageCache::load(const std::string& url, Completion completion, Progress progress) {
  const std::string key = cacheKey(url);
  std::shared_ptr<Load> load(new Load(self_, url, key));
  load->completion_ = std::move(completion);
  load->progress_ = std::move(progress);
  // Order matters: a cached picture answers even for an address that could not be fetched, and a
  // remembered failure is consulted only after both stores miss.
  if (auto image = imageFromMemory(key)) {
    finish(load, std::move(image), std::nullopt);
  } else if (auto stored = imageFromDisk(key)) {
    finish(load, std::move(stored), std::nullopt);
  } else if (!isFetchable(key)) {
    finish(load, std::nullopt, Error(kNotFetchable, "Pictures are fetched only over https", kErrorDomain));
  } else if (auto failure = rememberedFailure(key)) {
    finish(load, std::nullopt, std::move(failure));
  } else {
    // An existing entry with a task is joined, including one whose loads were all cancelled
    // earlier this turn; the pending dropIfUnwanted then finds a waiter and keeps the download.
    downloads_[key].waiting.push_back(load);
    if (!downloads_[key].task) startDownload(key);
  }
  return load;
}

void ImageCache::startDownload(const std::string& url) {
  Download& download = downloads_[url];
  // Each start gets a fresh id, and replies and drop checks carry it, so those of a download that
  // was dropped and then started again for the same key are ignored.
  download.id = nextDownloadId_++;
  const uint64_t id = download.id;
  HttpRequest request;
  request.url = url;
  request.maxBodyBytes = kMaxImageBytes;
  std::weak_ptr<ImageCache> weak = self_;
  HttpCallbacks callbacks;
  callbacks.success = [weak, url, id](const HttpResponse& response) {
    if (auto cache = weak.lock()) cache->downloaded(url, id, response.body);
  };
  callbacks.failure = [weak, url, id](const HttpResponse&, const Error& error) {
    if (auto cache = weak.lock()) cache->failed(url, id, error);
  };
  callbacks.progress = [weak, url, id](int64_t received, int64_t expected) {
    if (auto cache = weak.lock()) cache->progressed(url, id, received, expected);
  };
  HttpTransport& transport = transport_ ? *transport_ : HttpTransport::shared();
  download.task = transport.start(std::move(request), std::move(callbacks));
}

void ImageCache::downloaded(const std::string& url, uint64_t id, const std::string& body) {
  const auto found = downloads_.find(url);
  if (found == downloads_.end() || found->second.id != id) return;
  // The entry is erased before the results are posted, so a later ask finds memory or the
  // remembered failure rather than this finished download.
  const auto waiting = std::move(found->second.waiting);
  downloads_.erase(found);
  auto image = pictureOf(url, body);
  if (!image) {
    const Error error(kNotAPicture, "The reply is not a picture", kErrorDomain);
    rememberFailure(url, error);
    for (const auto& load : waiting) finish(load, std::nullopt, error);
    return;
  }
  // Kept in memory even when the disk write fails; the waiting loads get the picture either way.
  remember(url, *image, Clock::current());
  if (!disk_->write(url, body)) Log::warning("A downloaded picture could not be kept on disk");
  for (const auto& load : waiting) finish(load, image, std::nullopt);
}

void ImageCache::failed(const std::string& url, uint64_t id, const Error& error) {
  const auto found = downloads_.find(url);
  if (found == downloads_.end() || found->second.id != id) return;
  const auto waiting = std::move(found->second.waiting);
  downloads_.erase(found);
  // A cancelled download is not remembered as a failure, so the next ask fetches again.
  if (error.code != HttpError::kCancelled) rememberFailure(url, error);
  for (const auto& load : waiting) finish(load, std::nullopt, error);
}

void ImageCache::progressed(const std::string& url, uint64_t id, int64_t received, int64_t expected) {
  const auto found = downloads_.find(url);
  if (found == downloads_.end() || found->second.id != id) return;
  const auto waiting = found->second.waiting;  // a report may cancel a load
  for (const auto& load : waiting) {
    if (!load->cancelled_ && load->progress_) load->progress_(received, expected);
  }
}

void ImageCache::cancel(Load& load) {
  const auto found = downloads_.find(load.key_);
  if (found == downloads_.end()) return;
  auto& waiting = found->second.waiting;
  std::erase_if(waiting, [&](const std::shared_ptr<Load>& other) { return other.get() == &load; });
  if (!waiting.empty()) return;
  // A row drawn again drops its view's load and asks for the same address
  // in the same turn: the download stops only if no one has asked for it
  // again by the end of the turn, so that ask waits for the request made.
  std::weak_ptr<ImageCache> weak = self_;
  // The id ensures that a download which ended, and was started again for this key before the
  // check runs, is left alone.
  RunLoop::main().post([weak, key = load.key_, id = found->second.id] {
    if (auto cache = weak.lock()) cache->dropIfUnwanted(key, id);
  });
}

void ImageCache::dropIfUnwanted(const std::string& key, uint64_t id) {
  const auto found = downloads_.find(key);
  if (found == downloads_.end() || found->second.id != id || !found->second.waiting.empty()) return;
  if (found->second.task) found->second.task->cancel();
  downloads_.erase(found);
}

size_t ImageCache::downloadsInProgress() const {
  return static_cast<size_t>(
      std::count_if(downloads_.begin(), downloads_.end(), [](const auto& entry) { return !entry.second.waiting.empty(); }));
}

// ---- Image views ----

void ImageCache::setImage(const std::shared_ptr<ImageView>& view, const std::string& url,
                          std::optional<Image> placeholder, Completion completion) {
  if (!view) return;
  // The view's earlier load is cancelled first, and bindings of views that no longer exist are
  // pruned, since bindings are keyed by raw pointer.
  cancelImageLoad(*view);
  std::erase_if(bindings_, [](const auto& entry) { return entry.second.view.expired(); });
  // A memory hit is shown at once with no binding; its completion is still posted, so it never
  // runs inside this call.
  if (auto image = imageFromMemory(cacheKey(url))) {
    show(*view, *image);
    if (completion) {
      RunLoop::main().post([completion = std::move(completion), image] { completion(image, std::nullopt); });
    }
    return;
  }
  // The placeholder goes in with an empty label, so the view is not read out until a picture
  // arrives.
  view->setImage(placeholder.value_or(Image{}));
  view->setAccessibilityLabel("");
  const ImageView* key = view.get();
  std::weak_ptr<ImageView> weakView = view;
  std::weak_ptr<ImageCache> weak = self_;
  auto started = load(url, [weak, weakView, key, completion = std::move(completion)](const std::optional<Image>& image,
                                                                                       const std::optional<Error>& error) {
    // The binding is erased in the completion, which can only run after the binding below is
    // stored, because finish always posts.
    if (auto cache = weak.lock()) cache->bindings_.erase(key);
    auto shown = weakView.lock();
    // The view is held weakly, so a view destroyed meanwhile is skipped while the caller's
    // completion still runs.
    if (shown && image) show(*shown, *image);
    if (completion) completion(image, error);
  });
  bindings_[key] = Binding{view, std::move(started)};
}

void ImageCache::show(ImageView& view, const Image& image) {
  view.setImage(image);
  view.setAccessibilityLabel(kPictureLabelPrefix + image.name);
}

void ImageCache::clearImage(ImageView& view) {
  cancelImageLoad(view);
  view.setImage(Image{});
  view.setAccessibilityLabel("");
}

void ImageCache::cancelImageLoad(const ImageView& view) {
  const auto found = bindings_.find(&view);
  if (found == bindings_.end()) return;
  auto load = std::move(found->second.load);
  bindings_.erase(found);
  if (load) load->cancel();
}

}  // namespace kestrova
