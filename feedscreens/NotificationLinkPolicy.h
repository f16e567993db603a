#pragma once

#include "platform/ui/WebViewNavigationDelegate.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// Where a link followed inside a notification's page goes. Navigations the
// page makes itself (its own loads, back and forward, reloads) pass and are
// not counted. A followed link or form is tried against these cases in
// order, with exact, case-sensitive schemes and hosts:
//   - the application's own scheme ("quillary:" at the start of the text):
//     handed to the application; the page closes when it was opened;
//   - https on one of the product's own hosts: navigates in place, once;
//   - any other http or https address: opened outside, the page stays;
//   - "mailto", "tel" and "sms": opened outside, the page stays;
//   - anything else: nothing opens.
// Pages load in place over https only: an own host over plain http opens
// outside like any foreign site.
class NotificationLinkPolicy {
 public:
  static constexpr const char* kOwnScheme = "quillary:";

  struct Decision {
    NavigationPolicy policy = NavigationPolicy::Allow;
    // Handed to the system to open outside the page.
    std::optional<std::string> openOutside;
    // Handed to the application itself (its own scheme).
    std::optional<std::string> openInApplication;
    // A link or form the person followed (what the click report counts).
    bool followedByPerson = false;

    bool operator==(const Decision&) const = default;
  };

  static Decision decide(const NavigationAction& action, const std::vector<std::string>& ownHosts);
  // The host of an absolute address as written (case kept); empty when none.
  static std::string hostAsWritten(const std::string& address);
};

}  // namespace kestrova
