#pragma once

#include <map>
#include <string>

namespace kestrova {

// A request a web view loads: the address, the method and, for a POST, the body.
struct URLRequest {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::map<std::string, std::string> headers;

  static URLRequest get(std::string url) { return URLRequest{std::move(url), "GET", {}, {}}; }
  static URLRequest post(std::string url, std::string body) { return URLRequest{std::move(url), "POST", std::move(body), {}}; }
};

}  // namespace kestrova
