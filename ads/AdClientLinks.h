#pragma once

#include "platform/net/WebSiteHosts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

// Which links the ad library counts as its own, and which may stand in an
// advert page. Own links open in the in-app browser; every other link goes to
// the system. Host names are configuration, the web sites of WebSiteHosts: the
// composition root installs those of servers.json, the same the shell reads.
//
// Hosts are compared with the URL's parsed host, exactly and ignoring case,
// so neither "https://own.example.other.net/" nor
// "https://own.example@other.net/" counts as own.example.
class AdClientLinks {
 public:
  // The application's own URL scheme, with its colon.
  static constexpr std::string_view AppSchemePrefix = "quillary:";

  // The default web sites.
  AdClientLinks() : AdClientLinks(WebSiteHosts{}) {}
  explicit AdClientLinks(const WebSiteHosts& hosts);

  std::string productWebDomain;
  std::string productTestHost;
  std::string makerWebDomain;
  std::string adNetworkDomain;
  std::string secondProductWebDomain;

  // The installed configuration (the defaults until one is installed).
  static std::shared_ptr<const AdClientLinks> shared();
  // nullptr restores the defaults.
  static void install(std::shared_ptr<const AdClientLinks> links);

  // An advert's or push message's link to an own site: https to the product's
  // web domain, the maker's or the ad network's, a sub-domain not included.
  bool isOwnLink(std::string_view url) const;
  // A link the in-app browser keeps inside: http or https to one of the five
  // own hosts (the three domains, the product's test host and its second domain).
  bool isBrowserHost(std::string_view url) const;

  // The link of the built-in default banner.
  std::string defaultBannerLink() const;
  // The product site's page of one advertiser's listing.
  std::string listingPageURL(int32_t listingId) const;

  static bool hasAppScheme(std::string_view url) { return url.substr(0, AppSchemePrefix.size()) == AppSchemePrefix; }
  // A link that may be put into an advert page: http, https, tel, mailto, sms
  // or the application's own scheme.
  static bool isPageLink(std::string_view url);
  // A link that may be handed to the system: the page links but the
  // application's own scheme, which has its own routing.
  static bool isSystemLink(std::string_view url);
};

}  // namespace kestrova
