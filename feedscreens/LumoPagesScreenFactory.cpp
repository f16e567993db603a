/*
 * Builds the feed's list screens by kind and reads the section of an open magazine list. Anything
 * it cannot answer goes to the optional fallback factory; with no fallback the answer is null or
 * nullopt.
 */
#include "feedscreens/LumoPagesScreenFactory.h"

#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "feedscreens/LumoPagesViewController.h"
#include "feedscreens/NotificationsViewController.h"

namespace kestrova {

std::shared_ptr<ViewController> LumoPagesScreenFactory::makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                                            std::shared_ptr<ListingDB> db,
                                                                            int32_t lumoPagesId,
                                                                            bool inAppNotification) {
  switch (kind) {
    case Kind::Magazine:
      return std::make_shared<LumoPagesViewController>(sectionName, std::move(db), lumoPagesId, inAppNotification);
    case Kind::Classifieds:
      return std::make_shared<LumoPagesClassifiedsViewController>(sectionName, std::move(db), lumoPagesId,
                                                                  inAppNotification);
    case Kind::Notifications:
      return std::make_shared<NotificationsViewController>(sectionName, std::move(db), lumoPagesId, inAppNotification);
  }
  // Reached only when kind is none of the three handled cases, since each case returns.
  return others_ ? others_->makeLumoPagesScreen(kind, sectionName, std::move(db), lumoPagesId, inAppNotification)
                 : nullptr;
}

std::optional<std::string> LumoPagesScreenFactory::currentSectionName(const ViewController& screen) const {
  // Recognises only a screen that is, or derives from, LumoPagesViewController; for any other
  // screen dynamic_cast gives null and the fallback answers.
  if (const auto* list = dynamic_cast<const LumoPagesViewController*>(&screen)) {
    const auto section = list->getCurrentSectionInfo();
    // A list with no section yet, or with an unnamed section, answers nullopt itself instead of
    // asking the fallback.
    return section ? section->sectionName : std::nullopt;
  }
  return others_ ? others_->currentSectionName(screen) : std::nullopt;
}

}  // namespace kestrova
