/*
 * Posts the logout form with the confirmed token as sessionToken to the account service's address.
 * The HttpClient is local and neither callback captures anything, so no caller state is touched
 * when the reply arrives.
 */
#include "shell/LogOutRequest.h"

#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

namespace kestrova {

void LogOutRequest::post(const std::string& confirmedToken) {
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::AccountService).url());
  HttpCallbacks callbacks;
  callbacks.success = [](const HttpResponse&) {};
  callbacks.failure = [](const HttpResponse&, const Error&) { Log::error("{}", kFailureMessage); };
  client.postForm(kPath, {{"source", "device"}, {"os", "iphone"}, {"sessionToken", confirmedToken}},
                  std::move(callbacks));
}

}  // namespace kestrova
