/*
 * Keeps one process-wide table of social services, each with an availability flag and an optional
 * text limit in characters, seeded with Twitter (limited) and Facebook (unlimited). The static
 * methods read and change that table under its mutex, and resetServices puts the seeded entries
 * back. Each composer looks up its own service's limit whenever setInitialText is called, so a
 * limit changed after construction still applies.
 */
#include "platform/services/SocialComposeViewController.h"

#include "platform/foundation/AsciiText.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace kestrova {
namespace {

struct SocialService {
  bool available = true;
  std::optional<size_t> limit;
};

struct SocialServices {
  std::mutex mutex;
  std::map<std::string, SocialService> services;
};

std::map<std::string, SocialService> defaultSocialServices() {
  return {{SocialComposeViewController::kTwitter, {true, SocialComposeViewController::kTwitterTextLimit}},
          {SocialComposeViewController::kFacebook, {true, std::nullopt}}};
}

SocialServices& socialServices() {
  // The function-local static is built once, on first use, and every later call returns that same
  // table.
  static SocialServices shared{{}, defaultSocialServices()};
  return shared;
}

// Returns a copy of the entry, so the caller reads it after the lock is released; an unknown type
// gives nullopt.
std::optional<SocialService> socialService(const std::string& type) {
  auto& all = socialServices();
  std::lock_guard lock(all.mutex);
  const auto found = all.services.find(type);
  if (found == all.services.end()) return std::nullopt;
  return found->second;
}

// Counts the bytes that isUtf8Continuation rejects, so a character of several UTF-8 bytes (a lead
// byte plus continuation bytes) counts once.
size_t characterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isUtf8Continuation(c); }));
}

}  // namespace

SocialComposeViewController::SocialComposeViewController(std::string serviceType)
    : ComposeViewController(serviceType, "Post"), serviceType_(std::move(serviceType)) {}

bool SocialComposeViewController::isAvailable(const std::string& serviceType) {
  const auto service = socialService(serviceType);
  return service && service->available;
}

void SocialComposeViewController::setAvailable(const std::string& serviceType, bool available) {
  auto& all = socialServices();
  std::lock_guard lock(all.mutex);
  // operator[] creates a missing type with the defaults (available, no limit) before the flag is
  // set.
  all.services[serviceType].available = available;
}

std::optional<size_t> SocialComposeViewController::textLimit(const std::string& serviceType) {
  const auto service = socialService(serviceType);
  return service ? service->limit : std::nullopt;
}

void SocialComposeViewController::setTextLimit(const std::string& serviceType, std::optional<size_t> limit) {
  auto& all = socialServices();
  std::lock_guard lock(all.mutex);
  // An unknown type is created here too, and so it also reports as available.
  all.services[serviceType].limit = limit;
}

void SocialComposeViewController::resetServices() {
  auto& all = socialServices();
  std::lock_guard lock(all.mutex);
  all.services = defaultSocialServices();
}

bool SocialComposeViewController::setInitialText(const std::string& text) {
  const auto limit = textLimit(serviceType_);
  // A text exactly at the limit passes: with 280, a 280-character text is kept and a 281-character
  // one is refused.
  if (limit && characterCount(text) > *limit) return false;
  text_ = text;
  return true;
}

bool SocialComposeViewController::report(Result result) {
  // With no completion handler nothing is reported and the call returns false.
  if (!completion_) return false;
  completion_(result);
  return true;
}

}  // namespace kestrova
