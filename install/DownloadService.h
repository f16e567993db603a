#pragma once

#include "platform/net/HttpClient.h"

#include <string>
#include <string_view>

namespace kestrova {

// Where the location list and the database packages come from: the download
// role's service port with the base path "/quillary", or, on the "iPhone
// Simulator" model, its test host with "/api/downloads" (https, or plain
// http only to this machine: see ServerConfiguration::address). Every package
// address the service names must pass isAllowedUrl: https, or plain http only
// to this machine (the loopback servers of tests and demos).
class DownloadService {
 public:
  static constexpr const char* kListPath = "updatesplist";

  static std::string baseUrl();
  // A client over baseUrl().
  static HttpClient client();
  // True for an absolute https address, or an http address whose host is a
  // loopback one (URLComponents::isLoopbackHost). An address with user
  // information ("a@b") or without a host is refused.
  static bool isAllowedUrl(std::string_view url);
};

}  // namespace kestrova
