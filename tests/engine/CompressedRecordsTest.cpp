/*
 * Checks CompressedRecords, which opens one record-group file of fixed-size bit-packed records
 * described by a table of field descriptors. It also checks RecordReader, which maps an index
 * number through an index file of packed entries to a group, a record in that group and a
 * category. The fixture writes group files and the index with LocationFileWriter under root()/loc,
 * using entry to pack category, group and record into one 32-bit word. Tests cover the bit layout
 * of fields and records, bounds on record and index numbers, refusal of damaged groups, retrying
 * groups that failed to load, and how often each failure is logged.
 */
#include "engine/CompressedRecords.h"
#include "engine/RecordReader.h"

#include "testkit/ByteWriter.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordGroupWriter.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kestrova {
namespace {

using test::LocationFileWriter;
using test::NumberArrayWriter;
using test::RecordGroupWriter;

class CompressedRecordsTest : public test::PlatformTest {
 protected:
  std::filesystem::path folder() const { return root() / "loc"; }
  std::filesystem::path writeGroup(uint8_t group, const RecordGroupWriter& writer) {
    // Group files are type 0x02 with the group number as their increment, so group 5 is 0205.dat,
    // as getFilePath shows below.
    auto path = LocationFileWriter::path(folder(), 0x02, group);
    LocationFileWriter().fileType(0x02).fileIncrement(group).write(path, writer.body());
    return path;
  }
  // The index is a number array in the type-0x02 file that has no increment.
  void writeIndex(std::vector<uint32_t> entries) {
    LocationFileWriter().fileType(0x02).write(LocationFileWriter::path(folder(), 0x02),
                                              NumberArrayWriter().values(std::move(entries)).body());
  }
  // Record in the low 16 bits, group in the next 10 and category in the top 6: entry(3, 5, 3) is
  // 0x0C000000 | 0x50000 | 3 = 0x0C050003.
  static uint32_t entry(uint32_t category, uint32_t group, uint32_t record) {
    return category << 26 | group << 16 | record;
  }
};

TEST_F(CompressedRecordsTest, FieldsDecodeLeastSignificantBitFirst) {
  RecordGroupWriter writer;
  // Each field gives a code, a bit width and an optional base that is added to the stored value.
  writer.field(0x100, 12)           // dbId
      .field(0x999, 7)              // unknown code: bits consumed, nothing set
      .field(0x220, 0, 5)           // width 0, base 5
      .field(0x330, 32, 1)          // width 32, base 1, all bits set: wraps to 0
      .field(0x510, 14, 100)        // phone 0 footer with base
      .field(0x721, 3)              // link type slot 1
      .field(0x80F, 9);             // yellow pages slot 15
  // One value per field, in order. The width-0 field stores nothing and reads back as its base of
  // 5, and 0x2005 in the footer field reads back as 0x2005 + 100.
  writer.record({0xABC, 0x7F, 0, 0xFFFFFFFF, 0x2005, 5, 300});
  auto group = CompressedRecords::open(writeGroup(1, writer).string());
  ASSERT_NE(group, nullptr);
  auto r = group->getRecord(0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dbId(), 0xABCu);
  EXPECT_EQ(r->displayStyle(), 5u);
  EXPECT_EQ(r->companyNameOffset(), 0u);
  EXPECT_EQ(r->getPhoneFooter(0), 0x2005u + 100);
  EXPECT_EQ(r->getLinkType(1), 5u);
  EXPECT_EQ(r->getYellowPagesCategory(15), 300u);
  // indexCount equals the seven descriptors written, the unknown code included.
  EXPECT_EQ(group->indexCount(), 7u);
}

TEST_F(CompressedRecordsTest, RecordsStartAtTheirBitOffset) {
  // Three descriptors after a 16-byte header put the data at position 40;
  // records are 37 bits, so record 3 starts at bit 7 of byte 53.
  RecordGroupWriter writer;
  // Widths of 32 + 5 + 0 make 37-bit records. Each descriptor takes 8 bytes, so the data starts at
  // 16 + 3 * 8 = 40.
  writer.field(0x100, 32).field(0x220, 5).field(0x310, 0);
  const uint32_t ids[] = {0, 0x12345678, 0, 0xFFFFFFFF};
  for (uint32_t i = 0; i < 4; ++i) writer.record({ids[i], i + 20});
  const std::string body = writer.body();
  // Record 3 starts at bit 3 * 37 = 111, which is bit 7 of data byte 13, body byte 53. Byte 52
  // holds bits 96 to 103, inside record 2's zero id. Record 3's all-ones id runs from the top bit
  // of byte 53 through bit 142, the low seven bits of byte 57.
  EXPECT_EQ(static_cast<uint8_t>(body[52]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>(body[53]) >> 7, 1);
  EXPECT_EQ(static_cast<uint8_t>(body[57]) & 0x7F, 0x7F);
  auto group = CompressedRecords::open(writeGroup(1, writer).string());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->dataOffset(), 40u);
  EXPECT_EQ(group->recordBitsSize(), 37u);
  for (uint32_t i = 0; i < 4; ++i) {
    auto r = group->getRecord(i);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dbId(), ids[i]);
    EXPECT_EQ(r->displayStyle(), i + 20);
  }
}

TEST_F(CompressedRecordsTest, RecordNumberMustBeBelowTheCount) {
  RecordGroupWriter writer;
  writer.field(0x100, 8);
  for (uint32_t i = 0; i < 10; ++i) writer.record({i});
  auto group = CompressedRecords::open(writeGroup(1, writer).string());
  ASSERT_NE(group, nullptr);
  // getSize is the record count from the header.
  EXPECT_EQ(group->getSize(), 10u);
  EXPECT_TRUE(group->getRecord(9));
  // getRecord refuses the count itself and negative numbers.
  EXPECT_FALSE(group->getRecord(10));
  EXPECT_FALSE(group->getRecord(-1));
}

TEST_F(CompressedRecordsTest, MalformedGroupsAreRejected) {
  struct Case {
    const char* reason;
    RecordGroupWriter writer;
  };
  // A valid two-record group, which each case damages in one header field.
  auto base = [] { return RecordGroupWriter().field(0x100, 16).record({1}).record({2}); };
  // Each damaged group must fail with its exact message, both in error and in the log. The cases
  // are a different byte-order mark, a higher version, a 33-bit field, 16 bits of fields in an
  // 8-bit record, and a record count whose data would pass the file's end.
  const Case cases[] = {
      {"Supports only little endian!", base().mark(0xFFFE)},
      {"Invalid version!", base().versionHigh(2)},
      {"Field width is more than 32 bits!", RecordGroupWriter().field(0x100, 33).recordBits(40).record({1})},
      {"Record fields are larger than the record size!", base().recordBits(8)},
      {"Record data runs past the end of the file!", base().recordCount(1000)},
  };
  for (const Case& c : cases) {
    Error error;
    EXPECT_EQ(CompressedRecords::open(writeGroup(1, c.writer).string(), &error), nullptr) << c.reason;
    EXPECT_EQ(error.message, c.reason);
    EXPECT_TRUE(logged(c.reason)) << c.reason;
  }
  // Descriptor table after the record data.
  const std::string crossed = test::ByteWriter().u16(0xFEFF).u8(0).u8(1).u16(24).u16(16).u16(8).u16(0).u32(0).str();
  LocationFileWriter().write(folder() / "0204.dat", crossed);
  EXPECT_EQ(CompressedRecords::open((folder() / "0204.dat").string()), nullptr);
  EXPECT_TRUE(logged("Invalid record group layout!"));
  // A four-byte file must also be refused.
  LocationFileWriter::writeRaw(folder() / "0202.dat", "\xFF\xFE\x00\x01");
  EXPECT_EQ(CompressedRecords::open((folder() / "0202.dat").string()), nullptr);
  Error missing;
  // A group file that does not exist reports error code 1001.
  EXPECT_EQ(CompressedRecords::open((folder() / "0203.dat").string(), &missing), nullptr);
  EXPECT_EQ(missing.code, 1001);
}

// Three 12-bit records fill four bytes and half a fifth: without that last
// partial byte the group is refused, with it the last record reads.
TEST_F(CompressedRecordsTest, TheLastPartialByteOfRecordDataMustBeThere) {
  RecordGroupWriter writer;
  writer.field(0x100, 12).record({1}).record({2}).record({0xABC});
  const std::string body = writer.body();
  const size_t dataOffset = 16 + 8;  // header and one descriptor
  // Three 12-bit records take 36 bits, rounded up to 5 bytes after the 24-byte data offset.
  ASSERT_EQ(body.size(), dataOffset + 5);
  const auto path = LocationFileWriter::path(folder(), 0x02, 1);
  // Dropping data byte 4 removes bits 32 to 35, the top four bits of record 2.
  LocationFileWriter().fileType(0x02).fileIncrement(1).write(path, body.substr(0, body.size() - 1));
  Error error;
  EXPECT_EQ(CompressedRecords::open(path.string(), &error), nullptr);
  EXPECT_EQ(error.message, "Record data runs past the end of the file!");

  LocationFileWriter().fileType(0x02).fileIncrement(1).write(path, body);
  auto group = CompressedRecords::open(path.string());
  ASSERT_NE(group, nullptr);
  auto last = group->getRecord(2);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->dbId(), 0xABCu);
}

TEST_F(CompressedRecordsTest, IndexEntryNamesGroupRecordAndCategory) {
  RecordGroupWriter writer;
  writer.field(0x100, 16).field(0x200, 6);
  for (uint32_t i = 0; i < 4; ++i) writer.record({100 + i, 60});
  writeGroup(5, writer);
  // Index 0 names record 3 of group 5 with category 3, and index 1 names record 0 of group 5 with
  // category 0.
  writeIndex({entry(3, 5, 3), entry(0, 5, 0)});
  RecordReader reader(folder());
  EXPECT_EQ(reader.getCategory(0), 3u);
  EXPECT_EQ(reader.getGroup(0), 5u);
  EXPECT_EQ(reader.getOffset(0), 3u);
  auto r = reader.getRecord(0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dbId(), 103u);
  EXPECT_EQ(r->category(), 3u) << "the index's category wins over the stored one";
  EXPECT_EQ(reader.getFilePath(5), folder() / "0205.dat");
  // The static form opens the folder for this one call and reads index 1, which is record 0 of
  // group 5.
  const auto first = RecordReader::getRecord(folder(), 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->dbId(), 100u);
}

TEST_F(CompressedRecordsTest, InvalidEntriesGiveNoRecord) {
  RecordGroupWriter writer;
  writer.field(0x100, 8);
  for (uint32_t i = 0; i < 10; ++i) writer.record({i});
  writeGroup(1, writer);
  writeGroup(127, writer);
  // Entry by entry: record 10 of a 10-record group, then groups 0, 128, 1023 and 2, none of which
  // has a group file here, and record 9 of group 127, the last record there and the only entry
  // that reads.
  writeIndex({entry(0, 1, 10), entry(0, 0, 0), entry(0, 128, 0), entry(0, 1023, 0), entry(0, 2, 0),
              entry(0, 127, 9)});
  RecordReader reader(folder());
  // Index 6 lies past the six entries, and -1 lies before them.
  for (int64_t n : {0, 1, 2, 3, 4, 6, -1}) {
    RecordPacked record;
    EXPECT_FALSE(reader.getRecord(n, record)) << n;
  }
  EXPECT_TRUE(logged("Invalid record offset or group!"));
  const auto fifth = reader.getRecord(5);
  ASSERT_TRUE(fifth);
  EXPECT_EQ(fifth->dbId(), 9u);
}

TEST_F(CompressedRecordsTest, FailedGroupIsTriedAgain) {
  // The index names group 1 before its file exists.
  writeIndex({entry(0, 1, 0)});
  RecordReader reader(folder());
  EXPECT_FALSE(reader.getRecord(0));
  // The failed open is not kept, so writing the group afterwards lets the same reader read it.
  writeGroup(1, RecordGroupWriter().field(0x100, 8).record({42}));
  auto r = reader.getRecord(0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dbId(), 42u);
}

// A group file that fails on every read (missing, then emptied) is tried
// again and fails each of its records each time, but why it fails is logged
// once for each way it fails, and the records' failures as one counted run.
TEST_F(CompressedRecordsTest, AFailingGroupLogsWhyOnceForEachWayItFails) {
  writeIndex({entry(0, 1, 0), entry(0, 1, 1)});
  RecordReader reader(folder());
  const auto count = [this](const std::string& fragment) {
    const auto lines = logLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  };
  // Six reads alternating between the group's two records, while its file is missing, log "Cannot
  // open" only once.
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(reader.getRecord(i % 2)) << i;
  EXPECT_EQ(count("Cannot open"), 1);

  LocationFileWriter::writeRaw(folder() / "0201.dat", "");  // as a sync tool that truncated it leaves it
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(reader.getRecord(i % 2)) << i;
  // The emptied file is a second way to fail. It logs "Truncated" and "Cannot open" once more,
  // brings the record failure to two lines in all, and adds one "last line repeated 5 times" line,
  // for six log lines over both runs.
  EXPECT_EQ(count("Truncated"), 1);
  EXPECT_EQ(count("Cannot open"), 2);
  EXPECT_EQ(count("Invalid record offset or group!"), 2);
  EXPECT_EQ(count("last line repeated 5 times"), 1);
  EXPECT_EQ(logLines().size(), 6u);

  // Once the group is valid the same reader reads it, so neither failure was kept.
  writeGroup(1, RecordGroupWriter().field(0x100, 8).record({41}).record({42}));
  auto r = reader.getRecord(1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dbId(), 42u);
}

// A group file that opens but whose contents break the format logs its
// reason with the file's name, once however often it is read, and does not
// claim the file could not be opened.
TEST_F(CompressedRecordsTest, AMalformedGroupLogsItsReasonOnlyOnce) {
  auto base = [] { return RecordGroupWriter().field(0x100, 16).record({1}).record({2}); };
  const std::pair<const char*, RecordGroupWriter> cases[] = {
      {"Supports only little endian!", base().mark(0xFFFE)},
      {"Invalid version!", base().versionHigh(2)},
      {"Record data runs past the end of the file!", base().recordCount(1000)},
  };
  const auto count = [this](const std::string& fragment) {
    const auto lines = logLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  };
  writeIndex({entry(0, 1, 0), entry(0, 1, 1)});
  for (const auto& [reason, writer] : cases) {
    SCOPED_TRACE(reason);
    const auto path = writeGroup(1, writer);
    // The expected log line: the reason, then the group file's path in parentheses.
    const std::string logged = std::string(reason) + " (" + path.string() + ")";
    const auto before = count(logged);
    RecordReader reader(folder());
    // A new reader for each case; six reads through it add a single log line.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(reader.getRecord(i % 2)) << i;
    EXPECT_EQ(count(logged), before + 1);
    // A direct open is not held back by the reader's earlier line and logs the reason again.
    EXPECT_EQ(CompressedRecords::open(path.string()), nullptr);
    EXPECT_EQ(count(logged), before + 2);
  }
  // No case was reported as a file that cannot be opened.
  EXPECT_EQ(count("Cannot open"), 0);
}

// Without an index file the reader has no entries and gives no record for index 0.
TEST_F(CompressedRecordsTest, MissingIndexGivesNoRecords) {
  RecordReader reader(folder());
  EXPECT_FALSE(reader.hasIndex());
  EXPECT_EQ(reader.indexSize(), 0u);
  EXPECT_FALSE(reader.getRecord(0));
}

}  // namespace
}  // namespace kestrova
