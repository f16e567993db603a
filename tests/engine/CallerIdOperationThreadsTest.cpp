/*
 * Drives CallerIdOperation against locations built on disk and checks the caller-ID list it writes
 * by parsing the file back with readList. The fixture resets the shared CallDirectoryManager
 * before and after each test, so reload requests and a set result belong to one test alone.
 * openerFor builds a location folder and returns an opener that reopens it on every call. write
 * runs one operation synchronously before reading the list, while the queue tests go through
 * CallerIdOperation::request on a SerialOperationQueue and wait for it to drain. Several tests
 * count the entries in the list's folder to show that no temporary file is left beside the list.
 */
#include "engine/CallerIdOperation.h"
#include "engine/CallerIdUtil.h"
#include "engine/ListingDB.h"
#include "platform/foundation/Device.h"
#include "platform/services/CallDirectoryManager.h"
#include "testkit/FlatNumberFileWriter.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"

#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace kestrova {
namespace {

using test::BuiltListing;
using test::LocationBuilder;

// Reads a caller-ID list by its layout, descrambling each chunk word by word.
struct ReadList {
  // Header words as read: version from byte 0, header size from byte 8, chunk size from byte 12
  // and record count from byte 16; the word at byte 4 is not read.
  uint32_t version = 0, headerSize = 0, chunkSize = 0, count = 0;
  // Bytes in each chunk as read, so a full chunk gives chunkSize and a short final chunk gives
  // what is left of the file.
  std::vector<size_t> chunkLengths;
  // The record count stored as the first word of each descrambled chunk.
  std::vector<uint32_t> chunkCounts;
  std::vector<std::pair<uint64_t, std::string>> records;
};

// Little-endian 32-bit read of the four bytes starting at at; the caller keeps at + 4 within b.
uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// Files under 32 bytes give a ReadList with zero header fields and no records; otherwise chunks of
// chunkSize are walked from byte 32, whatever headerSize says.
ReadList readList(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ReadList list;
  if (bytes.size() < 32) return list;
  list.version = le32(bytes, 0);
  list.headerSize = le32(bytes, 8);
  list.chunkSize = le32(bytes, 12);
  list.count = le32(bytes, 16);
  // Chunks begin right after the fixed 32-byte header, and the last one may be shorter than
  // chunkSize.
  for (size_t at = 32; at < bytes.size(); at += list.chunkSize) {
    std::string chunk = bytes.substr(at, list.chunkSize);
    // Each chunk restarts the chain from the seed, so chunks descramble independently of one
    // another.
    uint32_t chain = CallerIdUtil::kScrambleSeed;
    // Only whole four-byte words are descrambled; a tail shorter than four bytes is left as read.
    for (size_t i = 0; i + 4 <= chunk.size(); i += 4) {
      const uint32_t scrambled = le32(chunk, i);
      // Word k is unmasked with the previous scrambled word plus k, and the first word uses the
      // seed: word 0 is XORed with seed + 0, word 1 with scrambled word 0 + 1.
      const uint32_t plain = scrambled ^ (chain + uint32_t(i / 4));
      for (int k = 0; k < 4; ++k) chunk[i + k] = char(plain >> (8 * k));
      // The chain carries the scrambled word, not the plain one.
      chain = scrambled;
    }
    list.chunkLengths.push_back(chunk.size());
    const uint32_t n = le32(chunk, 0);
    list.chunkCounts.push_back(n);
    size_t offset = 4;
    // Each record is a 4-byte length, then a 48-bit number stored as 2 high bytes and a 4-byte low
    // word, then length - 6 bytes of label. For "Zed, Zoe" the length is 6 + 8 = 14, so a chunk
    // holding only that record is 4 + 4 + 14 = 22 bytes.
    for (uint32_t r = 0; r < n; ++r) {
      const uint32_t length = le32(chunk, offset);
      const uint64_t high = uint8_t(chunk[offset + 4]) | uint8_t(chunk[offset + 5]) << 8;
      list.records.emplace_back(high << 32 | le32(chunk, offset + 6), chunk.substr(offset + 10, length - 6));
      // Skips the length word and the length bytes it counts.
      offset += 4 + length;
    }
  }
  return list;
}

// A phone of 0 adds no phone entry, which gives a listing with no number to list.
BuiltListing person(std::string last, std::string first, uint64_t phone) {
  BuiltListing l;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  if (phone) l.phones.push_back({phone, "", "", false});
  return l;
}

class CallerIdOperationTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Cleared so that reload requests and a set result from an earlier test are not counted here.
    CallDirectoryManager::shared().reset();
    // The caller-ID path is an optional that these tests expect to be set.
    listPath_ = *CallerIdUtil::getCallerIdFilePath();
  }
  void TearDown() override {
    CallDirectoryManager::shared().reset();
    PlatformTest::TearDown();
  }

  // Builds the location once under root()/location; the returned opener opens it afresh on every
  // call.
  CallerIdOperation::LocationOpener openerFor(const LocationBuilder& builder) {
    const auto folder = root() / "location";
    builder.build(folder);
    return [folder] { return ListingDB::open(folder); };
  }

  // Runs one operation to completion on this thread, then parses what it wrote.
  ReadList write(CallerIdOperation::LocationOpener opener) {
    CallerIdOperation(listPath_, std::move(opener)).main();
    return readList(listPath_);
  }

  std::filesystem::path listPath_;
};

// With no location, the operation still writes a bare 32-byte header with count 0, a file mode of
// 0600 in a 0700 folder, and one reload request.
TEST_F(CallerIdOperationTest, NoLocationWritesAnEmptyHeader) {
  const auto list = write([] { return nullptr; });
  EXPECT_EQ(std::filesystem::file_size(listPath_), 32u);
  EXPECT_EQ(list.version, 1u);
  EXPECT_EQ(list.headerSize, 32u);
  EXPECT_EQ(list.chunkSize, 8192u);
  EXPECT_EQ(list.count, 0u);
  struct stat info {};
  ASSERT_EQ(::stat(listPath_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(listPath_.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(CallDirectoryManager::shared().reloadRequests().size(), 1u);
}

// Of six listings only two survive. The repeated number keeps a single record, the ten- and
// twelve-digit numbers miss the eleven digits expected here, and the listing without a phone gives
// nothing. Records come out in ascending number order, with labels as "last, first".
TEST_F(CallerIdOperationTest, KeepsAscendingNumbersOfTheExpectedLengthOnce) {
  auto builder = LocationBuilder()
                     .listing(person("Adams", "Ann", 15551230001))
                     .listing(person("Baker", "Bob", 15551230001))   // the same number again
                     .listing(person("Clark", "Cy", 15551230002))
                     .listing(person("Dunn", "Di", 5551230003))      // ten digits: one too few
                     .listing(person("Evans", "Ed", 155512300040))   // twelve: one too many
                     .listing(person("Fox", "Flo", 0));
  const auto list = write(openerFor(builder));
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_EQ(list.count, 2u);
  EXPECT_EQ(list.records[0].first, 15551230001u);
  EXPECT_EQ(list.records[1], (std::pair<uint64_t, std::string>{15551230002, "Clark, Cy"}));
}

TEST_F(CallerIdOperationTest, DigitCountFollowsTheCountry) {
  struct Case {
    const char* country;
    int32_t dialing;
    size_t digits;
  };
  // Each country gets its own expected digit count. The Belgian location below keeps a 10-digit
  // number and drops an 11-digit one, the reverse of what the previous test keeps.
  for (const Case& c : {Case{"US", 1, 11}, Case{"BE", 32, 10}, Case{"AU", 61, 11}, Case{"GB", 44, 12}}) {
    EXPECT_EQ(CallerIdOperation::expectedDigits(c.country, c.dialing), c.digits) << c.country;
  }
  auto belgian = LocationBuilder()
                     .country("BE", "Belgium", 32)
                     .listing(person("Aerts", "An", 3221234567))      // 10 digits
                     .listing(person("Bos", "Bo", 32212345678));      // 11 digits
  const auto list = write(openerFor(belgian));
  ASSERT_EQ(list.records.size(), 1u);
  EXPECT_EQ(list.records[0].first, 3221234567u);
}

// Labels are cut after 25 units but never inside a character. A combining mark or the second half
// of a surrogate pair that starts at unit 25 is kept, so the kept text can run to 26 units.
TEST_F(CallerIdOperationTest, LabelsKeepTwentyFiveUnitsWidenedToWholeCharacters) {
  const std::string forty(40, 'x');
  RecordClass listing;
  listing.setLastName(forty);
  // Forty letters come back as exactly 25.
  EXPECT_EQ(CallerIdOperation::labelFor(listing), std::string(25, 'x'));
  // "e" + combining acute at units 25-26: the mark stays with its letter.
  listing.setLastName(std::string(24, 'x') + "e\xCC\x81" + "tail");
  EXPECT_EQ(CallerIdOperation::labelFor(listing), std::string(24, 'x') + "e\xCC\x81");
  // A business is shown by its company name.
  RecordClass business;
  business.setCompanyName("Blue Sky Insurance");
  EXPECT_EQ(CallerIdOperation::labelFor(business), "Blue Sky Insurance");
  // A surrogate pair starting at unit 25 is kept whole.
  listing.setLastName(std::string(24, 'x') + "\xF0\x9F\x93\x9E" + "tail");
  EXPECT_EQ(CallerIdOperation::labelFor(listing), std::string(24, 'x') + "\xF0\x9F\x93\x9E");
}

// One composed character may carry thousands of combining marks; the label
// keeps what a record may hold, cut at a character boundary.
TEST_F(CallerIdOperationTest, LabelOfOneHugeCharacterIsCutToWhatARecordHolds) {
  // Starting from the 1-byte "e", each 2-byte mark is kept until the next one would pass the
  // label's byte limit.
  const std::string acute = "\xCC\x81";
  RecordClass listing;
  std::string name = "e";
  for (int i = 0; i < 6000; ++i) name += acute;
  listing.setLastName(name);
  const std::string label = CallerIdOperation::labelFor(listing);
  // Counts the whole marks that fit after the 1-byte "e". With a limit of 10 bytes, for instance,
  // (10 - 1) / 2 = 4 marks give a 9-byte label, and a fifth would need 11.
  const size_t marks = (CallerIdUtil::kMaxLabelBytes - 1) / 2;
  std::string expected = "e";
  for (size_t i = 0; i < marks; ++i) expected += acute;
  EXPECT_EQ(label.size(), expected.size());  // sizes first: the texts are too long to print
  EXPECT_TRUE(label == expected);
}

// The same through a location whose code page maps a byte to a combining
// mark: the list stays valid and no temporary file is left.
TEST_F(CallerIdOperationTest, HugeCharacterInALocationGivesAValidList) {
  const auto folder = root() / "location";
  BuiltListing huge = person("e", "", 15551230001);
  for (int i = 0; i < 9000; ++i) huge.lastName += "\xC3\xBF";  // byte FF, which the code page below makes U+0301
  LocationBuilder().listing(huge).listing(person("Zed", "Zoe", 15551230002)).build(folder);
  // Table for the bytes 0x80 to 0xFF: each maps to the code point of the same value, except 0xFF,
  // which is set to the combining acute below.
  std::vector<char16_t> upper(128);
  for (size_t j = 0; j < upper.size(); ++j) upper[j] = char16_t(0x80 + j);
  upper[0x7F] = u'\u0301';
  // Written as the location's type-0x04 file so that names in the location are decoded through
  // this table.
  test::LocationFileWriter().fileType(0x04).write(test::LocationFileWriter::path(folder, 0x04),
                                                 test::FlatNumberFileWriter::codePage(upper));

  const auto list = write([folder] { return ListingDB::open(folder); });
  ASSERT_EQ(list.count, 2u);
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_EQ(list.records[0].first, 15551230001u);
  EXPECT_EQ(list.records[0].second.size(), CallerIdUtil::kMaxLabelBytes - 1);  // the last mark did not fit whole
  EXPECT_EQ(list.records[0].second.substr(0, 3), "e\xCC\x81");
  EXPECT_EQ(list.records[1], (std::pair<uint64_t, std::string>{15551230002, "Zed, Zoe"}));
  EXPECT_EQ(list.chunkLengths, (std::vector<size_t>{8192, 22}));  // the first record alone fills a chunk
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(listPath_.parent_path()), {}), 1);
}

// A writer that fails half-way leaves the previous list and no temporary file.
TEST_F(CallerIdOperationTest, FailedWriterRemovesItsTemporaryFile) {
  // An existing 3-byte list; its unchanged size afterwards shows it was not replaced.
  std::ofstream(listPath_) << "old";
  // The opener throws, so main must catch the throw, log it, leave no temporary file and request
  // no reload.
  CallerIdOperation operation(listPath_, []() -> std::shared_ptr<ListingDB> { throw std::runtime_error("no memory"); });
  EXPECT_NO_THROW(operation.main());
  EXPECT_EQ(std::filesystem::file_size(listPath_), 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(listPath_.parent_path()), {}), 1);
  EXPECT_TRUE(CallDirectoryManager::shared().reloadRequests().empty());
  EXPECT_TRUE(logged("Cannot write the caller-ID list"));
}

// Every chunk but the last must be full at 8192 bytes. The per-chunk counts must add up to the
// header's count, and numbers must rise strictly across chunk boundaries.
TEST_F(CallerIdOperationTest, LargeListsFillWholeChunksAndCountsAddUp) {
  const auto list = write(openerFor(LocationBuilder::generated(3000, 7)));
  ASSERT_GE(list.chunkLengths.size(), 3u);
  for (size_t i = 0; i + 1 < list.chunkLengths.size(); ++i) EXPECT_EQ(list.chunkLengths[i], 8192u);
  uint32_t sum = 0;
  for (auto n : list.chunkCounts) sum += n;
  EXPECT_EQ(sum, list.count);
  EXPECT_EQ(list.records.size(), list.count);
  EXPECT_GT(list.count, 2000u);
  for (size_t i = 1; i < list.records.size(); ++i) ASSERT_LT(list.records[i - 1].first, list.records[i].first);
}

TEST_F(CallerIdOperationTest, TwoQuickRequestsLeaveTheSecondListAndOneReload) {
  // The first opener call blocks on the condition variable until release is set. The busy wait on
  // opened makes sure this first writer is running before the second request is queued.
  SerialOperationQueue queue("caller-id");
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<int> opened{0};
  const auto folder = root() / "location";
  LocationBuilder().listing(person("Adams", "Ann", 15551230001)).build(folder);
  // opened counts opener calls, so only the first call waits and the second passes straight
  // through.
  auto opener = [&] {
    if (opened.fetch_add(1) == 0) {  // hold the first writer until the second request
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return release; });
    }
    return ListingDB::open(folder);
  };
  CallerIdOperation::request(queue, true, opener);
  while (opened == 0) std::this_thread::yield();
  // Queued while the first writer is still inside its opener.
  CallerIdOperation::request(queue, true, opener);
  {
    // release is set under the mutex so the waiting predicate cannot miss it between its check and
    // its wait.
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  queue.waitUntilAllOperationsAreFinished();

  // Both writers opened the location, yet only one reload was requested and the list holds the
  // single listing.
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(CallDirectoryManager::shared().reloadRequests().size(), 1u);
  EXPECT_EQ(readList(listPath_).records.size(), 1u);
  // No temporary file is left beside the list.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(listPath_.parent_path()), {}), 1);
}

// Without force, an existing list is left as it is. With force on a device reporting system
// version 9.3, the request writes nothing and asks for no reload. An opener returning nullptr
// would otherwise write a 32-byte header, so the 3-byte size shows that no write happened.
TEST_F(CallerIdOperationTest, RequestWithoutForceKeepsAnExistingList) {
  SerialOperationQueue queue("caller-id");
  std::ofstream(listPath_) << "old";
  CallerIdOperation::request(queue, false, [] { return nullptr; });
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(std::filesystem::file_size(listPath_), 3u);

  auto device = Device::current();
  device.systemVersion = "9.3";
  // Changes the device seen by the forced request that follows.
  Device::set(device);
  CallerIdOperation::request(queue, true, [] { return nullptr; });
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(std::filesystem::file_size(listPath_), 3u);
  EXPECT_TRUE(CallDirectoryManager::shared().reloadRequests().empty());
}

TEST_F(CallerIdOperationTest, ReloadFailureIsLogged) {
  // Makes the next reload fail with this error, whose message must then appear in the log.
  CallDirectoryManager::shared().setResult(Error(6, "extension disabled"));
  write([] { return nullptr; });
  EXPECT_TRUE(logged("Error reloading callerId data: extension disabled"));
}

}  // namespace
}  // namespace kestrova
