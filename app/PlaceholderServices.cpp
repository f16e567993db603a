#include "app/PlaceholderServices.h"

#include "app/PlaceholderScreen.h"
#include "platform/foundation/Log.h"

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

std::shared_ptr<ViewController> PlaceholderServices::makeDetailScreenForListingIds(
    const std::vector<uint32_t>& listingIds, int64_t currentIndex) {
  return placeholder("DetailViewController", {{"listingIds", listingIds}, {"currentIndex", currentIndex}});
}

std::shared_ptr<ViewController> PlaceholderServices::makeDetailScreenForCurrentView(
    std::shared_ptr<const std::vector<int64_t>> searchedList, int64_t count) {
  return placeholder("DetailViewController", {{"currentView", true}, {"searchedListCount", searchedList ? count : 0}});
}

std::shared_ptr<ViewController> PlaceholderServices::makeDetailScreenForListingCode(const std::string& listingCode) {
  return placeholder("DetailViewController", {{"listingCode", listingCode}});
}

// The detail subsystem builds the correction form; nothing asks here.
std::shared_ptr<ViewController> PlaceholderServices::makeDetailEditScreen(char, int32_t, std::shared_ptr<RecordClass>,
                                                                         const std::string&, const std::string&,
                                                                         const std::string&, const std::string&) {
  return nullptr;
}

std::optional<char> PlaceholderServices::correctionOrAdditionIndicator(const ViewController&) const {
  return std::nullopt;
}

std::shared_ptr<void> PlaceholderServices::shareApp() {
  Log::info("Sharing is not in this build yet");
  return nullptr;
}

std::shared_ptr<ViewController> PlaceholderServices::makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                                         std::shared_ptr<ListingDB> db,
                                                                         int32_t lumoPagesId,
                                                                         bool inAppNotification) {
  const char* className = kind == Kind::Classifieds     ? "LumoPagesClassifiedsViewController"
                          : kind == Kind::Notifications ? "NotificationsViewController"
                                                        : "LumoPagesViewController";
  return placeholder(className,
                     {{"sectionName", sectionName},
                      {"hasLocation", db != nullptr},
                      {"lumoPagesId", lumoPagesId},
                      {"inAppNotif", inAppNotification}},
                     "LumoPagesViewController", sectionName);
}

std::optional<std::string> PlaceholderServices::currentSectionName(const ViewController& screen) const {
  const auto* made = asPlaceholder(screen);
  if (!made || made->nibName() != "LumoPagesViewController") return std::nullopt;
  const auto name = made->arguments().find("sectionName");
  if (name == made->arguments().end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

}  // namespace kestrova
