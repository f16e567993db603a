/*
 * Reads a push payload into the message's four texts, decides how the message is shown, and fills
 * the browser's link page template with the escaped link.
 */
#include "ads/AdClientPushMessage.h"

#include "ads/AdClientLinks.h"
#include "platform/ui/HtmlTemplate.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

// Gives an empty text for a non-object, a missing key or a value that is not a string, so a
// numeric "pnid" reads as absent instead of throwing.
std::string text(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

AdClientPushMessage AdClientPushMessage::fromPayload(const nlohmann::json& payload) {
  // A payload without "aps" gives a null json, which text() reads as empty for every key.
  const nlohmann::json aps = payload.is_object() ? payload.value("aps", nlohmann::json()) : nlohmann::json();
  AdClientPushMessage message;
  message.notificationId = text(aps, "pnid");
  message.link = text(aps, "link");
  message.html = text(aps, "html");
  message.alert = text(aps, "alert");
  return message;
}

std::string AdClientPushMessage::title() const {
  // "Sale: 20% off" gives "Sale"; only the first separator counts.
  const size_t split = alert.find(": ");
  return split == std::string::npos ? alert : alert.substr(0, split);
}

AdClientPushMessage::Display AdClientPushMessage::display() const {
  // A link wins over the page and the text, whatever else the message carries.
  if (!link.empty()) return AdClientLinks::shared()->isOwnLink(link) ? Display::OwnLinkPage : Display::SystemLink;
  if (!html.empty()) return Display::Html;
  return alert.empty() ? Display::Nothing : Display::Alert;
}

std::string AdClientPushMessage::linkPage(std::string_view pageTemplate, std::string_view link) {
  return HtmlTemplate::fill(pageTemplate, {{"PH_LINK", HtmlTemplate::escape(link)}});
}

}  // namespace kestrova
