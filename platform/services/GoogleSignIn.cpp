/*
 * Runs the shared sign-in client. signIn takes the next scripted outcome, or the
 * no-account-service error, and posts it to the main run loop tagged with the current generation.
 * handleURL and completePendingSignIn can end the open sign-in sooner. Every ending goes through
 * finish, which clears the pending flag, records the user and tells the delegate. A posted outcome
 * acts only while a sign-in is pending under the same generation, so one that lands after another
 * ending, or after reset, does nothing.
 */
#include "platform/services/GoogleSignIn.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLComponents.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kestrova {
GoogleSignIn::Outcome GoogleSignIn::Outcome::cancelled() {
  return Outcome{std::nullopt, Error(kCancelledError, "The user canceled the sign-in flow.", kErrorDomain)};
}

GoogleSignIn::Outcome GoogleSignIn::Outcome::noAccountService() {
  return Outcome{std::nullopt, Error(kNoAccountServiceError, "No Google account service is available on this device.",
                                     kErrorDomain)};
}

GoogleSignIn& GoogleSignIn::sharedInstance() {
  static GoogleSignIn instance;
  return instance;
}

std::string GoogleSignIn::redirectScheme() const {
  if (clientID_.empty()) return {};
  std::vector<std::string> labels;
  size_t start = 0;
  // Splits at every dot, and the last label runs to the end of the text; e.g. "App.Example.Abc"
  // gives App, Example, Abc, which are reversed, joined and lowercased to "abc.example.app".
  while (start <= clientID_.size()) {
    const size_t end = std::min(clientID_.find('.', start), clientID_.size());
    labels.push_back(clientID_.substr(start, end - start));
    start = end + 1;
  }
  std::reverse(labels.begin(), labels.end());
  std::string scheme;
  for (const auto& label : labels) scheme += (scheme.empty() ? "" : ".") + label;
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

void GoogleSignIn::signIn() {
  if (pending_) return;
  ++started_;
  pending_ = true;
  const uint64_t generation = ++generation_;
  if (clientID_.empty()) {
    // Pushed to the front so this start takes the not-configured error while any scripted outcomes
    // stay queued for later starts.
    scripted_.push_front(Outcome{std::nullopt, Error(kNotConfiguredError, "No client identifier", kErrorDomain)});
  }
  Outcome outcome = Outcome::noAccountService();
  if (!scripted_.empty()) {
    outcome = std::move(scripted_.front());
    scripted_.pop_front();
  }
  // Posted rather than finished here, so the caller always returns before the delegate hears
  // anything.
  RunLoop::main().post([this, generation, outcome = std::move(outcome)]() mutable {
    if (pending_ && generation == generation_) finish(std::move(outcome));
  });
}

bool GoogleSignIn::handleURL(const std::string& url) {
  const auto components = URLComponents::parse(url);
  const std::string scheme = redirectScheme();
  // A matching scheme is claimed (true) even with no sign-in open; the query is read from the raw
  // text after the first '?', and an error parameter wins over a code.
  if (!components || scheme.empty() || components->scheme != scheme) return false;
  if (pending_) {
    const size_t queryStart = url.find('?');
    const std::string query = queryStart == std::string::npos ? std::string() : url.substr(queryStart + 1);
    if (auto error = URLComponents::queryValue(query, "error")) {
      finish(Outcome{std::nullopt, Error(kCancelledError, *error, kErrorDomain)});
    } else {
      finish(Outcome{URLComponents::queryValue(query, "code"), std::nullopt});
    }
  }
  return true;
}

bool GoogleSignIn::completePendingSignIn(Outcome outcome) {
  if (!pending_) return false;
  // Takes the current generation without bumping it, so this post and the one signIn made both
  // qualify: whichever runs first ends the sign-in, and the other finds pending_ false.
  const uint64_t generation = generation_;
  RunLoop::main().post([this, generation, outcome = std::move(outcome)]() mutable {
    if (pending_ && generation == generation_) finish(std::move(outcome));
  });
  return true;
}

void GoogleSignIn::finish(Outcome outcome) {
  pending_ = false;
  std::optional<GoogleSignInUser> user;
  if (!outcome.error) {
    // Numbered by starts, e.g. the third sign-in started gives "user-3"; a failed outcome leaves
    // any earlier user in place.
    user = GoogleSignInUser{"user-" + std::to_string(started_), std::move(outcome.serverAuthCode)};
    currentUser_ = user;
  }
  if (auto delegate = delegate_.lock()) {
    delegate->didSignIn(*this, user ? &*user : nullptr, outcome.error ? &*outcome.error : nullptr);
  }
}

void GoogleSignIn::signOut() {
  currentUser_.reset();
  ++signOuts_;
}

void GoogleSignIn::reset() {
  // Bumped rather than zeroed, so outcomes posted before the reset never match a later sign-in's
  // generation.
  ++generation_;
  clientID_.clear();
  serverClientID_.clear();
  scopes_.clear();
  delegate_.reset();
  presenting_.reset();
  scripted_.clear();
  currentUser_.reset();
  pending_ = false;
  started_ = 0;
  signOuts_ = 0;
}

}  // namespace kestrova
