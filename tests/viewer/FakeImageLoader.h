/*
 * Records each image load instead of performing it, so a test decides when and how every load
 * finishes, from any thread. loadImage stores the address and both callbacks in a Request, adds it
 * under the mutex to a list that is never emptied, and hands that same Request back as the
 * download handle. answer finds the oldest open request for an address and runs its completion
 * with the given picture or none. A request is open until it is answered or cancelled; requests,
 * last and count see every request in the list, open or not.
 */
#pragma once

#include "viewer/QVImageLoader.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrova::test {

// A loader whose downloads wait until the test answers them, from any thread.
class FakeImageLoader : public QVImageLoader {
 public:
  // The Request is both the record a test inspects and the handle the viewer cancels; cancel only
  // raises the flag, so the stored callbacks stay in place and pending skips the request from then
  // on.
  struct Request : Download {
    std::string url;
    Progress progress;
    Completion completion;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
  };

  std::shared_ptr<Download> loadImage(const std::string& url, Progress progress, Completion completion) override {
    auto request = std::make_shared<Request>();
    request->url = url;
    request->progress = std::move(progress);
    request->completion = std::move(completion);
    // Only the push needs the lock; the request is filled in before any other thread can see it.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    return request;
  }
  // Nothing is freed here; the calls are only counted so a test can check how often the viewer
  // asked.
  void clearMemory() override { ++memoryClears; }

  // Returns a copy of the pointer list, so a caller can walk it while other threads keep adding
  // requests.
  std::vector<std::shared_ptr<Request>> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::shared_ptr<Request> last() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? nullptr : requests_.back();
  }
  // The open request for `url`, if any.
  std::shared_ptr<Request> pending(const std::string& url) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : requests_) {
      // The first match wins: with two open loads of one address, the older one is answered first.
      // An answered request has a null completion and no longer matches.
      if (r->url == url && r->completion && !r->cancelled) return r;
    }
    return nullptr;
  }
  size_t count(const std::string& url) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Counts answered and cancelled requests too, so a test can tell whether an address was
    // fetched again.
    for (const auto& r : requests_) n += r->url == url;
    return n;
  }
  // Completes the request with a picture (or none); false when it is not open.
  bool answer(const std::string& url, std::optional<Image> image) {
    auto request = pending(url);
    if (!request) return false;
    // The completion is moved out and the slot set to null before the call, so the request is
    // already closed while the completion runs. The call happens on the caller's thread after
    // pending has released the mutex, so the completion may start new loads without blocking.
    auto completion = std::move(request->completion);
    request->completion = nullptr;
    completion(std::move(image));
    return true;
  }

  // Counts clearMemory calls; it is a plain int, not guarded by the mutex.
  int memoryClears = 0;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Request>> requests_;
};

}  // namespace kestrova::test
