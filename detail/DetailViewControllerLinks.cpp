#include "detail/DetailViewController.h"

#include "detail/DbDetailViewData.h"
#include "engine/ListingDB.h"
#include "engine/LocationView.h"
#include "engine/RecordClass.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/ui/Application.h"

namespace kestrova {

void DetailViewController::addLinkRow(int32_t linkTypeId, const std::string& name, int32_t listingDbId,
                                      std::vector<std::pair<int32_t, LinkRows>>& groups) const {
  const auto& db = detailViewData_->currentDb();
  for (auto& [key, rows] : groups) {
    if (key == linkTypeId) {
      rows.names.push_back(name);
      rows.listingDbIds.push_back(listingDbId);
      return;
    }
  }
  const int32_t order = db->getLinkOrder(linkTypeId);
  const std::string text = db->getLinkType(linkTypeId).value_or("");
  auto after = [&](const std::pair<int32_t, LinkRows>& group) {
    const int32_t groupOrder = db->getLinkOrder(group.first);
    const std::string groupText = db->getLinkType(group.first).value_or("");
    return groupOrder < order || (groupOrder == order && groupText <= text);
  };
  auto at = groups.begin();
  while (at != groups.end() && after(*at)) ++at;
  LinkRows rows;
  rows.names.push_back(name);
  rows.listingDbIds.push_back(listingDbId);
  groups.insert(at, {linkTypeId, std::move(rows)});
}

// The linked listings are read under the location's whole view (first sort
// order, no filter): the view is reset once for all slots and, for an
// adapter over the open location's view, restored once after them.
void DetailViewController::refreshLinkValues() {
  const auto& db = detailViewData_->currentDb();
  if (!db || !currentRecord_) return;
  std::vector<std::pair<int32_t, LinkRows>> groups[2];
  bool viewReset = false;
  RecordClass linked;
  for (int slot = 0; slot < RecordClass::kSlots; ++slot) {
    const int32_t record = currentRecord_->links()[static_cast<size_t>(slot)];
    if (record == 0) break;
    const int32_t type = currentRecord_->linkTypes()[static_cast<size_t>(slot)];
    const auto linkClass = static_cast<uint32_t>(db->getLinkClassCode(type));
    if (linkClass > 1 || record < 0) continue;
    const int32_t indicator = db->getLinkDisplayIndicator(type);
    if (!viewReset) {
      db->setSortFilterOrder(0, LocationView::kNoFilter, 0);
      viewReset = true;
    }
    const int64_t position = db->getVirtualIndex(record);
    if (position < 0 || !db->getRecord(position, linked)) continue;
    std::string name;
    switch (indicator) {
      case 1: name = linked.getListingDisplayName(RecordClass::kPerson, 1, false, false, 0); break;
      case 2: name = linked.getListingDisplayName(RecordClass::kSpouse, 1, true, false, 0); break;
      case 3: name = linked.getListingDisplayName(RecordClass::kPersonAndSpouse, 1, true, false, 0); break;
      case 4: name = linked.getListingDisplayName(RecordClass::kCompany, 0, false, false, 0); break;
      default: name = linked.getListingDisplayName(RecordClass::kFullName, 1, true, false, 0); break;
    }
    addLinkRow(type, name, linked.listingDbId(), groups[linkClass]);
  }
  if (viewReset) {
    if (auto adapter = std::dynamic_pointer_cast<DbDetailViewData>(detailViewData_)) adapter->refreshDbAndFilters();
  }
  const auto flatten = [&db](const std::vector<std::pair<int32_t, LinkRows>>& from, LinkRows& into) {
    for (const auto& [key, rows] : from) {
      for (size_t i = 0; i < rows.size(); ++i) {
        into.typeDescs.push_back(i == 0 ? db->getLinkType(key).value_or("") : std::string());
        into.names.push_back(rows.names[i]);
        into.listingDbIds.push_back(rows.listingDbIds[i]);
      }
    }
  };
  flatten(groups[kLinkClass], links_);
  flatten(groups[kSimilarBusinessClass], similarBusinesses_);
}

void DetailViewController::setLumoPagesLinks() {
  lumoPagesLinksInfo_.clear();
  lumoPagesLinksSectionInfo_.clear();
  currentLumoPagesSectionNum_ = 0;
  const auto& sections = lumoPagesController_->getLumoPagesSections();
  if (sections.empty() || !sections.front()->sectionName) return;
  lumoPagesController_->setSection(*sections.front()->sectionName);
  lumoPagesController_->readLumoPagesJSONFile();
}

void DetailViewController::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  const auto& sections = lumoPagesController_->getLumoPagesSections();
  if (currentLumoPagesSectionNum_ < 0 || currentLumoPagesSectionNum_ >= static_cast<int64_t>(sections.size())) return;
  const auto& section = sections[static_cast<size_t>(currentLumoPagesSectionNum_)];
  if (!sectionName || section->sectionName != sectionName) return;
  if (currentRecord_) {
    lumoPagesController_->filterLumoPagesForLocation(std::nullopt);
    const auto items = lumoPagesController_->getLumoPagesInfoListForQuillaryListingDbId(currentRecord_->listingDbId());
    for (const auto& item : items) {
      lumoPagesLinksInfo_.push_back(item);
      lumoPagesLinksSectionInfo_.push_back(section);
    }
    if (!items.empty()) drawRecord(false);
  }
  if (currentLumoPagesSectionNum_ + 1 < static_cast<int64_t>(sections.size())) {
    ++currentLumoPagesSectionNum_;
    const auto& next = sections[static_cast<size_t>(currentLumoPagesSectionNum_)];
    if (next->sectionName) {
      lumoPagesController_->setSection(*next->sectionName);
      lumoPagesController_->readLumoPagesJSONFile();
    } else {
      currentLumoPagesSectionNum_ = -1;
    }
  } else {
    currentLumoPagesSectionNum_ = -1;
  }
}

std::optional<std::string> DetailViewController::feedItemImageURL(const LumoPagesInfo& info, float rowHeight) const {
  std::string name = info.imageNames.empty() ? std::string() : info.imageNames.front();
  if (name.empty()) name = info.iconName;
  if (name.empty()) return std::nullopt;
  const auto h = static_cast<int32_t>(rowHeight - 4);
  const auto w = static_cast<int32_t>(static_cast<float>(h) / 1.33f);
  const float scale = Application::shared().screenScale();
  return info.getImageURLStringForImageNum(0, static_cast<int32_t>(scale * static_cast<float>(w)),
                                           static_cast<int32_t>(scale * static_cast<float>(h)));
}

}  // namespace kestrova
