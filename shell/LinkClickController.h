#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class LumoPagesSectionInfo;
class ViewController;

// Opens the target of a link on one screen's navigation stack: a directory
// listing in the detail screen, or a feed section's list screen, optionally
// at one item. Made for one link and dropped when the call returns. The
// neighbouring screens come from the detail and feed-screen seams; without an
// installed seam nothing is pushed (and the answer is what it would be).
class LinkClickController {
 public:
  // The analytics event a section link, or the item toolbar's listing link,
  // sends (the wrapper records nothing; the observer lets tests see what was
  // sent).
  struct LinkToSectionEvent {
    std::string sectionName;  // every blank removed
    std::string sourceScreenName;
    std::optional<std::string> sourceListingId;
    std::optional<std::string> sourceListingName;
    std::optional<std::string> linkedId;  // the item id as decimal text, none when negative; or the listing id, signed
    std::optional<std::string> linkedListingName;
    bool operator==(const LinkToSectionEvent&) const = default;
  };
  using EventObserver = std::function<void(const LinkToSectionEvent&)>;

  // Bound to a screen; none gives a router whose pushes reach no stack.
  explicit LinkClickController(std::shared_ptr<ViewController> callingViewController = nullptr)
      : callingViewController_(std::move(callingViewController)) {}

  // Pushes, animated, the detail screen over the one listing id at index 0.
  // Always true: the id is not looked up (the detail screen fetches a listing
  // that no installed location holds).
  bool viewListingForBanner(int32_t listingId);

  // Sends the link event unless suppressed, then pushes without animation the
  // list screen of the section's type (1 magazine, 2 classifieds, 3
  // notifications) for the section's name, no location, the item id and the
  // in-app flag, and answers true. No section: false and nothing happens.
  // Another type: false after the event. The medium is not used.
  bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                            const std::optional<std::string>& linkMedium, bool suppressGoogleEventTracking,
                            bool inAppNotif, const std::string& sourceScreenName);
  // The same with the section given by its name (none when it has none) and type.
  bool viewLumoPagesSection(const std::optional<std::string>& sectionName, int32_t sectionType, int32_t lumoPagesId,
                            bool suppressGoogleEventTracking, bool inAppNotif, const std::string& sourceScreenName);

  static LinkToSectionEvent linkToSectionEvent(const std::optional<std::string>& sectionName,
                                               const std::string& sourceScreenName, int32_t lumoPagesId);
  // Sends a link event (a section link's, or the item toolbar's listing link's).
  static void sendLinkToSectionEvent(const LinkToSectionEvent& event);
  // Tests only: told of every link event sent. An empty observer removes it.
  static void setEventObserver(EventObserver observer);

  // The menu button's usual answer: toggles the slide-out container that
  // holds the screen.
  static void revealSideMenu(ViewController& screen);

 private:
  void push(const std::shared_ptr<ViewController>& screen, bool animated);

  std::shared_ptr<ViewController> callingViewController_;
};

}  // namespace kestrova
