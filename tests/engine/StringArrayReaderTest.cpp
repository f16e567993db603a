/*
 * Tests StringArrayReader on string-array files built by test::StringArrayWriter in a temporary
 * location. Texts are converted through a shared StringManager. The writer returns string numbers.
 * Header settings offsetStart, offsetMultiply and maxStringLength decide how the reader turns
 * those numbers into bytes. get converts through the code page, getRaw returns the file's bytes,
 * and getData returns the byte span, or nothing when the number is out of range. Malformed files
 * fail to open with kFormatViolation and an exact message.
 */
#include "engine/StringArrayReader.h"

#include "engine/LocationFileError.h"
#include "testkit/FlatNumberFileWriter.h"
#include "testkit/LocationFileTest.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/StringArrayWriter.h"

#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::StringArrayWriter;

// Every body is written under the same file name. manager_ is default-built, and a test may
// replace it before calling open.
class StringArrayReaderTest : public test::LocationFileTest {
 protected:
  std::string write(const std::string& body) { return LocationFileTest::write("2100.dat", body); }
  std::unique_ptr<StringArrayReader> open(const std::string& body, Error* error = nullptr) {
    return StringArrayReader::open(write(body), manager_, error);
  }
  std::shared_ptr<const StringManager> manager_ = std::make_shared<StringManager>();
};

// With offsetStart(1), a string number is a byte offset: "Smith" is at 1, so smith + 2 = 3 gives
// "ith". Offset 0 lies before the data, so getData is empty and get and getRaw return "".
TEST_F(StringArrayReaderTest, StringNumbersAreByteOffsets) {
  StringArrayWriter writer;
  writer.offsetStart(1);
  const uint32_t smith = writer.add("Smith");
  const uint32_t jones = writer.add("Jones");
  auto reader = open(writer.body());
  ASSERT_TRUE(reader);
  EXPECT_EQ(smith, 1u);
  EXPECT_EQ(reader->get(smith), "Smith");
  EXPECT_EQ(reader->get(jones), "Jones");
  EXPECT_EQ(reader->get(smith + 2), "ith");  // any byte offset starts a string
  EXPECT_FALSE(reader->getData(0));          // before offsetStart
  EXPECT_EQ(reader->getRaw(0), "");
  EXPECT_EQ(reader->get(0), "");
}

// With offsetMultiply(8), a number counts 8-byte slots: "Home" is 0, "Mobile" 1, "Fax" 2. Slot 3
// is past the end, and negative or huge numbers are refused.
TEST_F(StringArrayReaderTest, SlotsOfOffsetMultiplyBytes) {
  StringArrayWriter writer;
  writer.offsetMultiply(8).maxStringLength(8);
  writer.add("Home");
  const uint32_t mobile = writer.add("Mobile");
  const uint32_t fax = writer.add("Fax");
  auto reader = open(writer.body());
  ASSERT_TRUE(reader);
  EXPECT_EQ(mobile, 1u);
  EXPECT_EQ(reader->get(mobile), "Mobile");
  EXPECT_EQ(reader->get(fax), "Fax");
  EXPECT_FALSE(reader->getData(3));
  EXPECT_FALSE(reader->getData(-1));
  EXPECT_FALSE(reader->getData(int64_t{1} << 40));
}

// A cap of 4 bytes turns "Washington" into "Wash". Offset 9 is the data's last letter: only two
// bytes remain there, and getRaw gives "n" from them.
TEST_F(StringArrayReaderTest, ReadsAtMostMaxStringLength) {
  StringArrayWriter writer;
  writer.maxStringLength(4);
  const uint32_t text = writer.add("Washington");
  auto reader = open(writer.body());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->getRaw(text), "Wash");
  auto data = reader->getData(text);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size(), 4u);
  // The last string: fewer bytes when the data ends first.
  const auto last = reader->getData(9);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->size(), 2u);
  EXPECT_EQ(reader->getRaw(9), "n");
}

// The code page's first upper-half entry converts byte 0x80 in get. getRaw keeps the raw byte, so
// only get goes through the manager.
TEST_F(StringArrayReaderTest, TextsGoThroughTheCodePage) {
  auto codePage = (root() / "0400.dat").string();
  std::vector<char16_t> upper(128, u'?');
  upper[0] = u'\u05E9';
  test::LocationFileWriter().write(codePage, test::FlatNumberFileWriter::codePage(upper));
  manager_ = StringManager::create(codePage, (root() / "0600.dat").string());
  StringArrayWriter writer;
  const uint32_t text = writer.add("\x80-1");
  auto reader = open(writer.body());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->get(text), "\xD7\xA9-1");
  EXPECT_EQ(reader->getRaw(text), "\x80-1");
}

// Each case breaks one header field or cuts the file. 19 bytes is less than a header. A length of
// 0xFFFFFFFF, and a header size of 0xFFFF with 30 bytes, both put the data past the file's end.
TEST_F(StringArrayReaderTest, MalformedFilesAreFormatViolations) {
  StringArrayWriter good;
  good.add("Alpha");
  good.add("Beta");
  const std::string body = good.body();
  struct Case {
    const char* name;
    std::string body;
    std::string reason;
  } cases[] = {
      {"wrong mark", StringArrayWriter().mark(0).body(), "Only littleEndian is supported!"},
      {"wrong version", StringArrayWriter().version(0x0201).body(), "Invalid version!"},
      {"wrong kind", StringArrayWriter().kind(2).body(), "Misconfigured String Array!"},
      {"truncated header", body.substr(0, 19), "String array is shorter than its header!"},
      {"truncated data", body.substr(0, body.size() - 1), "String array data lies past the end of the file!"},
      {"huge length", StringArrayWriter().length(0xFFFFFFFF).body(), "String array data lies past the end of the file!"},
      {"data past the end", StringArrayWriter().headerSize(0xFFFF).body().substr(0, 30),
       "String array data lies past the end of the file!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    EXPECT_FALSE(open(c.body, &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    EXPECT_EQ(error.message, c.reason);
  }
  // A file that does not exist gets its own code, kCannotOpen, rather than kFormatViolation.
  Error error;
  EXPECT_FALSE(StringArrayReader::open((root() / "missing.dat").string(), manager_, &error));
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
}

}  // namespace
}  // namespace kestrova
