/*
 * Keeps cookies in one vector in insertion order under a mutex; a cookie's slot is its name, its
 * domain ignoring case, and its exact path. setCookie, cookies and cookiesFor first drop cookies
 * whose expiry is at or before Clock::current(), so expiry follows an installed fake clock.
 * cookiesFor keeps those passing domainMatches and pathMatches.
 */
#include "platform/foundation/CookieStorage.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool sameSlot(const HttpCookie& a, const HttpCookie& b) {
  return a.name == b.name && lower(a.domain) == lower(b.domain) && a.path == b.path;
}

// A leading dot is ignored: ".Example.com" matches "example.com" and "a.example.com" but not
// "badexample.com", because the byte before the suffix must be a dot. An empty or lone-dot domain
// matches nothing.
bool domainMatches(std::string domain, const std::string& host) {
  domain = lower(domain);
  if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  if (domain.empty()) return false;
  const std::string h = lower(host);
  if (h == domain) return true;
  return h.size() > domain.size() && h.compare(h.size() - domain.size(), domain.size(), domain) == 0 &&
         h[h.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& cookiePath, const std::string& requestPath) {
  const std::string path = requestPath.empty() ? "/" : requestPath;
  // Paths compare with case: cookie path "/a" matches "/a" and "/a/b" but not "/ab", while "/a/"
  // matches "/a/b". An empty request path counts as "/".
  if (cookiePath.empty() || cookiePath == "/") return true;
  if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

}  // namespace

CookieStorage& CookieStorage::shared() {
  // Never deleted, so calls made during static destruction at exit still reach a live store.
  static CookieStorage* storage = new CookieStorage();  // lives for the whole process
  return *storage;
}

// Callers hold mutex_; a cookie whose expiry equals now is already gone.
void CookieStorage::dropExpired() {
  const TimeInterval now = Clock::current();
  std::erase_if(cookies_, [now](const HttpCookie& c) { return c.expires && *c.expires <= now; });
}

void CookieStorage::setCookie(HttpCookie cookie) {
  std::lock_guard lock(mutex_);
  for (auto& stored : cookies_) {
    if (sameSlot(stored, cookie)) {
      // Replacing in place keeps the first position, which cookies() reports; a cookie set with a
      // past expiry removes the stored one, as dropExpired runs right after.
      stored = std::move(cookie);
      dropExpired();
      return;
    }
  }
  cookies_.push_back(std::move(cookie));
  dropExpired();
}

std::vector<HttpCookie> CookieStorage::cookies() {
  std::lock_guard lock(mutex_);
  dropExpired();
  return cookies_;
}

std::vector<HttpCookie> CookieStorage::cookiesFor(const std::string& host, const std::string& path) {
  std::lock_guard lock(mutex_);
  dropExpired();
  std::vector<HttpCookie> out;
  for (const auto& c : cookies_) {
    if (domainMatches(c.domain, host) && pathMatches(c.path, path)) out.push_back(c);
  }
  return out;
}

void CookieStorage::deleteCookie(const std::string& name, const std::string& domain, const std::string& path) {
  std::lock_guard lock(mutex_);
  // Matches on name, domain ignoring case, and exact path; value and expiry play no part, and
  // expired cookies are not swept here.
  const HttpCookie probe{name, {}, domain, path, std::nullopt};
  std::erase_if(cookies_, [&probe](const HttpCookie& c) { return sameSlot(c, probe); });
}

void CookieStorage::reset() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

}  // namespace kestrova
