/*
 * Checks call-directory entries as they are added and settles the request once. Both add methods
 * go through accept, which records the first ordering, duplicate or count violation and then
 * refuses every later entry; accepted entries go to the sink or are kept in the vectors.
 * completeRequest turns a recorded violation into failure, clearing kept entries and telling the
 * delegate, while cancelRequest ends the request with the given error.
 */
#include "platform/services/CallDirectoryExtensionContext.h"

namespace kestrova {
namespace {

constexpr const char* kDomain = "CallDirectoryManagerError";

}  // namespace

CallDirectoryExtensionContext::CallDirectoryExtensionContext(size_t maximumEntries, Sink sink)
    : maximum_(maximumEntries), sink_(std::move(sink)) {}

bool CallDirectoryExtensionContext::accept(EntryKind kind, PhoneNumber number) {
  if (state_ != State::Open || violation_) return false;
  // Order and duplicates are checked per kind, so blocking 5 then identification 3 is accepted,
  // but blocking 5 then blocking 3 is out of order; the count is shared by both kinds.
  auto& last = kind == EntryKind::Blocking ? lastBlocking_ : lastIdentification_;
  if (last && number == *last) {
    violation_ = Error(kDuplicateEntries, "duplicate entries", kDomain);
  } else if (last && number < *last) {
    violation_ = Error(kEntriesOutOfOrder, "entries out of order", kDomain);
  } else if (count_ >= maximum_) {
    violation_ = Error(kMaximumEntriesExceeded, "maximum entries exceeded", kDomain);
  }
  if (violation_) return false;
  last = number;
  ++count_;
  return true;
}

void CallDirectoryExtensionContext::addBlockingEntry(PhoneNumber number) {
  if (!accept(EntryKind::Blocking, number)) return;
  if (sink_) {
    sink_(EntryKind::Blocking, number, {});
  } else {
    blocking_.push_back(number);
  }
}

void CallDirectoryExtensionContext::addIdentificationEntry(PhoneNumber number, const std::string& label) {
  if (!accept(EntryKind::Identification, number)) return;
  if (sink_) {
    sink_(EntryKind::Identification, number, label);
  } else {
    identification_.emplace_back(number, label);
  }
}

void CallDirectoryExtensionContext::completeRequest() {
  if (state_ != State::Open) return;
  if (!violation_) {
    state_ = State::Completed;
    return;
  }
  state_ = State::Failed;
  error_ = violation_;
  blocking_.clear();
  identification_.clear();
  if (delegate_) delegate_->requestFailed(*this, *error_);
}

void CallDirectoryExtensionContext::cancelRequest(const Error& error) {
  if (state_ != State::Open) return;
  state_ = State::Cancelled;
  error_ = error;
  blocking_.clear();
  identification_.clear();
}

}  // namespace kestrova
