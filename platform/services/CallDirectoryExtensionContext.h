#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class CallDirectoryExtensionContext;

// Told when a request the extension completed was refused.
class CallDirectoryExtensionContextDelegate {
 public:
  virtual ~CallDirectoryExtensionContextDelegate() = default;
  virtual void requestFailed(CallDirectoryExtensionContext& context, const Error& error) {}
};

// Stand-in for the context of one call-directory request. It checks entries
// as the system does: each kind must come in strictly ascending number order,
// without duplicates, and within a maximum count. A violation does not stop
// the extension at once; completing such a request fails it and tells the
// delegate, and none of its entries is loaded.
class CallDirectoryExtensionContext {
 public:
  using PhoneNumber = int64_t;
  enum class EntryKind { Blocking, Identification };
  enum class State { Open, Completed, Failed, Cancelled };

  // Error codes of the call directory (domain "CallDirectoryManagerError").
  static constexpr int64_t kEntriesOutOfOrder = 3;
  static constexpr int64_t kDuplicateEntries = 4;
  static constexpr int64_t kMaximumEntriesExceeded = 5;

  // Receives each accepted entry as it is added; by default entries are kept
  // in blockingEntries() / identificationEntries().
  using Sink = std::function<void(EntryKind, PhoneNumber, const std::string& label)>;

  explicit CallDirectoryExtensionContext(size_t maximumEntries = 20'000'000, Sink sink = {});

  void setDelegate(std::shared_ptr<CallDirectoryExtensionContextDelegate> delegate) { delegate_ = std::move(delegate); }
  void addBlockingEntry(PhoneNumber number);
  void addIdentificationEntry(PhoneNumber number, const std::string& label);
  void completeRequest();
  void cancelRequest(const Error& error);

  State state() const { return state_; }
  // The error of a failed or cancelled request.
  const std::optional<Error>& error() const { return error_; }
  size_t entryCount() const { return count_; }
  const std::vector<PhoneNumber>& blockingEntries() const { return blocking_; }
  const std::vector<std::pair<PhoneNumber, std::string>>& identificationEntries() const { return identification_; }

 private:
  bool accept(EntryKind kind, PhoneNumber number);

  size_t maximum_;
  Sink sink_;
  std::shared_ptr<CallDirectoryExtensionContextDelegate> delegate_;
  State state_ = State::Open;
  std::optional<Error> error_;
  std::optional<Error> violation_;
  std::optional<PhoneNumber> lastBlocking_;
  std::optional<PhoneNumber> lastIdentification_;
  size_t count_ = 0;
  std::vector<PhoneNumber> blocking_;
  std::vector<std::pair<PhoneNumber, std::string>> identification_;
};

}  // namespace kestrova
