#pragma once

#include "engine/SearchOperationDelegate.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kestrova {

class Operation;

// What the global search screen shares with its searches across threads:
// the id of the newest search, whether it has completed, and how far the
// result list has been drawn. A search's notices (on its own thread) ask
// here whether to hand a reload to the main queue: only for the newest
// search, only while the drawn rows do not fill the list yet, and only when
// no reload is already on its way, so a search with many hits costs a
// bounded number of reloads rather than one per hit.
//
// Ids are unsigned 32-bit, starting at all bits set so that the first
// search gets 0; the searches carry them as signed 32-bit and are compared
// bit for bit. Every member is atomic; any thread may call.
class GlobalSearchProgress {
 public:
  static constexpr uint32_t kNoSearch = 0xFFFFFFFF;

  // Main thread: the id of a new search, which is now the newest and running.
  uint32_t beginSearch();
  uint32_t currentSearchId() const { return currentId_.load(); }
  bool isCurrent(int32_t searchId) const { return static_cast<uint32_t>(searchId) == currentId_.load(); }
  bool isCompleted() const { return completed_.load(); }
  void setCompleted() { completed_.store(true); }

  // Main thread: how many rows the list shows at once, and how many it has drawn.
  void setRowsThatFit(size_t rows) { rowsThatFit_.store(rows); }
  void setRowsDrawn(size_t rows) { rowsDrawn_.store(rows); }
  // Search thread: true when the caller is to post a reload for this search;
  // it then owns the pending reload until the main thread calls reloadRan().
  bool claimReload(int32_t searchId);
  void reloadRan() { reloadPending_.store(false); }
  // Reloads handed to the main queue since the screen was made.
  uint64_t reloadsPosted() const { return reloadsPosted_.load(); }

 private:
  std::atomic<uint32_t> currentId_{kNoSearch};
  std::atomic<bool> completed_{true};
  std::atomic<size_t> rowsThatFit_{0};
  std::atomic<size_t> rowsDrawn_{0};
  std::atomic<bool> reloadPending_{false};
  std::atomic<uint64_t> reloadsPosted_{0};
};

// The notices of one search: on the search's thread, after each result, it
// asks the shared progress whether to reload and, when so, hands `reload`
// (which posts to the main queue) the work. Holds no screen, so a search
// that outlives its screen touches nothing.
class GlobalSearchNotices : public SearchOperationDelegate {
 public:
  GlobalSearchNotices(std::shared_ptr<GlobalSearchProgress> progress, int32_t searchId, std::function<void()> reload)
      : progress_(std::move(progress)), searchId_(searchId), reload_(std::move(reload)) {}

  // REQUIRES: set before the search is queued; the search outlives its notices' calls.
  void setOperation(const Operation* operation) { operation_ = operation; }
  void searchResultsUpdated() override;

 private:
  std::shared_ptr<GlobalSearchProgress> progress_;
  const int32_t searchId_;
  std::function<void()> reload_;
  const Operation* operation_ = nullptr;
};

}  // namespace kestrova
