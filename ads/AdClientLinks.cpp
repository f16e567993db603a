/*
 * Keeps one process-wide, replaceable set of own host names behind a mutex and sorts URLs against
 * it. A URL is parsed first and only its host is compared with the configured names, by equal
 * length and case-insensitive bytes, while its scheme decides which class it may fall into.
 * Callers get a shared pointer from shared(), so a later install() does not change a set already
 * handed out.
 */
#include "ads/AdClientLinks.h"

#include "platform/net/URLComponents.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace kestrova {
namespace {

std::mutex& linksMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const AdClientLinks>& installedLinks() {
  static std::shared_ptr<const AdClientLinks> links;
  return links;
}

bool sameHost(std::string_view host, std::string_view configured) {
  // An empty configured name never matches, so a URL without a host never counts as an unset
  // entry; the cast to unsigned char keeps tolower defined for bytes above 127.
  return !configured.empty() && host.size() == configured.size() &&
         std::equal(host.begin(), host.end(), configured.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

AdClientLinks::AdClientLinks(const WebSiteHosts& hosts)
    : productWebDomain(hosts.productDomain),
      productTestHost(hosts.productTestHost),
      makerWebDomain(hosts.makerDomain),
      adNetworkDomain(hosts.adNetworkDomain),
      secondProductWebDomain(hosts.secondProductDomain) {}

std::shared_ptr<const AdClientLinks> AdClientLinks::shared() {
  std::lock_guard lock(linksMutex());
  // The defaults are made on the first call that finds none, including every call after
  // install(nullptr).
  if (!installedLinks()) installedLinks() = std::make_shared<const AdClientLinks>();
  return installedLinks();
}

void AdClientLinks::install(std::shared_ptr<const AdClientLinks> links) {
  std::lock_guard lock(linksMutex());
  installedLinks() = std::move(links);
}

bool AdClientLinks::isOwnLink(std::string_view url) const {
  auto parts = URLComponents::parse(url);
  if (!parts || parts->scheme != "https") return false;
  for (const std::string* domain : {&productWebDomain, &makerWebDomain, &adNetworkDomain}) {
    if (sameHost(parts->host, *domain)) return true;
  }
  return false;
}

bool AdClientLinks::isBrowserHost(std::string_view url) const {
  auto parts = URLComponents::parse(url);
  // Unlike isOwnLink, plain http passes here too, and two more hosts are checked.
  if (!parts || (parts->scheme != "https" && parts->scheme != "http")) return false;
  for (const std::string* host :
       {&productWebDomain, &productTestHost, &makerWebDomain, &adNetworkDomain, &secondProductWebDomain}) {
    if (sameHost(parts->host, *host)) return true;
  }
  return false;
}

std::string AdClientLinks::defaultBannerLink() const { return "https://" + productWebDomain; }

std::string AdClientLinks::listingPageURL(int32_t listingId) const {
  return fmt::format("https://{}/listingWebView/index.php?listingID={}", productWebDomain, listingId);
}

bool AdClientLinks::isPageLink(std::string_view url) {
  return hasAppScheme(url) || isSystemLink(url);
}

bool AdClientLinks::isSystemLink(std::string_view url) {
  const std::string scheme = URLComponents::schemeOf(url);
  // The application's own scheme is left out here; isPageLink adds it through hasAppScheme.
  return scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "mailto" || scheme == "sms";
}

}  // namespace kestrova
