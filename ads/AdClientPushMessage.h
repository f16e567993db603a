#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace kestrova {

// One push message as the application shows it, read from the payload's
// "aps": its id ("pnid"), link, page ("html") and text ("alert"), and how it
// is shown: a link to an own site in the in-app browser (through the page
// "pushnotiflink"), another link by the system, a page in the in-app
// browser, else the text in an alert.
class AdClientPushMessage {
 public:
  enum class Display { OwnLinkPage, SystemLink, Html, Alert, Nothing };
  static constexpr const char* LinkPageName = "pushnotiflink";
  static constexpr const char* LinkPageType = "html";

  // Values that are not texts read as absent.
  static AdClientPushMessage fromPayload(const nlohmann::json& payload);

  std::string notificationId;
  std::string link;
  std::string html;
  std::string alert;

  // The text before the first ": ", or the whole text when it has none.
  std::string title() const;
  // The whole text, title included.
  const std::string& message() const { return alert; }
  // Nothing only for a message without link, page or text.
  Display display() const;

  // The link page: every "PH_LINK" of the template replaced by the link, escaped.
  static std::string linkPage(std::string_view pageTemplate, std::string_view link);
};

}  // namespace kestrova
