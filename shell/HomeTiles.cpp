/*
 * Maps tile codes to their titles, icon names and badges through a table indexed by code.
 * tileCodes decides which codes appear, and the other functions answer for a single code, giving
 * none for a code the table lacks.
 */
#include "shell/HomeTiles.h"

#include <fmt/core.h>

#include <array>

namespace kestrova {
namespace {

struct TileFace {
  const char* title;
  const char* icon;  // resource name without its size
};

// The table is indexed by code, so entry i must match the constant whose value is i; kClassifieds,
// 6, is the last entry.
constexpr std::array<TileFace, 7> kFaces{{
    {"White Pages", "list"},
    {"Yellow Pages", "list"},
    {"Voru Dodev", "list"},
    {"Favorites", "star"},
    {"Recents", "time_machine"},
    {"Notifications", "alarm"},
    {"Classifieds", "news"},
}};

const TileFace* faceOf(int32_t code) {
  // Negative codes and codes of 7 or more give nullptr, which the callers turn into nullopt.
  if (code < 0 || code >= static_cast<int32_t>(kFaces.size())) return nullptr;
  return &kFaces[static_cast<size_t>(code)];
}

}  // namespace

std::vector<int32_t> HomeTiles::tileCodes(const std::vector<LumoPagesSectionInfoPtr>& sections) {
  std::vector<int32_t> codes{kWhitePages, kYellowPages, kVoruDodev, kFavorites, kRecents, kNotifications};
  for (const auto& section : sections) {
    // Null section pointers are skipped, and the break makes 6 appear only once.
    if (section && section->sectionType == LumoPagesSectionInfo::kClassifieds) {
      codes.push_back(kClassifieds);
      break;
    }
  }
  return codes;
}

std::optional<std::string> HomeTiles::title(int32_t code) {
  const TileFace* face = faceOf(code);
  if (!face) return std::nullopt;
  return face->title;
}

std::optional<std::string> HomeTiles::imageName(int32_t code, bool pad) {
  const TileFace* face = faceOf(code);
  if (!face) return std::nullopt;
  // For example, Recents on a pad gives "time_machine-100.png".
  return fmt::format("{}-{}.png", face->icon, pad ? 100 : 50);
}

std::optional<HomeTiles::Badge> HomeTiles::badge(int32_t code, int32_t newNotificationsCount,
                                                 int32_t newClassifiedsCount) {
  int32_t count = 0;
  if (code == kNotifications) count = newNotificationsCount;
  if (code == kClassifieds) count = newClassifiedsCount;
  // Codes other than 5 and 6 keep count 0. Zero or negative counts give no badge, while 12 new
  // notifications give the text "12".
  if (count < 1) return std::nullopt;
  return Badge{kBadgeImageName, fmt::format("{}", count)};
}

}  // namespace kestrova
