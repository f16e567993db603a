#include "install/ExtractedLocationCheck.h"

#include "engine/CompressedRecords.h"
#include "engine/ListingDB.h"
#include "engine/RecordReader.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <string_view>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The files every opening of a location reads, by what they hold.
struct NeededFile {
  uint8_t type;
  const char* what;
};
constexpr NeededFile kNeededFiles[] = {{0x01, "header"}, {0x07, "filter table"}, {0x08, "sort table"}};

bool isFile(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error);
}

// A reader's message without the folders of its paths: the user is told
// which file, not where this run happened to extract it.
std::string withoutFolders(const std::string& message) {
  std::string out;
  size_t i = 0;
  while (i < message.size()) {
    const bool pathStarts = message[i] == '/' && (i == 0 || message[i - 1] == ' ' || message[i - 1] == '\n');
    if (!pathStarts) {
      out += message[i++];
      continue;
    }
    const size_t end = std::min(message.find_first_of(" \n", i), message.size());
    const std::string_view path(message.data() + i, end - i);
    out += path.substr(path.rfind('/') + 1);
    i = end;
  }
  return out;
}

}  // namespace

std::optional<std::string> ExtractedLocationCheck::problemWith(const fs::path& folder) {
  for (const NeededFile& needed : kNeededFiles) {
    const fs::path file = ListingDB::getFilePath(folder, needed.type);
    if (!isFile(file)) return "its " + std::string(needed.what) + " file " + file.filename().string() + " is missing";
  }
  Error error;
  const std::unique_ptr<ListingDB> db = ListingDB::open(folder, &error);
  if (!db) {
    return "it does not open as a location" + (error.message.empty() ? "" : ": " + withoutFolders(error.message));
  }

  // Each group once; entries whose group is out of range are the reader's
  // own concern (such a record does not decode), not a missing file.
  const RecordReader& records = db->getRecordReader();
  std::bitset<RecordReader::kMaxGroups> checked;
  for (int64_t n = 0; n < db->getMaxRecords(); ++n) {
    const uint32_t group = records.getGroup(n);
    if (group < 1 || group >= RecordReader::kMaxGroups || checked[group]) continue;
    checked[group] = true;
    const std::string name = RecordReader::getFilePath(folder, group).filename().string();
    if (!isFile(folder / name)) return "its record group file " + name + " is missing";
    Error groupError;
    if (!CompressedRecords::open(records.getFilePath(group).string(), &groupError)) {
      return "its record group file " + name + " is damaged" +
             (groupError.message.empty() ? "" : ": " + withoutFolders(groupError.message));
    }
  }
  return std::nullopt;
}

}  // namespace kestrova
