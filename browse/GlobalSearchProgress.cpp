/*
 * beginSearch advances the search id and resets the shared state. claimReload lets through at most
 * one pending reload, for the newest search only, while fewer rows are drawn than fit. Each
 * search's notices call it after every result.
 */
#include "browse/GlobalSearchProgress.h"

#include "platform/foundation/Operation.h"

namespace kestrova {

uint32_t GlobalSearchProgress::beginSearch() {
  // Unsigned: all bits set wraps to 0 for the first search.
  const uint32_t id = currentId_.load() + 1;
  currentId_.store(id);
  completed_.store(false);
  rowsDrawn_.store(0);
  return id;
}

bool GlobalSearchProgress::claimReload(int32_t searchId) {
  if (!isCurrent(searchId) || rowsDrawn_.load() >= rowsThatFit_.load()) return false;
  if (reloadPending_.exchange(true)) return false;
  reloadsPosted_.fetch_add(1);
  return true;
}

void GlobalSearchNotices::searchResultsUpdated() {
  if (operation_ && operation_->isCancelled()) return;
  if (progress_->claimReload(searchId_) && reload_) reload_();
}

}  // namespace kestrova
