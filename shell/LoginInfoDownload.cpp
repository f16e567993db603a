/*
 * Builds and sends the status request, then turns each outcome into the result object the delegate
 * reads. The outcomes are a missing token, a transport failure, a reply that is not a JSON object,
 * or a parsed reply whose loginSessionStatus becomes LoginStatus. The HTTP callbacks hold a
 * shared_ptr to this object, so it outlives the caller's reference until one of them runs. report
 * then gives up the delegate, so only the first outcome reported reaches it.
 */
#include "shell/LoginInfoDownload.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"
#include "shell/SessionToken.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

FormFields requestFields(const std::string& token) {
  const DeviceInfo device = Device::current();
  std::string advertiserId = device.advertisingIdentifier;
  // The advertising identifier is sent upper-cased, so "ab-12" goes as "AB-12". Converting through
  // unsigned char keeps toupper defined for bytes above 127.
  std::transform(advertiserId.begin(), advertiserId.end(), advertiserId.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return {
      {"app_name", device.displayName},
      {"app_version", device.shortVersion},
      {"os", "iphone"},
      {"osversion", device.systemVersion},
      {"advertiserId", advertiserId},
      {"sessionToken", token},
  };
}

}  // namespace

bool LoginInfoDownload::statusValue(const nlohmann::json& reply) {
  if (!reply.is_object()) return false;
  const auto status = reply.find("loginSessionStatus");
  if (status == reply.end()) return false;
  if (status->is_boolean()) return status->get<bool>();
  // A number counts when it is non-zero: 1 and 0.5 are true, 0 and 0.0 are false.
  if (status->is_number()) return status->get<double>() != 0;
  return false;
}

void LoginInfoDownload::downloadLoginInfo(const std::optional<std::string>& token) {
  // Clears the failure state left by any earlier call before this outcome is recorded.
  failed_ = false;
  failedMessage_.clear();
  if (!token) {
    failed_ = true;
    failedMessage_ = kNoTokenMessage;
    report({{"Failed", true}, {"Message", failedMessage_}});
    return;
  }
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::AccountService).url());
  HttpCallbacks callbacks;
  // The token is copied into each callback, so the reply does not depend on the caller's optional
  // still existing.
  callbacks.success = [self = shared_from_this(), token = *token](const HttpResponse& response) {
    self->succeeded(token, response.body);
  };
  callbacks.failure = [self = shared_from_this(), token = *token](const HttpResponse&, const Error& error) {
    // A transport error with an empty message is reported with kConnectFailureMessage instead.
    self->failedWith(token, error.message.empty() ? kConnectFailureMessage : error.message);
  };
  Log::debug("Asking the account service about session token {}", SessionToken::describe(token));
  client.postForm(kPath, requestFields(*token), std::move(callbacks));
}

void LoginInfoDownload::succeeded(const std::string& token, const std::string& body) {
  const auto reply = JsonText::parse(body);
  // A body that does not parse to an object, such as "[]", is reported as a failure that still
  // carries the token.
  if (!reply.is_object()) return failedWith(token, kNotAnObjectMessage);
  // Message is empty on success; LoginStatus is the truth value statusValue gives.
  report({{"Failed", false}, {"Message", ""}, {"SessionLoginToken", token}, {"LoginStatus", statusValue(reply)}});
}

void LoginInfoDownload::failedWith(const std::string& token, std::string message) {
  Log::error("Failure posting session login token to server!");
  failed_ = true;
  failedMessage_ = std::move(message);
  report({{"Failed", true}, {"Message", failedMessage_}, {"SessionLoginToken", token}});
}

void LoginInfoDownload::report(const nlohmann::json& result) {
  // Drop the delegate once told: a request reports exactly once.
  if (auto delegate = std::move(delegate_)) delegate->loginInfoRequestDone(result);
}

}  // namespace kestrova
