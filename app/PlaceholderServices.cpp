/*
 * Makes placeholder feed screens and reads their section back: makeLumoPagesScreen stores its
 * arguments as JSON on a PlaceholderScreen, and currentSectionName recognizes such a screen by its
 * nib name and returns the stored name.
 */
#include "app/PlaceholderServices.h"

#include "app/PlaceholderScreen.h"

namespace kestrova {
namespace {

std::shared_ptr<ViewController> placeholder(const std::string& className,
                                            nlohmann::json arguments = nlohmann::json::object(),
                                            const std::string& nibName = {}, const std::string& title = {}) {
  return std::make_shared<PlaceholderScreen>(className, std::move(arguments), nibName, title);
}

const PlaceholderScreen* asPlaceholder(const ViewController& screen) {
  return dynamic_cast<const PlaceholderScreen*>(&screen);
}

}  // namespace

std::shared_ptr<ViewController> PlaceholderServices::makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                                         std::shared_ptr<ListingDB> db,
                                                                         int32_t lumoPagesId,
                                                                         bool inAppNotification) {
  // Every kind other than Classifieds or Notifications becomes LumoPagesViewController.
  const char* className = kind == Kind::Classifieds     ? "LumoPagesClassifiedsViewController"
                          : kind == Kind::Notifications ? "NotificationsViewController"
                                                        : "LumoPagesViewController";
  // Only whether a database was given is kept, as "hasLocation"; the database itself is not held.
  // All three kinds share the nib name that currentSectionName tests.
  return placeholder(className,
                     {{"sectionName", sectionName},
                      {"hasLocation", db != nullptr},
                      {"lumoPagesId", lumoPagesId},
                      {"inAppNotif", inAppNotification}},
                     "LumoPagesViewController", sectionName);
}

std::optional<std::string> PlaceholderServices::currentSectionName(const ViewController& screen) const {
  const auto* made = asPlaceholder(screen);
  // A screen that is not a placeholder, or a placeholder made with another nib name, gives no
  // section name.
  if (!made || made->nibName() != "LumoPagesViewController") return std::nullopt;
  const auto name = made->arguments().find("sectionName");
  // A missing or non-string "sectionName" also gives none.
  if (name == made->arguments().end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

}  // namespace kestrova
