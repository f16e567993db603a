#include "detail/DetailViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/ListViewController.h"
#include "detail/DbDetailViewData.h"
#include "detail/ListingDbIdsDetailViewData.h"
#include "engine/ListingDB.h"
#include "engine/LocationView.h"
#include "engine/RecordClass.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/LinkClickController.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

constexpr const char* kSourceScreen = "Detail";

std::string withoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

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

// The items that name the shown listing, section by section in the header's
// order (magazines, classifieds, notifications). Each section is looked up
// through the feed's section cache and its index, only once its stored file
// is parsed: a section not read yet is read on the parse queue, and its
// report looks that section up and redraws the rows when it names the
// listing, so opening a listing never reads or parses a section file on the
// main thread, and each report costs one look-up however many sections the
// header names. Without sections yet, the walk waits for the first section
// file the controller reads.
void DetailViewController::setLumoPagesLinks() {
  lumoPagesLinksInfo_.clear();
  lumoPagesLinksSectionInfo_.clear();
  lumoPagesLinksBySection_.clear();
  lumoPagesLinksAwaited_.clear();
  currentLumoPagesSectionNum_ = 0;
  if (lumoPagesController_->getLumoPagesSections().empty()) return;
  walkFeedSections();
}

void DetailViewController::walkFeedSections() {
  lumoPagesLinksAwaited_.clear();
  currentLumoPagesSectionNum_ = -1;
  if (currentRecord_) {
    // Copied: a lookup may read the header again.
    const auto sections = lumoPagesController_->getLumoPagesSections();
    for (const auto& section : sections) {
      if (!section->sectionName) break;
      if (!lumoPagesLinksBySection_.contains(*section->sectionName)) lookUpFeedSection(*section->sectionName);
    }
  }
  collectFeedLinks();
}

bool DetailViewController::lookUpFeedSection(const std::string& sectionName) {
  auto items = lumoPagesController_->getLumoPagesInfoListForQuillaryListingDbIdInSection(
      sectionName, currentRecord_->listingDbId());
  if (!items) {
    lumoPagesLinksAwaited_.insert(sectionName);  // its read reports back
    currentLumoPagesSectionNum_ = 0;
    return false;
  }
  lumoPagesLinksAwaited_.erase(sectionName);
  if (lumoPagesLinksAwaited_.empty()) currentLumoPagesSectionNum_ = -1;
  lumoPagesLinksBySection_.insert_or_assign(sectionName, std::move(*items));
  return true;
}

void DetailViewController::collectFeedLinks() {
  lumoPagesLinksInfo_.clear();
  lumoPagesLinksSectionInfo_.clear();
  if (!currentRecord_) return;
  for (const auto& section : lumoPagesController_->getLumoPagesSections()) {
    if (!section->sectionName) break;
    const auto found = lumoPagesLinksBySection_.find(*section->sectionName);
    if (found == lumoPagesLinksBySection_.end()) continue;
    for (const auto& item : found->second) {
      lumoPagesLinksInfo_.push_back(item);
      lumoPagesLinksSectionInfo_.push_back(section);
    }
  }
}

void DetailViewController::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  if (currentLumoPagesSectionNum_ != 0 || lumoPagesController_->getLumoPagesSections().empty()) return;
  if (currentRecord_ && sectionName && lumoPagesLinksAwaited_.contains(*sectionName)) {
    // Sections only come in: the rows change when this one names the listing.
    if (!lookUpFeedSection(*sectionName) || lumoPagesLinksBySection_[*sectionName].empty()) return;
    collectFeedLinks();
    drawRecord(false);
    return;
  }
  if (!lumoPagesLinksAwaited_.empty()) return;  // the awaited sections report on their own
  // The first file read after a walk that found no sections.
  const size_t shown = lumoPagesLinksInfo_.size();
  walkFeedSections();
  if (lumoPagesLinksInfo_.size() != shown) drawRecord(false);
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

// --- Taps on linked listings, categories and feed items ---

// The group of the tapped row runs from the nearest row at or before it that
// has a heading (the first row when none has) to the next heading; the new
// screen pages within it.
void DetailViewController::displaySimilarBusinessListing(size_t k) {
  if (!currentRecord_ || k >= similarBusinesses_.size()) return;
  const int32_t id = similarBusinesses_.listingDbIds[k];
  FirebaseAnalyticsTracker::logLinkToSectionEvent("SimilarBusiness", kSourceScreen, listingIdText(),
                                                  texts_.firebaseTrackingListingName, std::to_string(id), "");
  if (id == currentRecord_->listingDbId()) return;
  const auto& headings = similarBusinesses_.typeDescs;
  size_t start = k;
  while (start > 0 && headings[start].empty()) --start;
  size_t end = k + 1;
  while (end < headings.size() && headings[end].empty()) ++end;
  std::vector<uint32_t> ids;
  for (size_t i = start; i < end; ++i) ids.push_back(static_cast<uint32_t>(similarBusinesses_.listingDbIds[i]));
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList(ids);
  adapter->setCurrentIndex(static_cast<int64_t>(k - start));
  pushScreen(std::make_shared<DetailViewController>(adapter));
}

void DetailViewController::displayLinkListing(int32_t listingDbId) {
  if (!currentRecord_) return;
  FirebaseAnalyticsTracker::logLinkToSectionEvent("Quillary", kSourceScreen, listingIdText(),
                                                  texts_.firebaseTrackingListingName, std::to_string(listingDbId), "");
  if (listingDbId == currentRecord_->listingDbId()) return;
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({static_cast<uint32_t>(listingDbId)});
  adapter->setCurrentIndex(0);
  pushScreen(std::make_shared<DetailViewController>(adapter));
}

// A fetched listing carries category names only: it can lead to the list
// screen only once its location is installed.
void DetailViewController::categoryRowTapped(size_t k) {
  if (!currentRecord_) return;
  if (DetailRowList::hasCategoryIndexes(*currentRecord_)) {
    launchYellowPagesWithCategory(k);
    return;
  }
  if (!downloadedDbInfo_ || !downloadedDbInfo_->dbDisplayName) return;
  auto alert = AlertController::alertView(
      "Database Update Required",
      "Please download/update the " + *downloadedDbInfo_->dbDisplayName +
          " database to view other listings in this category",
      sharedAs<AlertControllerDelegate>(), "", {"Update", "Cancel"});
  alert->setTag(kDatabaseUpdateAlertTag);
  presentAlert(alert);
}

void DetailViewController::launchYellowPagesWithCategory(size_t k) {
  if (!currentRecord_) return;
  const auto& indexes = currentRecord_->yellowPagesCategories();
  if (k >= indexes.size() || indexes[k] == 0) return;
  FirebaseAnalyticsTracker::logSelectContentEvent("Yellow Pages", kSourceScreen, listingIdText(),
                                                  texts_.firebaseTrackingListingName);
  const auto* reader = detailViewData_->getDbYellowPagesCategoryReader(dbInfoPointer());
  if (!reader) return;
  const auto index = static_cast<int32_t>(indexes[k]);
  const std::string category = reader->getCategoryNameFromIndex(index, YellowPagesCategoryReader::kLevelTwoName);
  const std::string subcategory = reader->getCategoryNameFromIndex(index, YellowPagesCategoryReader::kLevelThreeName);
  FirebaseAnalyticsTracker::logYellowPageCategorySelectionEvent(
      subcategory.empty() ? category : category + " | " + subcategory, kSourceScreen, listingIdText(),
      texts_.firebaseTrackingListingName);
  auto* stack = navigationController();
  if (!stack) return;
  const auto& screens = stack->viewControllers();
  auto below = screens.size() >= 2 ? std::dynamic_pointer_cast<ListViewController>(screens[screens.size() - 2]) : nullptr;
  if (below) {
    below->setLastSelectedCategoryName(category);
    below->setLastSelectedSubCategoryName(subcategory);
    below->setYellowPages(true);
    stack->pop(true);
    return;
  }
  auto list = ListViewController::makeWithSelectedCategory(false, category, subcategory);
  list->setYellowPages(true);
  stack->push(list, true);
}

void DetailViewController::feedItemRowTapped(size_t k) {
  if (!currentRecord_ || k >= lumoPagesLinksInfo_.size()) return;
  const auto& item = lumoPagesLinksInfo_[k];
  const auto& section = lumoPagesLinksSectionInfo_[k];
  if (!item || item->lumoPagesId < 0) return;
  const std::string sectionWord =
      withoutBlanks(section && section->sectionName ? *section->sectionName : std::string("Lumo Pages"));
  FirebaseAnalyticsTracker::logLinkToSectionEvent(sectionWord, kSourceScreen, listingIdText(),
                                                  texts_.firebaseTrackingListingName,
                                                  std::to_string(item->lumoPagesId), item->title);
  LinkClickController(sharedAs<ViewController>())
      .viewLumoPagesListing(section, item->lumoPagesId, std::nullopt, true, false, kSourceScreen);
}

}  // namespace kestrova
