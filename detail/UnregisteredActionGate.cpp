/*
 * Decides whether an action on a listing runs, and words the overlay and refusal alerts that go
 * with it.
 */
#include "detail/UnregisteredActionGate.h"

namespace kestrova {

UnregisteredActionGate::Outcome UnregisteredActionGate::decide(bool registeredListing, bool dialable,
                                                               bool onlyIfLoggedIn) {
  // Registration wins over both flags. An unregistered listing that is not dialable is refused
  // even when onlyIfLoggedIn is set, which only adds the overlay step; for example (false, true,
  // true) gives RunAfterOverlay.
  if (registeredListing) return Outcome::Run;
  if (!dialable) return Outcome::Refuse;
  return onlyIfLoggedIn ? Outcome::RunAfterOverlay : Outcome::Run;
}

std::string UnregisteredActionGate::overlayText(const std::string& wording) {
  return wording + " & other features have been enabled for users who are logged in.\n\nMention that you saw it on Quillary!";
}

std::string UnregisteredActionGate::refusalText(const std::string& wording, bool loginHint) {
  std::string text = wording + " & other features are not enabled for this listing!";
  // The hint is appended as a second line after a single newline.
  if (loginHint) text += "\nLogin to Quillary to enable these features!";
  return text;
}

}  // namespace kestrova
