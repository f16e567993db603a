#pragma once

#include <string>

namespace kestrova {

// What an action on a listing (a call, a message, the map, sharing, an
// export) meets: a registered listing's action runs; an unregistered
// listing's runs when its location lets this user act on it, behind the
// log-in overlay when only logged-in users may; otherwise an alert refuses
// it, with a log-in hint when logging in would allow it. The texts name the
// action by its wording ("Dialing", "Mapping", "Sharing", "Exporting").
class UnregisteredActionGate {
 public:
  enum class Outcome { Run, RunAfterOverlay, Refuse };

  static constexpr const char* kAlertTitle = "Unregistered Listing";
  static constexpr const char* kDialing = "Dialing";
  static constexpr const char* kMapping = "Mapping";
  static constexpr const char* kSharing = "Sharing";
  static constexpr const char* kExporting = "Exporting";

  // `dialable`: the location lets this user (logged in or not) act on its
  // unregistered listings; `onlyIfLoggedIn`: it lets logged-in users, but not
  // others.
  static Outcome decide(bool registeredListing, bool dialable, bool onlyIfLoggedIn);
  static std::string overlayText(const std::string& wording);
  static std::string refusalText(const std::string& wording, bool loginHint);
};

}  // namespace kestrova
