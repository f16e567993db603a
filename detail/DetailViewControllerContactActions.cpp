#include "detail/DetailViewController.h"

#include "ads/TrackerDatabase.h"
#include "engine/RecordClass.h"

#include <fmt/format.h>

namespace kestrova {
namespace {

constexpr int32_t kResidentialCategory = 3;

std::string orNull(const std::optional<std::string>& text) { return text.value_or("(null)"); }

}  // namespace

void DetailViewController::addTracking(const std::string& action) {
  if (!currentRecord_ || currentRecord_->category() == kResidentialCategory || !sharedTracker_) return;
  const DetailDbInfo* info = dbInfoPointer();
  const std::string key = fmt::format("{}|{}|{}|{}", orNull(detailViewData_->getDbName(info)),
                                      orNull(detailViewData_->getDbVersionString(info)),
                                      detailViewData_->getShownActualRecordNum(*currentRecord_, info),
                                      currentRecord_->listingDbId());
  const std::string phone = std::to_string(static_cast<int64_t>(currentRecord_->phoneNumbers()[0]));
  sharedTracker_->insertListingDataIntoDatabase(key, phone, currentRecord_->category(), action);
}

}  // namespace kestrova
