#pragma once

#include "platform/services/CallDirectoryExtensionContext.h"

#include <filesystem>
#include <optional>

namespace kestrova {

// The extension's principal class. Each request is a complete reload: the two
// fixed blocking entries, then one identification entry per record of the
// caller-ID list that the application wrote into the app-group folder. The
// list is read one chunk at a time and treated as untrusted input.
class CallDirectoryHandler : public CallDirectoryExtensionContextDelegate,
                             public std::enable_shared_from_this<CallDirectoryHandler> {
 public:
  static constexpr CallDirectoryExtensionContext::PhoneNumber kBlockedNumbers[] = {14085555555, 18005555555};
  static constexpr const char* kErrorDomain = "CallDirectoryHandler";

  void beginRequest(CallDirectoryExtensionContext& context);
  bool addBlockingPhoneNumbers(CallDirectoryExtensionContext& context);
  bool addIdentificationPhoneNumbers(CallDirectoryExtensionContext& context);
  void requestFailed(CallDirectoryExtensionContext& context, const Error& error) override {}

  // Reads a list from another path than the shared one (tests, tools).
  void setListPath(std::filesystem::path path) { listPath_ = std::move(path); }

 private:
  std::optional<std::filesystem::path> listPath() const;
  std::optional<std::filesystem::path> listPath_;
};

}  // namespace kestrova
