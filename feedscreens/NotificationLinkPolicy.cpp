/*
 * Turns a web view navigation into a Decision. Navigations that are not links or forms keep the
 * defaults: allowed and not counted. A followed link starts cancelled and counted, then the own
 * scheme, http or https, and the mail, phone and message schemes may allow it or name an address
 * to open.
 */
#include "feedscreens/NotificationLinkPolicy.h"

#include "platform/net/URLComponents.h"

#include <algorithm>

namespace kestrova {
namespace {

// The scheme as written, without lower-casing ("HTTP" stays "HTTP").
std::string schemeAsWritten(const std::string& address) {
  // "mailto:x" gives "mailto"; without a colon the scheme is empty and nothing opens.
  const auto colon = address.find(':');
  return colon == std::string::npos ? std::string() : address.substr(0, colon);
}

}  // namespace

std::string NotificationLinkPolicy::hostAsWritten(const std::string& address) {
  const auto start = address.find("://");
  if (start == std::string::npos) return {};
  std::string authority = address.substr(start + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  // A bracketed host keeps its brackets; without a closing bracket the result is empty.
  if (!authority.empty() && authority.front() == '[') return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

NotificationLinkPolicy::Decision NotificationLinkPolicy::decide(const NavigationAction& action,
                                                                const std::vector<std::string>& ownHosts) {
  if (!action.isLinkOrForm()) return {};
  const std::string& address = action.request.url;
  Decision decision;
  decision.followedByPerson = true;
  decision.policy = NavigationPolicy::Cancel;
  // A prefix test, so case matters.
  if (address.rfind(kOwnScheme, 0) == 0) {
    decision.policy = NavigationPolicy::Allow;
    decision.openInApplication = address;
    return decision;
  }
  const std::string scheme = schemeAsWritten(address);
  if (scheme == "http" || scheme == "https") {
    const auto parsed = URLComponents::parse(address);
    // An unparsable address is cancelled yet still counted.
    if (!parsed) return decision;
    // The parsed host decides (a "user@" part cannot pose as a host); the
    // written one must match it exactly, case included.
    const bool own = std::find(ownHosts.begin(), ownHosts.end(), parsed->host) != ownHosts.end() &&
                     hostAsWritten(address) == parsed->host;
    // An own host over plain http opens outside.
    if (own && scheme == "https") {
      decision.policy = NavigationPolicy::Allow;
    } else {
      decision.openOutside = address;
    }
    return decision;
  }
  if (scheme == "mailto" || scheme == "tel" || scheme == "sms") decision.openOutside = address;
  return decision;
}

}  // namespace kestrova
