/*
 * Checks the row-file reader base through subclasses. A recording subclass keeps each tag and
 * payload the base hands to handleData, and it can reject the file by calling setFormatViolation.
 * Files are built with RowFileWriter or byte by byte and written under one name. They are then
 * opened through a static open that returns null when init fails. The cases cover item order and
 * padding, custom header and first-item offsets, each malformed layout with its exact message, and
 * the base hook when it is not overridden.
 */
#include "engine/CustomRowReader.h"

#include "engine/LocationFileError.h"
#include "testkit/LocationFileTest.h"
#include "testkit/RowFileWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using test::RowFileWriter;

// Records the items it is handed; rejects the file on tag 0xBAD.
class RecordingRowReader : public CustomRowReader {
 public:
  // init's result decides the outcome: on failure the reader is dropped and null returned, with
  // details in `error` when one is passed.
  static std::unique_ptr<RecordingRowReader> open(const std::string& path, Error* error) {
    std::unique_ptr<RecordingRowReader> reader(new RecordingRowReader());
    if (!reader->init(path, nullptr, error)) return nullptr;
    return reader;
  }
  std::vector<std::pair<uint16_t, std::string>> items;

 protected:
  // The item is recorded even when rejected, and the rejection surfaces as init failing with "Bad
  // item!".
  void handleData(uint16_t tag, std::span<const uint8_t> data) override {
    if (tag == 0xBAD) setFormatViolation("Bad item!");
    items.emplace_back(tag, std::string(data.begin(), data.end()));
  }
};

// Leaves handleData as it is, so the base hook runs for each item.
class BaseRowReader : public CustomRowReader {
 public:
  static std::unique_ptr<BaseRowReader> open(const std::string& path) {
    std::unique_ptr<BaseRowReader> reader(new BaseRowReader());
    if (!reader->init(path, nullptr, nullptr)) return nullptr;
    return reader;
  }
};

class CustomRowReaderTest : public test::LocationFileTest {
 protected:
  // Each call overwrites the same file.
  std::string write(const std::string& body) { return LocationFileTest::write("0100.dat", body); }
};

TEST_F(CustomRowReaderTest, HandsItemsInFileOrder) {
  // Items of 5, 0, 4 and 1 bytes exercise padding after uneven sizes, and the custom value 77 is
  // read back from the header.
  auto path = write(RowFileWriter().customValue(77).item(1, "five!").item(2, "").item(3, "abcd").item(4, "x").body());
  auto reader = RecordingRowReader::open(path, nullptr);
  ASSERT_TRUE(reader);
  using Items = std::vector<std::pair<uint16_t, std::string>>;
  EXPECT_EQ(reader->items, (Items{{1, "five!"}, {2, ""}, {3, "abcd"}, {4, "x"}}));
  EXPECT_EQ(reader->getCustomValue(), 77);
  EXPECT_EQ(reader->getVersion(), 0x0100);
}

TEST_F(CustomRowReaderTest, PaddingFollowsTheDataSize) {
  // Written by hand: a 5-byte item is followed by 3 bytes of padding, a
  // 0-byte item by nothing, and the item header is 6 bytes long.
  std::string body("\xFF\xFE\x00\x01\x0C\x00\x06\x00\x03\x00\x00\x00", 12);
  body += std::string("\x01\x00\x05\x00??", 6) + "hello" + std::string(3, '\0');
  body += std::string("\x02\x00\x00\x00??", 6);
  // The last item, two bytes long, has no padding after it and still reads, so the file may end
  // right after the final item's data.
  body += std::string("\x03\x00\x02\x00??", 6) + "ok";
  auto reader = RecordingRowReader::open(write(body), nullptr);
  ASSERT_TRUE(reader);
  using Items = std::vector<std::pair<uint16_t, std::string>>;
  EXPECT_EQ(reader->items, (Items{{1, "hello"}, {2, ""}, {3, "ok"}}));
}

TEST_F(CustomRowReaderTest, ItemHeadersLongerThanFourAndALaterFirstItem) {
  // A 12-byte item header and a first item at offset 40 must be honoured, not replaced by the
  // writer's defaults.
  auto body = RowFileWriter().itemHeaderSize(12).firstItemOffset(40).item(9, "abc").item(10, "defgh").body();
  auto reader = RecordingRowReader::open(write(body), nullptr);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->items.size(), 2u);
  EXPECT_EQ(reader->items[1], (std::pair<uint16_t, std::string>{10, "defgh"}));
}

TEST_F(CustomRowReaderTest, MalformedFilesAreFormatViolations) {
  const std::string good = RowFileWriter().item(1, "abc").item(2, "defg").body();
  struct Case {
    const char* name;
    std::string body;
    std::string reason;
  } cases[] = {
      {"wrong mark", RowFileWriter().mark(0xFFFE).body(), "Only little Endian is supported!"},
      {"wrong version", RowFileWriter().version(0x0200).body(), "Wrong Version!"},
      {"empty body", "", "Row file is shorter than its header!"},
      {"truncated header", good.substr(0, 11), "Row file is shorter than its header!"},
      {"truncated item data", good.substr(0, good.size() - 2), "Row file item lies past the end of the file!"},
      {"huge item count", RowFileWriter().itemCount(0xFFFF).item(1, "a").body(),
       "Row file item lies past the end of the file!"},
      {"item size past the end", RowFileWriter().itemWithSize(1, 0xFFFF, "abc").body(),
       "Row file item lies past the end of the file!"},
      {"first item past the end", RowFileWriter().firstItemOffset(0xFFF0).item(1, "a").body().substr(0, 64),
       "Row file item lies past the end of the file!"},
      {"item header below four", RowFileWriter().itemHeaderSize(2).item(1, "a").body(),
       "Row file item header is shorter than four bytes!"},
      {"rejected by the subclass", RowFileWriter().item(0xBAD, "x").body(), "Bad item!"},
  };
  // Every case must fail to open with kFormatViolation, the exact message and a log line. Huge
  // counts, sizes or offsets all end in the same past-the-end message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    EXPECT_FALSE(RecordingRowReader::open(write(c.body), &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    EXPECT_EQ(error.message, c.reason);
    EXPECT_TRUE(logged(c.reason));
  }
}

TEST_F(CustomRowReaderTest, BaseHookLogs) {
  // The base hook logs but does not fail, so open still returns a reader.
  EXPECT_TRUE(BaseRowReader::open(write(RowFileWriter().item(1, "a").body())));
  EXPECT_TRUE(logged("This method needs to be defined in the sub-class"));
}

}  // namespace
}  // namespace kestrova
