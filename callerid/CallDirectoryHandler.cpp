/*
 * Serves one call-directory request by adding the fixed blocking numbers and then the
 * identification entries from the caller-ID list. The request is completed only when both steps
 * succeed; otherwise it is cancelled with code 1 or 2 in kErrorDomain, and nothing after the
 * failing step runs.
 */
#include "callerid/CallDirectoryHandler.h"

#include "engine/CallerIdListReader.h"
#include "engine/CallerIdUtil.h"
#include "platform/foundation/Log.h"

namespace kestrova {

void CallDirectoryHandler::beginRequest(CallDirectoryExtensionContext& context) {
  // The context keeps the handler as its delegate through shared_from_this, so the handler must
  // already be owned by a shared_ptr.
  context.setDelegate(shared_from_this());
  if (!addBlockingPhoneNumbers(context)) {
    Log::error("Unable to add blocking phone numbers");
    context.cancelRequest(Error(1, "", kErrorDomain));
    return;
  }
  if (!addIdentificationPhoneNumbers(context)) {
    Log::error("Unable to add identification phone numbers");
    context.cancelRequest(Error(2, "", kErrorDomain));
    return;
  }
  context.completeRequest();
}

bool CallDirectoryHandler::addBlockingPhoneNumbers(CallDirectoryExtensionContext& context) {
  // Adding the fixed numbers cannot fail here, so this step always reports success.
  for (auto number : kBlockedNumbers) context.addBlockingEntry(number);
  return true;
}

std::optional<std::filesystem::path> CallDirectoryHandler::listPath() const {
  // A path set through setListPath takes precedence over the shared caller-ID file path.
  return listPath_ ? listPath_ : CallerIdUtil::getCallerIdFilePath();
}

bool CallDirectoryHandler::addIdentificationPhoneNumbers(CallDirectoryExtensionContext& context) {
  const auto path = listPath();
  // Without any path the request still succeeds, with no identification entries.
  if (!path) return true;
  // Each record goes to the context as the reader yields it; nothing is buffered here.
  const auto result = CallerIdListReader::read(*path, [&](int64_t number, const std::string& label) {
    context.addIdentificationEntry(number, label);
  });
  // No file: the application has not written a list yet.
  return result != CallerIdListReader::Result::Malformed;
}

}  // namespace kestrova
