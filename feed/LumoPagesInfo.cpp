/*
 * Builds image and icon addresses from an item's first URL template and supplies the five list
 * orders, plus access by kind to the seven pairs of link lists. Each comparer first ranks a higher
 * premiumLevel earlier, then applies its own key, and then compares titles by their bytes. Each
 * returns std::weak_ordering, so callers test `< 0` as LumoPagesNarrowing does. The links and
 * linkTypes overloads map a kind to its member pair, and the non-const ones forward to the const
 * ones.
 */
#include "feed/LumoPagesInfo.h"

#include "feed/LumoPagesURLTemplate.h"

#include <utility>

namespace kestrova {
namespace {

// Titles compare by their bytes: code-point order, upper case before lower case.
std::weak_ordering compareTitles(const std::string& a, const std::string& b) {
  // std::string::compare gives a negative, zero or positive int, and each is mapped to an
  // ordering. Only identical titles are equivalent, so "Zoo" goes before "apple".
  const int result = a.compare(b);
  if (result < 0) return std::weak_ordering::less;
  return result > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Higher levels go first.
std::weak_ordering comparePremium(const LumoPagesInfo& a, const LumoPagesInfo& b) {
  // The operands are swapped: for levels 3 and 1, `1 <=> 3` is less, so the level-3 item comes
  // first.
  return b.premiumLevel <=> a.premiumLevel;
}

}  // namespace

std::optional<std::string> LumoPagesInfo::getImageURLStringForImageNum(int32_t imageNum, int32_t imageWidth,
                                                                      int32_t imageHeight) const {
  // The sign is checked before the cast to size_t, so that -1 cannot become a huge index that
  // passes the size check.
  if (imageNum < 0 || static_cast<size_t>(imageNum) >= imageNames.size() || URLStrings.empty()) return std::nullopt;
  return LumoPagesURLTemplate::fill(URLStrings.front(), imageWidth, imageHeight,
                                    imageNames[static_cast<size_t>(imageNum)], "jpg");
}

std::optional<std::string> LumoPagesInfo::getIconURLString(int32_t iconWidth, int32_t iconHeight) const {
  if (URLStrings.empty()) return std::nullopt;
  return LumoPagesURLTemplate::fill(URLStrings.front(), iconWidth, iconHeight, iconName, "png");
}

std::weak_ordering LumoPagesInfo::compareSortDefault(const LumoPagesInfo& other) const {
  if (auto premium = comparePremium(*this, other); premium != 0) return premium;
  // kNoDefaultOrder is close to the int32 maximum, so items without a default order go after those
  // with one, and ties among them fall to the title.
  if (auto order = defaultOrder <=> other.defaultOrder; order != 0) return order;
  return compareTitles(title, other.title);
}

std::weak_ordering LumoPagesInfo::compareSortDateDescending(const LumoPagesInfo& other) const {
  if (auto premium = comparePremium(*this, other); premium != 0) return premium;
  // Swapped operands put later starts first. A startDate of 0 (no start) is therefore last in this
  // order and first in the ascending one.
  if (auto date = other.startDate <=> startDate; date != 0) return date;
  return compareTitles(title, other.title);
}

std::weak_ordering LumoPagesInfo::compareSortDateAscending(const LumoPagesInfo& other) const {
  if (auto premium = comparePremium(*this, other); premium != 0) return premium;
  if (auto date = startDate <=> other.startDate; date != 0) return date;
  return compareTitles(title, other.title);
}

std::weak_ordering LumoPagesInfo::compareSortTitleAscending(const LumoPagesInfo& other) const {
  if (auto premium = comparePremium(*this, other); premium != 0) return premium;
  return compareTitles(title, other.title);
}

std::weak_ordering LumoPagesInfo::compareSortTitleDescending(const LumoPagesInfo& other) const {
  if (auto premium = comparePremium(*this, other); premium != 0) return premium;
  // Swapping the titles reverses only the title key; the premium rank stays higher-first.
  return compareTitles(other.title, title);
}

std::vector<std::string>& LumoPagesInfo::links(LumoPagesLinkKind kind) {
  // Writing the mapping once in the const overload keeps the two in step. The list returned is a
  // member of a non-const *this, so writing through the reference after removing const is allowed.
  return const_cast<std::vector<std::string>&>(std::as_const(*this).links(kind));
}

const std::vector<std::string>& LumoPagesInfo::links(LumoPagesLinkKind kind) const {
  switch (kind) {
    case LumoPagesLinkKind::Quillary: return quillaryLinks;
    case LumoPagesLinkKind::Phone: return phoneLinks;
    case LumoPagesLinkKind::Sms: return smsLinks;
    case LumoPagesLinkKind::Email: return emailLinks;
    case LumoPagesLinkKind::Website: return websiteLinks;
    case LumoPagesLinkKind::Address: return addressLinks;
    // Coordinates leaves the switch and takes the final return. This names every enumerator and
    // gives every path a value, and any value outside the listed enumerators also maps to the
    // coordinates lists.
    case LumoPagesLinkKind::Coordinates: break;
  }
  return coordinatesLinks;
}

std::vector<std::string>& LumoPagesInfo::linkTypes(LumoPagesLinkKind kind) {
  return const_cast<std::vector<std::string>&>(std::as_const(*this).linkTypes(kind));
}

const std::vector<std::string>& LumoPagesInfo::linkTypes(LumoPagesLinkKind kind) const {
  switch (kind) {
    case LumoPagesLinkKind::Quillary: return quillaryLinkTypes;
    case LumoPagesLinkKind::Phone: return phoneLinkTypes;
    case LumoPagesLinkKind::Sms: return smsLinkTypes;
    case LumoPagesLinkKind::Email: return emailLinkTypes;
    case LumoPagesLinkKind::Website: return websiteLinkTypes;
    case LumoPagesLinkKind::Address: return addressLinkTypes;
    case LumoPagesLinkKind::Coordinates: break;
  }
  // As in links: Coordinates, and any value not listed, falls through to the coordinates labels.
  return coordinatesLinkTypes;
}

}  // namespace kestrova
