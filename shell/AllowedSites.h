#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class WebSites;

// The sites whose pages the web log-in page keeps inside the application:
// whole hosts, and single pages given as host immediately followed by path
// (no separator added). An address is allowed only over https, when its
// parsed host equals a listed host exactly, or its parsed host and path
// together equal a listed page exactly; nothing is matched by a part of the
// address text. Each list is replaced whole by the account service's
// "whiteList" reply when the reply names it.
class AllowedSites {
 public:
  // The built-in lists: the product's domain, its test host, the account
  // service's host and the maker's domain; Google's sign-in pages.
  static AllowedSites builtIn(const WebSites& sites, const std::string& accountServiceHost);

  AllowedSites(std::vector<std::string> hosts, std::vector<std::string> hostPaths)
      : hosts_(std::move(hosts)), hostPaths_(std::move(hostPaths)) {}

  const std::vector<std::string>& hosts() const { return hosts_; }
  const std::vector<std::string>& hostPaths() const { return hostPaths_; }

  bool allows(std::string_view address) const;

  // Takes the lists a "whiteList" reply names ("ALLOWED_HOSTS",
  // "ALLOWED_HOST_PATHS"; the text entries of each array) and logs what it
  // lacks. A reply that is not a JSON object changes nothing and answers
  // false.
  bool applyServerReply(std::string_view body);

 private:
  std::vector<std::string> hosts_;
  std::vector<std::string> hostPaths_;
};

}  // namespace kestrova
