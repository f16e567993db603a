/*
 * Checks the static little-endian number readers of DataReader, their width checks, and text
 * decoding through an opened reader's code page. PlainDataReader only makes the protected init
 * reachable so that a reader can be opened over a bare location file. Wrong widths give zero or an
 * empty array plus a log line, never an error.
 */
#include "engine/DataReader.h"

#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"

#include <string>

namespace kestrova {
namespace {

// Exposes the protected opening of the base class.
class PlainDataReader : public DataReader {
 public:
  // This mirrors the other test readers: construct, init, and return nullptr on failure so the
  // Error is all the caller sees.
  static std::unique_ptr<PlainDataReader> open(const std::string& path, std::shared_ptr<const StringManager> manager,
                                               Error* error) {
    std::unique_ptr<PlainDataReader> reader(new PlainDataReader());
    if (!reader->init(path, std::move(manager), error)) return nullptr;
    return reader;
  }
};

class DataReaderTest : public test::PlatformTest {};

// Nine bytes, so a 9-byte integer array has two whole integers and one byte left over.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST_F(DataReaderTest, ReadsNumbersByWidth) {
  struct Case {
    size_t size;
    uint32_t value;
  } cases[] = {{0, 0}, {1, 0x01}, {2, 0x0201}, {3, 0x030201}, {4, 0x04030201}};
  // Bytes are read least significant first: width 3 gives 0x030201, and width 0 gives 0.
  for (const auto& c : cases) EXPECT_EQ(DataReader::readNumber(kBytes, c.size), c.value) << c.size;
  EXPECT_EQ(DataReader::readUnsignedShort(kBytes), 0x0201);
  EXPECT_EQ(DataReader::readInteger(kBytes, 4), 0x04030201u);
  EXPECT_EQ(DataReader::readLongLong(kBytes, 8), 0x0807060504030201ull);
  const uint8_t high[] = {0xFF, 0xFF, 0xFF};
  // All three bytes set give 0xFFFFFF, so no sign is carried into the fourth byte.
  EXPECT_EQ(DataReader::readNumber(high, 3), 0xFFFFFFu);
}

TEST_F(DataReaderTest, WrongWidthsGiveZeroAndALogLine) {
  EXPECT_EQ(DataReader::readNumber(kBytes, 5), 0u);
  EXPECT_TRUE(logged("Number cannot be larger than four bytes!"));
  EXPECT_EQ(DataReader::readInteger(kBytes, 3), 0u);
  EXPECT_TRUE(logged("Integer must be four bytes!"));
  EXPECT_EQ(DataReader::readLongLong(kBytes, 4), 0u);
  EXPECT_TRUE(logged("Long must be eight bytes!"));
  EXPECT_TRUE(DataReader::readIntegerArray(kBytes, 3).empty());
  EXPECT_TRUE(logged("Invalid Integer Array!"));
}

TEST_F(DataReaderTest, ReadsArrays) {
  // The ninth byte does not finish a third integer and is dropped, whereas 3 bytes (less than one
  // integer) are rejected above.
  EXPECT_EQ(DataReader::readIntegerArray(kBytes, 9), (std::vector<uint32_t>{0x04030201, 0x08070605}));
  EXPECT_EQ(DataReader::readUnsignedCharArray(kBytes, 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(DataReaderTest, ReadsTextsThroughTheCodePage) {
  auto path = (root() / "0100.dat").string();
  test::LocationFileWriter().write(path, "");
  auto reader = PlainDataReader::open(path, nullptr, nullptr);
  ASSERT_TRUE(reader);
  const uint8_t text[] = {'a', 'b', 0xE9, 0, 'z'};
  // The high byte is turned into a two-byte UTF-8 sequence by the code page, and reading stops at
  // the first zero, so 'z' is never reached.
  EXPECT_EQ(reader->readString(text, 5), "ab\xC3\xA9");  // stops at the zero byte
  const uint8_t full[] = {'w', 'i', 'd', 'e'};
  EXPECT_EQ(reader->readString(full, 4), "wide");  // no zero: exactly the width
  EXPECT_EQ(reader->readString(full, 2), "wi");
}

TEST_F(DataReaderTest, FailedOpenPassesTheErrorThrough) {
  auto path = (root() / "0700.dat").string();
  // A location file written with version 0x0300 cannot be opened. The failed open's code reaches
  // the caller unchanged and a log line names the path.
  test::LocationFileWriter().version(0x0300).write(path, "");
  Error error;
  EXPECT_FALSE(PlainDataReader::open(path, nullptr, &error));
  EXPECT_EQ(error.code, 1003);
  EXPECT_TRUE(logged("Cannot open " + path + " file for reading"));
}

}  // namespace
}  // namespace kestrova
