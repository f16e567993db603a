#pragma once

#include "platform/foundation/Clock.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// One HTTP cookie. A cookie without an expiry lasts until the process ends.
struct HttpCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
  std::optional<TimeInterval> expires;

  bool operator==(const HttpCookie&) const = default;
};

// The process's shared cookie store, which the web pages and requests of the
// application read. A cookie replaces a stored one with the same name,
// domain and path. Nothing is written to disk. Safe from any thread.
class CookieStorage {
 public:
  static CookieStorage& shared();

  void setCookie(HttpCookie cookie);
  // The stored cookies in the order they were first stored; expired ones are dropped.
  std::vector<HttpCookie> cookies();
  // The cookies a request to `host` and `path` carries: the cookie's domain is
  // the host or (with a leading dot, or as a parent domain) ends it on a
  // label boundary, and its path is a prefix of the request path at a "/".
  std::vector<HttpCookie> cookiesFor(const std::string& host, const std::string& path);
  void deleteCookie(const std::string& name, const std::string& domain, const std::string& path);
  // Empties the store (tests).
  void reset();

 private:
  void dropExpired();

  std::mutex mutex_;
  std::vector<HttpCookie> cookies_;
};

}  // namespace kestrova
