/*
 * Posts a Google sign-in code and a session token to the account service, and reports one result
 * to the delegate. submitGoogleAccessToken checks its arguments first and reports at once when
 * either one is missing. Otherwise the HTTP callbacks own a shared_ptr to this object, which keeps
 * it alive until finished records the outcome and report hands it to the delegate.
 */
#include "shell/GoogleLoginAccess.h"

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

namespace kestrova {

bool GoogleLoginAccess::isSuccessReply(const std::string& body) {
  const auto reply = JsonText::parse(body);
  if (!reply.is_object()) return false;
  const auto message = reply.find("successMessage");
  // The comparison is exact, so "successMessage": "Success" or a missing key counts as
  // unsuccessful.
  return message != reply.end() && message->is_string() && message->get_ref<const std::string&>() == "success";
}

void GoogleLoginAccess::submitGoogleAccessToken(const std::optional<std::string>& code,
                                                const std::optional<std::string>& token) {
  // Reset so that a second request on the same object does not carry over an earlier failure.
  failed_ = false;
  failedMessage_.clear();
  const bool hasCode = code && !code->empty();
  const bool hasToken = token && !token->empty();
  // An empty string counts as missing. For example, code "abc" with token "" reports a failure
  // carrying only "GoogleAccessToken": "abc".
  if (!hasCode || !hasToken) {
    failed_ = true;
    failedMessage_ = kMissingArgumentMessage;
    nlohmann::json result = {{"Failed", true}, {"Message", failedMessage_}};
    if (hasCode) result["GoogleAccessToken"] = *code;
    if (hasToken) result["SessionLoginToken"] = *token;
    return report(result);
  }
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::AccountService).url());
  HttpCallbacks callbacks;
  // shared_from_this needs the object to be owned by a shared_ptr, which make() ensures; the
  // captured copy keeps it alive until a callback runs.
  callbacks.success = [self = shared_from_this()](const HttpResponse& response) {
    if (isSuccessReply(response.body)) return self->finished(false, "");
    self->finished(true, kUnsuccessfulMessage);
  };
  callbacks.failure = [self = shared_from_this()](const HttpResponse&, const Error&) {
    self->finished(true, kPostFailedMessage);
  };
  const FormFields fields = {{"source", "device"}, {"device", "iphone"}, {"code", *code}, {"sessionToken", *token}};
  client.postForm(kPath, fields, std::move(callbacks));
}

void GoogleLoginAccess::finished(bool failed, std::string message) {
  failed_ = failed;
  failedMessage_ = std::move(message);
  report({{"Failed", failed_}, {"Message", failedMessage_}});
}

void GoogleLoginAccess::report(const nlohmann::json& result) {
  // Moving the delegate out clears delegate_. The delegate therefore hears at most once per
  // setDelegate, and this object has dropped its reference before the call.
  if (auto delegate = std::move(delegate_)) delegate->requestComplete(result);
}

}  // namespace kestrova
