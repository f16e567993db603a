#pragma once

#include <filesystem>
#include <string>

namespace kestrova {

// The host names of the web sites the program opens, keeps inside its web
// views or counts as its own, beside the servers of ServerConfiguration: the
// product's site (and its test and second sites), the maker's site, the ad
// network's site, Google's account and web hosts that a Google log-in passes
// through, and the web map service that map links search and place on.
// Configuration: the "webSites" object of "servers.json" ("productDomain",
// "productTestHost", "makerDomain", "adNetworkDomain", "secondProductDomain",
// "googleAccountsHost", "googleWebHost", "webMapHost"); what it leaves out,
// or names invalidly, keeps its default. These are the only defaults: the
// shell's pages and the ad library's own links read the same.
struct WebSiteHosts {
  std::string productDomain = "kestrova.invalid";
  std::string productTestHost = "test.kestrova.invalid";
  std::string makerDomain = "tarnwick.invalid";
  std::string adNetworkDomain = "kestrova-ads.invalid";
  std::string secondProductDomain = "kestrova-pages.invalid";
  std::string googleAccountsHost = "accounts.google.com";
  std::string googleWebHost = "www.google.com";
  std::string webMapHost = "maps.google.com";

  // The hosts a servers.json file names over the defaults; the defaults when
  // the file is missing or unreadable.
  static WebSiteHosts load(const std::filesystem::path& file);

  bool operator==(const WebSiteHosts&) const = default;
};

}  // namespace kestrova
