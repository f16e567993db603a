/*
 * Checks NumberArrayReader on flat number files made by FlatNumberFileWriter. Values one to four
 * bytes wide read back masked to their width, and indices outside the held values read as
 * 0xFFFFFFFF. readFully gives the raw little-endian bytes, and widths above four read 0 with a
 * logged message. A bad mark, a bad version or a short header makes open fail with a
 * format-violation error and its message.
 */
#include "engine/NumberArrayReader.h"

#include "engine/LocationFileError.h"
#include "testkit/FlatNumberFileWriter.h"
#include "testkit/LocationFileTest.h"

#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::FlatNumberFileWriter;

class NumberArrayReaderTest : public test::LocationFileTest {
 protected:
  std::string write(const std::string& body) { return LocationFileTest::write("3600.dat", body); }
};

TEST_F(NumberArrayReaderTest, ReadsValuesOfEveryWidth) {
  const std::vector<uint32_t> values{0, 1, 0xFF, 0xABCDEF, 0xFFFFFFFF};
  for (uint16_t width = 1; width <= 4; ++width) {
    SCOPED_TRACE(width);
    auto reader = NumberArrayReader::open(write(FlatNumberFileWriter().variableSize(width).values(values).body()));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->getCount(), values.size());
    // Width 2 gives mask 0xFFFF, so 0xABCDEF reads back as 0xCDEF; width 4 is handled separately
    // because shifting 1u by 32 bits is undefined.
    const uint32_t mask = width == 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1;
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(reader->get(static_cast<int64_t>(i)), values[i] & mask);
    EXPECT_EQ(reader->get(-1), 0xFFFFFFFFu);
    EXPECT_EQ(reader->get(static_cast<int64_t>(values.size())), 0xFFFFFFFFu);
  }
}

TEST_F(NumberArrayReaderTest, ReadFullyGivesTheRawValueBytes) {
  auto reader = NumberArrayReader::open(write(FlatNumberFileWriter().headerSize(16).variableSize(2).values({0x0102, 0x0304}).body()));
  ASSERT_TRUE(reader);
  // Values are stored low byte first: 0x0102 becomes 02 01.
  EXPECT_EQ(reader->readFully(), (std::vector<uint8_t>{0x02, 0x01, 0x04, 0x03}));
  EXPECT_EQ(reader->valueBytesSize(), 4u);
  // readFully(n) stops at n bytes, and any n at or above the four value bytes gives the whole
  // body.
  EXPECT_EQ(reader->readFully(3), (std::vector<uint8_t>{0x02, 0x01, 0x04}));  // only what is asked for
  EXPECT_EQ(reader->readFully(100), reader->readFully());
  EXPECT_EQ(reader->get(1), 0x0304u);
}

TEST_F(NumberArrayReaderTest, ValuesTheFileDoesNotHoldAreAbsent) {
  // The header claims 1000 values but the body holds two, so index 2 and beyond read as absent.
  auto reader = NumberArrayReader::open(write(FlatNumberFileWriter().variableSize(4).count(1000).values({5, 6}).body()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->get(1), 6u);
  EXPECT_EQ(reader->get(2), 0xFFFFFFFFu);
  EXPECT_EQ(reader->get(999), 0xFFFFFFFFu);
  // A 0xFFFF-byte header puts the values past the end of the file; open still succeeds, but
  // nothing can be read.
  auto pastEnd = NumberArrayReader::open(write(FlatNumberFileWriter().headerSize(0xFFFF).count(3).body()));
  ASSERT_TRUE(pastEnd);
  EXPECT_EQ(pastEnd->get(0), 0xFFFFFFFFu);
  EXPECT_TRUE(pastEnd->readFully() == std::vector<uint8_t>());
}

TEST_F(NumberArrayReaderTest, WidthAboveFourReadsZero) {
  auto reader = NumberArrayReader::open(write(FlatNumberFileWriter().variableSize(5).count(1).rawValueBytes("abcde").body()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->get(0), 0u);
  EXPECT_TRUE(logged("Number cannot be larger than four bytes!"));
}

TEST_F(NumberArrayReaderTest, MalformedHeadersAreFormatViolations) {
  struct Case {
    const char* name;
    std::string body;
    std::string reason;
  } cases[] = {
      {"wrong mark", FlatNumberFileWriter().mark(0x1234).body(), "Only littleEndian is supported!"},
      {"wrong version", FlatNumberFileWriter().version(0x0200).body(), "Invalid version!"},
      {"truncated header", FlatNumberFileWriter().body().substr(0, 11), "Flat number file is shorter than its header!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    EXPECT_FALSE(NumberArrayReader::open(write(c.body), &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    EXPECT_EQ(error.message, c.reason);
  }
}

}  // namespace
}  // namespace kestrova
