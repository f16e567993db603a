#pragma once

#include "feed/LumoPagesFilter.h"

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The seven kinds of links an item carries, in the order the feed lists them.
enum class LumoPagesLinkKind { Quillary, Phone, Sms, Email, Website, Address, Coordinates };
constexpr size_t kLumoPagesLinkKindCount = 7;

// One feed item at one location. An item of the section file yields one copy
// per location entry; the copies share `lumoPagesId` but may differ in any
// other field. Held by shared pointer; two items are the same only when they
// are the same object. Absent texts read as empty.
class LumoPagesInfo {
 public:
  static constexpr int32_t kNoDefaultOrder = 2147483646;
  static constexpr const char* kEveryLocation = "L00000000";

  // Image n's address from the first template, with "jpg" as the type; none
  // unless 0 <= n < the number of image names and a template exists.
  std::optional<std::string> getImageURLStringForImageNum(int32_t imageNum, int32_t imageWidth,
                                                          int32_t imageHeight) const;
  // The icon address, with "png" as the type; none without templates.
  std::optional<std::string> getIconURLString(int32_t iconWidth, int32_t iconHeight) const;

  // The five orders of the lists. Each puts the higher premium level first;
  // `less` means the receiver goes first, `greater` that it goes after.
  std::weak_ordering compareSortDefault(const LumoPagesInfo& other) const;
  std::weak_ordering compareSortDateDescending(const LumoPagesInfo& other) const;
  std::weak_ordering compareSortDateAscending(const LumoPagesInfo& other) const;
  std::weak_ordering compareSortTitleAscending(const LumoPagesInfo& other) const;
  std::weak_ordering compareSortTitleDescending(const LumoPagesInfo& other) const;

  // The link and label lists of one kind (two parallel lists).
  std::vector<std::string>& links(LumoPagesLinkKind kind);
  const std::vector<std::string>& links(LumoPagesLinkKind kind) const;
  std::vector<std::string>& linkTypes(LumoPagesLinkKind kind);
  const std::vector<std::string>& linkTypes(LumoPagesLinkKind kind) const;

  int32_t lumoPagesId = 0;
  int32_t defaultOrder = kNoDefaultOrder;
  int32_t premiumLevel = 1;
  int32_t startDate = 0;  // seconds since 1970; 0: no start
  int32_t endDate = 0;    // 0: no end
  int32_t notificationMessageId = 0;
  int32_t notificationMessageTime = 0;
  std::string iconName;
  std::string title;
  std::string info;
  std::string location;  // "L00000000": shown at every location
  std::string premiumFooter;
  std::optional<std::string> html;  // none when the item has no html at all; an empty text still counts
  std::vector<std::string> URLStrings;
  std::vector<std::string> imageNames;
  std::vector<int32_t> filterTags;
  // The section's parents under which the item is tagged, and for each the
  // children it is tagged with (parallel lists, see LumoPagesSectionFile).
  std::vector<LumoPagesFilterPtr> taggedParentLumoPagesFilters;
  std::vector<std::vector<LumoPagesFilterPtr>> taggedChildLumoPagesFilters;

  std::vector<std::string> quillaryLinks, quillaryLinkTypes;  // directory listing ids
  std::vector<std::string> phoneLinks, phoneLinkTypes;
  std::vector<std::string> smsLinks, smsLinkTypes;
  std::vector<std::string> emailLinks, emailLinkTypes;
  std::vector<std::string> websiteLinks, websiteLinkTypes;
  std::vector<std::string> addressLinks, addressLinkTypes;
  std::vector<std::string> coordinatesLinks, coordinatesLinkTypes;
};

using LumoPagesInfoPtr = std::shared_ptr<LumoPagesInfo>;

}  // namespace kestrova
