#pragma once

#include "platform/foundation/Error.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class GoogleSignIn;
class ViewController;

// The account a Google sign-in ended with. The server authorisation code is
// a one-time code for the application's own server; none when the service
// gave none.
struct GoogleSignInUser {
  std::string userId;
  std::optional<std::string> serverAuthCode;
};

// Told, on the main loop, how an interactive sign-in ended: a user, or an
// error (the user cancelled, or the service refused). Optional.
class GoogleSignInDelegate {
 public:
  virtual ~GoogleSignInDelegate() = default;
  virtual void didSignIn(GoogleSignIn& signIn, const GoogleSignInUser* user, const Error* error) {}
};

// Stand-in for the Google sign-in client: the application's two client
// identifiers and its scopes, the delegate and the screen the sign-in pages
// are presented over, the interactive sign-in, the hand-off of the URL the
// sign-in pages return to the application, and sign-out.
//
// No page is shown and nothing leaves the process. A sign-in ends, on the
// main loop, with the next scripted outcome (tests script them), or, while
// none is scripted, with the "no account service" error: there is no Google
// account service here, and a person must not be left waiting for one. A
// return URL the application hands over before then ("<redirect
// scheme>:/oauth2callback?code=..." gives that code, "...?error=..." an
// error) or completePendingSignIn() ends it first. Main thread.
class GoogleSignIn {
 public:
  // How a sign-in ends: with a code (possibly none) or with an error.
  struct Outcome {
    std::optional<std::string> serverAuthCode;
    std::optional<Error> error;

    static Outcome withCode(std::string code) { return Outcome{std::move(code), std::nullopt}; }
    static Outcome withoutCode() { return Outcome{}; }
    static Outcome cancelled();
    static Outcome noAccountService();
  };

  static constexpr int64_t kNoAccountServiceError = -1;
  static constexpr int64_t kCancelledError = -5;
  static constexpr int64_t kNotConfiguredError = -8;
  static constexpr const char* kErrorDomain = "com.google.GIDSignIn";

  static GoogleSignIn& sharedInstance();

  const std::string& clientID() const { return clientID_; }
  void setClientID(std::string clientID) { clientID_ = std::move(clientID); }
  const std::string& serverClientID() const { return serverClientID_; }
  void setServerClientID(std::string serverClientID) { serverClientID_ = std::move(serverClientID); }
  const std::vector<std::string>& scopes() const { return scopes_; }
  void setScopes(std::vector<std::string> scopes) { scopes_ = std::move(scopes); }
  // The URL scheme the sign-in pages return to: the client identifier with
  // its dot-separated labels reversed; empty before configuration.
  std::string redirectScheme() const;

  void setDelegate(std::weak_ptr<GoogleSignInDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<GoogleSignInDelegate> delegate() const { return delegate_.lock(); }
  void setPresentingViewController(std::weak_ptr<ViewController> screen) { presenting_ = std::move(screen); }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

  // Starts the interactive sign-in; one at a time (a second start while one
  // is open does nothing). Without a client identifier the delegate hears a
  // "not configured" error.
  void signIn();
  bool isSignInPending() const { return pending_; }
  int signInsStarted() const { return started_; }
  // The application's URL hand-off: true when the URL is the sign-in's own
  // return address (then an open sign-in ends with what it carries).
  bool handleURL(const std::string& url);
  // Forgets the signed-in user.
  void signOut();
  int signOuts() const { return signOuts_; }
  const std::optional<GoogleSignInUser>& currentUser() const { return currentUser_; }

  // Scripting: the outcome of the next sign-in, queued in order.
  void scriptSignIn(Outcome outcome) { scripted_.push_back(std::move(outcome)); }
  // Ends the open sign-in now, on the main loop.
  bool completePendingSignIn(Outcome outcome);
  // Back to a fresh, unconfigured client.
  void reset();

 private:
  void finish(Outcome outcome);

  std::string clientID_;
  std::string serverClientID_;
  std::vector<std::string> scopes_;
  std::weak_ptr<GoogleSignInDelegate> delegate_;
  std::weak_ptr<ViewController> presenting_;
  std::deque<Outcome> scripted_;
  std::optional<GoogleSignInUser> currentUser_;
  bool pending_ = false;
  int started_ = 0;
  int signOuts_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace kestrova
