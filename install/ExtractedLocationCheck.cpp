#include "install/ExtractedLocationCheck.h"

#include "engine/CompressedRecords.h"
#include "engine/ListingDB.h"
#include "engine/RecordReader.h"

#include <bitset>

namespace kestrova {

std::optional<std::string> ExtractedLocationCheck::problemWith(const std::filesystem::path& folder) {
  Error error;
  const std::unique_ptr<ListingDB> db = ListingDB::open(folder, &error);
  if (!db) return error.message.empty() ? std::string("it does not open as a location") : error.message;

  // Each group once; entries whose group is out of range are the reader's
  // own concern (such a record does not decode), not a missing file.
  const RecordReader& records = db->getRecordReader();
  std::bitset<RecordReader::kMaxGroups> checked;
  for (int64_t n = 0; n < db->getMaxRecords(); ++n) {
    const uint32_t group = records.getGroup(n);
    if (group < 1 || group >= RecordReader::kMaxGroups || checked[group]) continue;
    checked[group] = true;
    Error groupError;
    if (!CompressedRecords::open(records.getFilePath(group).string(), &groupError)) {
      return groupError.message.empty() ? "Cannot open " + records.getFilePath(group).string() + " file for reading"
                                        : groupError.message;
    }
  }
  return std::nullopt;
}

}  // namespace kestrova
