/*
 * Implements ListingDetailServices for the shell. Each detail screen is a DetailViewController
 * built around a different DetailViewData adapter: one over listing ids, one over the open
 * location's search results and one over a listing code. The factory also builds the edit form and
 * the share sheet, and can read the form's correction or addition indicator from any screen.
 */
#include "detail/DetailScreenFactory.h"

#include "detail/DbDetailViewData.h"
#include "detail/DetailEditViewController.h"
#include "detail/DetailViewController.h"
#include "detail/ListingCodeDetailViewData.h"
#include "detail/ListingDbIdsDetailViewData.h"
#include "detail/ShareApp.h"

namespace kestrova {

std::shared_ptr<ViewController> DetailScreenFactory::makeDetailScreenForListingIds(
    const std::vector<uint32_t>& listingIds, int64_t currentIndex) {
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList(listingIds);
  // The list is set before the index, so the index refers to the list just given.
  adapter->setCurrentIndex(currentIndex);
  return std::make_shared<DetailViewController>(adapter);
}

std::shared_ptr<ViewController> DetailScreenFactory::makeDetailScreenForCurrentView(
    std::shared_ptr<const std::vector<int64_t>> searchedList, int64_t count) {
  // Without a searched list the adapter is made with no list, and count is not used.
  auto adapter = searchedList ? DbDetailViewData::make(std::move(searchedList), count) : DbDetailViewData::make();
  return std::make_shared<DetailViewController>(adapter);
}

std::shared_ptr<ViewController> DetailScreenFactory::makeDetailScreenForListingCode(const std::string& listingCode) {
  return std::make_shared<DetailViewController>(ListingCodeDetailViewData::make(listingCode));
}

std::shared_ptr<ViewController> DetailScreenFactory::makeDetailEditScreen(
    char type, int32_t listingRecordId, std::shared_ptr<RecordClass> listing, const std::string& dbName,
    const std::string& dbDisplayName, const std::string& dbVersion, const std::string& dbCountryCode) {
  return std::make_shared<DetailEditViewController>(type, listingRecordId, std::move(listing), dbName, dbDisplayName,
                                                    dbVersion, dbCountryCode);
}

std::optional<char> DetailScreenFactory::correctionOrAdditionIndicator(const ViewController& screen) const {
  const auto* form = dynamic_cast<const DetailEditViewController*>(&screen);
  // Any screen other than the edit form gives nullopt.
  return form ? std::optional<char>(form->getCorrectionOrAdditionIndicator()) : std::nullopt;
}

std::shared_ptr<void> DetailScreenFactory::shareApp() {
  // shareInfo runs as soon as the object is made; the returned shared_ptr<void> lets a caller hold
  // it without seeing ShareApp.
  auto share = std::make_shared<ShareApp>();
  share->shareInfo();
  return share;
}

}  // namespace kestrova
