#include "engine/DatabaseSearcher.h"
#include "engine/ListingDB.h"
#include "engine/LocationFileError.h"
#include "platform/foundation/CrashReporter.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClientTest.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// A location file shortened in place (the same file, as copying another over
// it does) while the location is open: what lay past the new end can no
// longer be read, and each such read fails and is reported, while reads
// before the new end go on and the process goes on.
class ShortenedLocationFileTest : public test::RecordingAdClientTest {
 protected:
  static constexpr int32_t kListings = 20000;

  // How much of a file a case cuts off: `bytes` from its end, or all but
  // `keep` bytes when bytes is 0.
  struct Cut {
    const char* name;
    uint64_t bytes;
    uint64_t keep;
  };
  static constexpr Cut kCuts[] = {
      {"4 kB", 4096, 0},
      {"40 kB", 40960, 0},
      {"to below the prologue", 0, 10},
  };

  // A 20,000-listing location whose records all lie in one group file,
  // built once for the suite.
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-shortened-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    built_ = pattern;
    test::LocationBuilder::generated(kListings, 11).recordsPerGroup(kListings).build(built_);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(built_); }

  // A copy of that location of its own.
  std::filesystem::path build(const std::string& name) const {
    const auto folder = root() / name;
    std::filesystem::copy(built_, folder, std::filesystem::copy_options::recursive);
    return folder;
  }

  static void cut(const std::filesystem::path& file, const Cut& how) {
    const uint64_t size = std::filesystem::file_size(file);
    ASSERT_GT(size, how.bytes + 16);
    std::filesystem::resize_file(file, how.bytes != 0 ? size - how.bytes : how.keep);
  }

  // The truncated-file errors recorded for one file.
  static size_t truncationsRecorded(const std::string& fileName) {
    const auto errors = CrashReporter::shared().recordedErrors();
    return static_cast<size_t>(std::count_if(errors.begin(), errors.end(), [&](const Error& error) {
      return error.code == LocationFileError::kTruncated && error.message.find(fileName) != std::string::npos;
    }));
  }

  // A record's e-mail address, or a text no address is when the record
  // cannot be had.
  static std::string emailOf(const ListingDB& db, int64_t record) {
    const auto listing = db.getActualRecord(record);
    return listing ? listing->email() : "(no record)";
  }

  static int32_t listingIdOf(const ListingDB& db, int64_t record) {
    RecordPacked raw;
    return db.getActualRawRecord(record, raw) ? ListingDB::getListingDbID(raw) : -1;
  }
 private:
  static inline std::filesystem::path built_;
};

TEST_F(ShortenedLocationFileTest, RecordsPastTheNewEndOfTheirGroupFail) {
  constexpr int64_t kFirst = 0, kMiddle = kListings / 2, kLast = kListings - 1;
  for (const Cut& how : kCuts) {
    SCOPED_TRACE(how.name);
    CrashReporter::shared().reset();
    const auto location = build(std::string("records ") + how.name);
    std::vector<int32_t> ids;
    {
      const auto reference = ListingDB::open(location);
      ASSERT_NE(reference, nullptr);
      for (const int64_t record : {kFirst, kMiddle, kLast}) ids.push_back(listingIdOf(*reference, record));
    }
    const auto db = ListingDB::open(location);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(listingIdOf(*db, kFirst), ids[0]);  // the group file is open

    cut(location / "0201.dat", how);

    EXPECT_EQ(listingIdOf(*db, kLast), -1);
    const auto listing = db->getActualRecord(kLast);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->listingDbId(), 0);  // the record cannot be decoded: an empty listing
    EXPECT_TRUE(listing->lastName().empty() && listing->companyName().empty());
    EXPECT_EQ(listingIdOf(*db, kFirst), ids[0]);
    // A record that still lies inside the file is read from it.
    EXPECT_EQ(listingIdOf(*db, kMiddle), how.bytes != 0 ? ids[1] : -1);
    EXPECT_EQ(truncationsRecorded("0201.dat"), 1u);  // reported once, however often read
    EXPECT_TRUE(logged("Truncated"));
  }
}

TEST_F(ShortenedLocationFileTest, StringsPastTheNewEndOfTheirFileAreNotRead) {
  for (const Cut& how : kCuts) {
    SCOPED_TRACE(how.name);
    CrashReporter::shared().reset();
    const auto location = build(std::string("strings ") + how.name);
    // The first and the last e-mail address of the file.
    int64_t first = -1, last = -1;
    std::string firstEmail, lastEmail;
    {
      const auto reference = ListingDB::open(location);
      ASSERT_NE(reference, nullptr);
      uint32_t lowest = UINT32_MAX, highest = 0;
      RecordPacked raw;
      for (int64_t n = 0; n < reference->getMaxRecords(); ++n) {
        ASSERT_TRUE(reference->getActualRawRecord(n, raw));
        if (raw.emailOffset() == 0) continue;
        if (raw.emailOffset() < lowest) lowest = raw.emailOffset(), first = n;
        if (raw.emailOffset() > highest) highest = raw.emailOffset(), last = n;
      }
      ASSERT_GE(first, 0);
      const auto firstListing = reference->getActualRecord(first);
      const auto lastListing = reference->getActualRecord(last);
      ASSERT_TRUE(firstListing && lastListing);
      firstEmail = firstListing->email();
      lastEmail = lastListing->email();
    }
    ASSERT_FALSE(firstEmail.empty());
    ASSERT_FALSE(lastEmail.empty());
    const auto db = ListingDB::open(location);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(emailOf(*db, first), firstEmail);  // the e-mail file is open

    cut(location / "3400.dat", how);

    const auto listing = db->getActualRecord(last);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->email(), "");
    EXPECT_NE(listing->listingDbId(), 0);  // the rest of the listing is read
    EXPECT_EQ(emailOf(*db, first), firstEmail);
    EXPECT_EQ(truncationsRecorded("3400.dat"), 1u);
  }
}

// The record index is read whole when the location opens: cutting it later
// changes nothing, and a location whose index is cut before it opens is
// refused.
TEST_F(ShortenedLocationFileTest, TheRecordIndexIsReadWholeAtOpening) {
  const auto location = build("index");
  std::vector<int32_t> ids;
  {
    const auto reference = ListingDB::open(location);
    ASSERT_NE(reference, nullptr);
    for (int64_t n = 0; n < kListings; ++n) ids.push_back(listingIdOf(*reference, n));
  }
  const auto db = ListingDB::open(location);
  ASSERT_NE(db, nullptr);
  cut(location / "0200.dat", {"40 kB", 40960, 0});
  for (int64_t n = 0; n < kListings; n += 97) EXPECT_EQ(listingIdOf(*db, n), ids[static_cast<size_t>(n)]);
  EXPECT_EQ(listingIdOf(*db, kListings - 1), ids.back());

  Error error;
  EXPECT_EQ(ListingDB::open(location, &error), nullptr);
  EXPECT_NE(error.code, 0);
}

// A typed search over a location whose records are cut finds nothing that
// did not match before: the records it can no longer read match no word.
TEST_F(ShortenedLocationFileTest, ATypedSearchAfterTheCutFindsOnlyTrueMatches) {
  for (const Cut& how : kCuts) {
    SCOPED_TRACE(how.name);
    const auto location = build(std::string("search ") + how.name);
    std::shared_ptr<const ListingDB> db = ListingDB::open(location);
    ASSERT_NE(db, nullptr);
    std::vector<int64_t> found(static_cast<size_t>(db->getNumRecords()));
    const auto search = [&](const std::string& text) {
      DatabaseSearcher searcher(db);
      const int32_t count = searcher.seekMatchingNamesAndAddresses(text, false, found);
      return std::set<int64_t>(found.begin(), found.begin() + count);
    };
    const std::vector<std::string> texts = {"s", "sm", "jo", "main st", "w"};
    std::vector<std::set<int64_t>> before;
    for (const auto& text : texts) before.push_back(search(text));
    ASSERT_FALSE(before[1].empty());

    cut(location / "0201.dat", how);

    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i]);
      const auto after = search(texts[i]);
      EXPECT_TRUE(std::includes(before[i].begin(), before[i].end(), after.begin(), after.end()));
    }
  }
}

}  // namespace
}  // namespace kestrova
