#include "engine/BannerImagesReader.h"
#include "engine/BannerReader.h"
#include "engine/CityStateZipReader.h"
#include "engine/CompressedNumberArray.h"
#include "engine/CompressedRecords.h"
#include "engine/FileBlockCache.h"
#include "engine/FileReader.h"
#include "engine/FilterReader.h"
#include "engine/HeaderReader.h"
#include "engine/LinkTypesReader.h"
#include "engine/LocationFileError.h"
#include "engine/NumberArrayReader.h"
#include "engine/SmartReplaceReader.h"
#include "engine/SortReader.h"
#include "engine/StatsReader.h"
#include "engine/StringArrayReader.h"
#include "engine/StringManager.h"
#include "engine/SuffixReader.h"
#include "engine/TitlesReader.h"
#include "engine/YellowPagesCategoryReader.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/FileCutAtRead.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/TableFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace kestrova {
namespace {

using test::LocationFileWriter;

// A location file cut short (a copy that stopped early, a sync tool that
// emptied it, a copy over it while it is read) is there but truncated: every
// reader reports it as such when it opens, never as a file it cannot open.
class TruncatedAtOpeningTest : public test::PlatformTest {
 protected:
  // The file a reader opens first, or one it opens after a whole first file.
  struct Case {
    const char* reader;
    uint8_t type;
    uint8_t increment;
    std::function<void(const std::filesystem::path& location, Error* error)> open;
  };

  static std::string at(const std::filesystem::path& location, uint8_t type, uint8_t increment = 0) {
    return LocationFileWriter::path(location, type, increment).string();
  }

  // Every reader, over the files it opens.
  static std::vector<Case> everyReader() {
    using Path = const std::filesystem::path&;
    return {
        {"string array", 0x21, 0, [](Path l, Error* e) { StringArrayReader::open(at(l, 0x21), nullptr, e); }},
        {"number array", 0x36, 0, [](Path l, Error* e) { NumberArrayReader::open(at(l, 0x36), e); }},
        {"code page", 0x04, 0, [](Path l, Error* e) { StringManager::create(at(l, 0x04), at(l, 0x06), e); }},
        {"caseless table", 0x06, 0, [](Path l, Error* e) { StringManager::create(at(l, 0x04), at(l, 0x06), e); }},
        {"header", 0x01, 0, [](Path l, Error* e) { HeaderReader::open(at(l, 0x01), e); }},
        {"statistics", 0x61, 0, [](Path l, Error* e) { StatsReader::open(at(l, 0x61), nullptr, e); }},
        {"filters", 0x07, 0, [](Path l, Error* e) { FilterReader::open(at(l, 0x07), nullptr, e); }},
        {"sort tabs", 0x08, 0, [](Path l, Error* e) { SortReader::open(at(l, 0x08), nullptr, e); }},
        {"titles", 0x03, 0, [](Path l, Error* e) { TitlesReader::open(at(l, 0x03), nullptr, e); }},
        {"suffixes", 0x09, 0, [](Path l, Error* e) { SuffixReader::open(at(l, 0x09), nullptr, e); }},
        {"link types", 0x0A, 0, [](Path l, Error* e) { LinkTypesReader::open(at(l, 0x0A), nullptr, e); }},
        {"smart replace rules", 0x1E, 0, [](Path l, Error* e) { SmartReplaceReader::open(at(l, 0x1E), nullptr, e); }},
        {"banner images", 0x56, 0, [](Path l, Error* e) { BannerImagesReader::open(at(l, 0x56), nullptr, e); }},
        {"banners", 0x54, 0,
         [](Path l, Error* e) { BannerReader::open(at(l, 0x54), at(l, 0x55), at(l, 0x56), nullptr, e); }},
        {"banner texts", 0x55, 0,
         [](Path l, Error* e) { BannerReader::open(at(l, 0x54), at(l, 0x55), at(l, 0x56), nullptr, e); }},
        {"cities", 0x44, 0, [](Path l, Error* e) { CityStateZipReader::open(at(l, 0x44), at(l, 0x45), nullptr, e); }},
        {"city texts", 0x45, 0,
         [](Path l, Error* e) { CityStateZipReader::open(at(l, 0x44), at(l, 0x45), nullptr, e); }},
        {"Yellow Pages categories", 0x52, 0,
         [](Path l, Error* e) { YellowPagesCategoryReader::open(at(l, 0x52), at(l, 0x53), nullptr, e); }},
        {"Yellow Pages names", 0x53, 0,
         [](Path l, Error* e) { YellowPagesCategoryReader::open(at(l, 0x52), at(l, 0x53), nullptr, e); }},
        {"record index", 0x02, 0, [](Path l, Error* e) { CompressedNumberArray::open(at(l, 0x02), e); }},
        {"word index", 0x11, 0,
         [](Path l, Error* e) { CompressedNumberArray::decompressArrayFromFile(at(l, 0x11), e); }},
        {"record group", 0x02, 1, [](Path l, Error* e) { CompressedRecords::open(at(l, 0x02, 1), e); }},
    };
  }

  // The file spread over blocks of its own when it is a table file, so that
  // its header, column table and rows are each read apart; as it is otherwise.
  static std::string withTablePartsApart(uint8_t type, const std::string& file) {
    static const std::set<uint8_t> tables = {0x03, 0x07, 0x08, 0x09, 0x0A, 0x1E, 0x44, 0x52, 0x54, 0x56};
    if (!tables.contains(type)) return file;
    constexpr auto kGap = static_cast<uint16_t>(FileBlockCache::kBlockSize);
    const size_t bodyStart = static_cast<uint8_t>(file[4]) | (static_cast<uint8_t>(file[5]) << 8);
    std::string spread = file.substr(0, bodyStart) + test::TableFileWriter::spread(file.substr(bodyStart), kGap);
    // The prologue's file size (bytes 12 to 15) says the new size.
    for (size_t i = 0; i < 4; ++i) spread[12 + i] = static_cast<char>((spread.size() >> (8 * i)) & 0xFF);
    return spread;
  }

  // Opens the case's file and expects it reported as truncated: the error
  // names truncation and the file, and so does a line of the log.
  void expectTruncated(const Case& c, const std::filesystem::path& location, const std::string& file) {
    const size_t loggedBefore = timesLogged(LocationFileError::truncated(file).message);
    Error error;
    c.open(location, &error);
    EXPECT_EQ(error.code, LocationFileError::kTruncated) << error.message;
    EXPECT_EQ(error.message, LocationFileError::truncated(file).message);
    EXPECT_GT(timesLogged(LocationFileError::truncated(file).message), loggedBefore);
  }

  // A file the system gives as longer than a prologue, whose read gives
  // back fewer bytes than one (a system file of a few bytes that says it
  // has a page's worth), or none. Read through a link, it is a location
  // file shortened between the reader's look at its size and its read of
  // the prologue, as a copy over the file does.
  static std::optional<std::filesystem::path> shortReadingFile() {
    for (const char* candidate : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible"}) {
      std::error_code failed;
      const auto size = std::filesystem::file_size(candidate, failed);
      std::string read;
      if (!failed && size >= FileReader::kPrologueSize && FileLocations::readFile(candidate, read) &&
          read.size() < FileReader::kPrologueSize) {
        return candidate;
      }
    }
    return std::nullopt;
  }
};

TEST_F(TruncatedAtOpeningTest, EveryReaderReportsAFileShorterThanItsPrologueAsTruncated) {
  const auto location = root() / "town";
  test::LocationBuilder::generated(12, 5).commonSmartReplaceRules().build(location);
  for (const Case& c : everyReader()) {
    const std::string file = at(location, c.type, c.increment);
    std::string whole;
    ASSERT_TRUE(FileLocations::readFile(file, whole)) << c.reader;
    for (const size_t kept : {size_t{0}, FileReader::kPrologueSize - 1}) {
      SCOPED_TRACE(std::string(c.reader) + ", " + std::to_string(kept) + " bytes kept");
      Error untouched;
      c.open(location, &untouched);
      ASSERT_EQ(untouched.code, 0);  // the reader opens the whole file

      LocationFileWriter::writeRaw(file, whole.substr(0, kept));
      expectTruncated(c, location, file);
      LocationFileWriter::writeRaw(file, whole);
    }
  }
}

// A file that was long enough when the reader looked at its size but whose
// prologue then reads short is truncated too: the short read at opening
// reports it as such, not as a file that cannot be opened, nor as a
// prologue of zeros (big-endian).
TEST_F(TruncatedAtOpeningTest, EveryReaderReportsAPrologueThatReadsShortAsTruncated) {
  const auto shortReading = shortReadingFile();
  if (!shortReading) GTEST_SKIP() << "no system file here reads shorter than its size";
  const auto location = root() / "town";
  test::LocationBuilder::generated(12, 5).commonSmartReplaceRules().build(location);
  for (const Case& c : everyReader()) {
    SCOPED_TRACE(c.reader);
    const std::string file = at(location, c.type, c.increment);
    const std::string aside = file + ".whole";
    std::filesystem::rename(file, aside);
    std::filesystem::create_symlink(*shortReading, file);
    expectTruncated(c, location, file);
    // The link goes, never written through.
    std::filesystem::remove(file);
    std::filesystem::rename(aside, file);
    Error untouched;
    c.open(location, &untouched);
    ASSERT_EQ(untouched.code, 0);  // the reader opens the whole file again
  }
}

// A read at opening that comes back short past the prologue is truncation
// too: the reader's own header, its column table, its rows or its whole body
// read short because the file was cut between two of the reader's reads, as
// a copy over it does. Every reader reports it as such, whichever read the
// cut comes before: never as a file it cannot open, nor as a malformed one,
// nor opened with rows left empty.
TEST_F(TruncatedAtOpeningTest, EveryReaderReportsAReadPastThePrologueThatComesBackShortAsTruncated) {
  const auto location = root() / "town";
  test::LocationBuilder::generated(12, 5).commonSmartReplaceRules().build(location);
  for (const Case& c : everyReader()) {
    const std::string file = at(location, c.type, c.increment);
    std::string whole;
    ASSERT_TRUE(FileLocations::readFile(file, whole)) << c.reader;
    whole = withTablePartsApart(c.type, whole);
    LocationFileWriter::writeRaw(file, whole);
    size_t reads = 0;
    {
      test::FileCutAtRead counting(file, 0, 0);
      if (!counting.watching()) GTEST_SKIP() << "reads cannot be watched here (fanotify needs CAP_SYS_ADMIN)";
      Error untouched;
      c.open(location, &untouched);
      ASSERT_EQ(untouched.code, 0) << c.reader << ": " << untouched.message;  // the reader opens the whole file
      reads = counting.reads();
    }
    ASSERT_GE(reads, 2u) << c.reader << " reads nothing past the prologue";
    for (size_t cutAt = 2; cutAt <= reads; ++cutAt) {
      SCOPED_TRACE(std::string(c.reader) + ", cut before read " + std::to_string(cutAt) + " of " +
                   std::to_string(reads));
      LocationFileWriter::writeRaw(file, whole);
      test::FileCutAtRead cutting(file, cutAt, FileReader::kPrologueSize);
      expectTruncated(c, location, file);
      EXPECT_TRUE(cutting.cut());
    }
    LocationFileWriter::writeRaw(file, whole);
  }
}

}  // namespace
}  // namespace kestrova
