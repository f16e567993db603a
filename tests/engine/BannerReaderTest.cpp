/*
 * Tests BannerReader and BannerImagesReader over files that test writers place under the fixture
 * root. The banner table has numbers and text bytes scrambled with a key stored in the table, and
 * its text columns point into a string file; an image table is keyed by banner id. The reader is
 * opened from the three paths, and each get(row) joins a table row with its strings and image rows
 * into a BannerInfo. The tests cover unscrambling, missing files, rows outside the table, columns
 * too wide for their kind, and malformed tables, which fail open with a format violation.
 */
#include "engine/BannerReader.h"

#include "engine/LocationFileError.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/ScrambledBannerWriter.h"
#include "testkit/StringArrayWriter.h"
#include "testkit/TableFileWriter.h"

#include <string>

namespace kestrova {
namespace {

using test::BannerRow;
using test::ScrambledBannerWriter;
using test::TableFileWriter;

class BannerReaderTest : public test::PlatformTest {
 protected:
  // Each file type number maps to one path under root; open always uses the same three types, so a
  // test replaces a file by writing its type again.
  std::string path(uint8_t type) const { return test::LocationFileWriter::path(root(), type).string(); }
  void write(uint8_t type, const std::string& body) { test::LocationFileWriter().fileType(type).write(path(type), body); }
  std::unique_ptr<BannerReader> open(Error* error = nullptr) {
    // error may be null; only the tests that check the failure reason pass one.
    return BannerReader::open(path(0x54), path(0x55), path(0x56), nullptr, error);
  }
  // An image table row: banner id, width, height, file name.
  void writeImages(const std::vector<std::tuple<uint64_t, uint64_t, uint64_t, std::string>>& rows) {
    TableFileWriter table;
    // Column widths are 2 bytes for each number and 16 for the file name.
    table.column(0x0101, 2).column(0x0301, 2).column(0x0302, 2).column(0x0601, 16);
    for (const auto& [id, width, height, name] : rows) table.row({id, width, height, name});
    write(0x56, table.body());
  }
  static BannerRow sampleBanner() {
    BannerRow row;
    row.id = 31;
    row.dbId = 4;
    row.phone = 2125550100;
    row.showValue = 3;
    row.showHomeScreen = 1;
    // Zero entries among the matching phones are dropped on reading, leaving only 5551234.
    row.matchingPhones = {0, 5551234, 0};
    row.lineOne = "Joe's Pizza";
    row.lineTwo = "Open late";
    row.backColor = 0x00FF00;
    row.textColorOne = 0x0000FF;
    row.textColorTwo = 0x123456;
    return row;
  }
};

TEST_F(BannerReaderTest, UnscramblesEveryColumn) {
  // 0x5A is the key that the reader later reports.
  ScrambledBannerWriter(0x5A).banner(sampleBanner()).write(root());
  // Two image rows for banner 31, one of each width, fill both image slots.
  writeImages({{31, 320, 50, "joe320.png"}, {31, 480, 50, "joe480.png"}});
  auto reader = open();
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->getEncrypterValue(), 0x5A);
  ASSERT_EQ(reader->getCount(), 1u);
  const auto banner = reader->get(0);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->id(), 31);
  EXPECT_EQ(banner->dbId(), 4);
  EXPECT_EQ(banner->phone(), 2125550100u);
  EXPECT_EQ(banner->showValue(), 3);
  EXPECT_TRUE(banner->showHomeScreen());
  EXPECT_EQ(banner->matchingPhoneNumbers(), (std::vector<uint64_t>{5551234}));
  EXPECT_EQ(banner->lineOne(), "Joe's Pizza");
  EXPECT_EQ(banner->lineTwo(), "Open late");
  EXPECT_EQ(banner->backColor(), 0x00FF00);
  EXPECT_EQ(banner->textColorOne(), 0x0000FF);
  EXPECT_EQ(banner->textColorTwo(), 0x123456);
  EXPECT_EQ(banner->bannerImageInfo().bannerId(), 31);
  EXPECT_EQ(banner->bannerImageInfo().image320(), "joe320.png");
  EXPECT_EQ(banner->bannerImageInfo().image480(), "joe480.png");
  // description joins line one, line two and the phone with " | ".
  EXPECT_EQ(banner->description(), "Joe's Pizza | Open late | 2125550100");
}

TEST_F(BannerReaderTest, ByteUnscrambling) {
  struct Case {
    uint16_t key;
    uint8_t stored;
    uint8_t plain;
  } cases[] = {
      {0x5A, 0x1B, 0x41},   // 'A'
      {0x5A, 0x5A, 0x5A},   // the key itself stays
      {0x5A, 0x00, 0x00},   // zero survives
      {0x15A, 0x1B, 0x41},  // only the low byte scrambles
      {0x15A, 0x5A, 0x00},  // no byte equals a key above 255
      {0x00, 0x41, 0x41},
  };
  // With a key above 255, a stored byte equal to the key's low byte is not kept and unscrambles to
  // zero; that zero is what ends a string in the next test.
  for (const Case& c : cases) {
    EXPECT_EQ(BannerReader::unscramble(c.stored, c.key), c.plain) << std::hex << c.key << " " << int{c.stored};
  }
}

TEST_F(BannerReaderTest, StoredTextBytesAsTheFileHoldsThem) {
  // Hand-made stored bytes: 0x1B reads as 'A'; with k = 0x15A a stored 0x5A ends the text.
  test::StringArrayWriter texts;
  // The string file holds one three-byte entry; add returns the value the row stores to point at
  // it.
  const uint32_t first = texts.add(std::string("\x1B\x5A\x1B", 3));
  write(0x55, texts.body());
  for (uint16_t key : {uint16_t{0x5A}, uint16_t{0x15A}}) {
    // Two text columns: the first points at the entry, and the second at 999, which the string
    // file does not hold.
    auto table = TableFileWriter().customValue(key).column(0x0501, 2).column(0x0502, 2)
                     .row({ScrambledBannerWriter::scrambledNumber(first, 2, key),
                           ScrambledBannerWriter::scrambledNumber(999, 2, key)});
    write(0x54, table.body());
    auto reader = open();
    ASSERT_TRUE(reader);
    const auto banner = reader->get(0);
    ASSERT_TRUE(banner);
    // With 0x5A the middle byte equals the key and stays 'Z'; with 0x15A it becomes zero and the
    // text stops after 'A'.
    EXPECT_EQ(banner->lineOne(), key == 0x5A ? "AZA" : "A") << key;
    EXPECT_EQ(banner->lineTwo(), "");  // no such string
  }
}

TEST_F(BannerReaderTest, ImageSizes) {
  BannerRow onlySmall = sampleBanner();
  onlySmall.id = 1;
  BannerRow onlyLarge = sampleBanner();
  onlyLarge.id = 2;
  BannerRow noImage = sampleBanner();
  noImage.id = 3;
  ScrambledBannerWriter(0x33).banner(onlySmall).banner(onlyLarge).banner(noImage).write(root());
  // Among these rows, only 320x50 and 480x50 fill a slot; 480x60 and 640x100 fill neither, and
  // banner 3 has no image rows at all.
  writeImages({{1, 320, 50, "old.png"}, {1, 320, 50, "new.png"}, {2, 640, 100, "huge.png"}, {2, 480, 60, "tall.png"}});
  auto reader = open();
  ASSERT_TRUE(reader);
  const auto small = reader->get(0);
  EXPECT_EQ(small->bannerImageInfo().image320(), "new.png");  // a later row replaces
  EXPECT_EQ(small->bannerImageInfo().image480(), std::nullopt);
  const auto large = reader->get(1);
  EXPECT_EQ(large->bannerImageInfo().image320(), std::nullopt);
  EXPECT_EQ(large->bannerImageInfo().image480(), std::nullopt);
  EXPECT_EQ(reader->get(2)->bannerImageInfo(), BannerImageInfo());
}

TEST_F(BannerReaderTest, ImageTableQueries) {
  writeImages({{7, 320, 50, "a.png"}, {9, 480, 50, "b.png"}});
  // The image table can be opened on its own, with a null second argument.
  auto images = BannerImagesReader::open(path(0x56), nullptr);
  ASSERT_TRUE(images);
  // getIdfromRecord takes a row index and returns that row's banner id, or 0 for a row that does
  // not exist.
  EXPECT_EQ(images->getIdfromRecord(1), 9);
  EXPECT_EQ(images->getIdfromRecord(2), 0);
  EXPECT_EQ(images->getId(), 9);  // the row read last
  EXPECT_EQ(images->getName(), "b.png");
  EXPECT_EQ(images->getWidth(), 480);
  EXPECT_EQ(images->getHeight(), 50);
  // get looks up by banner id and returns null for an id with no rows.
  ASSERT_TRUE(images->get(7));
  EXPECT_EQ(images->get(7)->image320(), "a.png");
  EXPECT_EQ(images->get(8), nullptr);
}

TEST_F(BannerReaderTest, RowOutsideTheTableIsAnEmptyBanner) {
  ScrambledBannerWriter(0x5A).banner(sampleBanner()).write(root());
  auto reader = open();
  ASSERT_TRUE(reader);
  // Row 1 lies past the single row and -1 lies before the first; both give a default banner rather
  // than null.
  for (int64_t row : {int64_t{1}, int64_t{-1}}) {
    const auto banner = reader->get(row);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->id(), 0);
    EXPECT_EQ(banner->lineOne(), "");
    EXPECT_TRUE(banner->matchingPhoneNumbers().empty());
    EXPECT_EQ(banner->bannerImageInfo(), BannerImageInfo());
  }
}

TEST_F(BannerReaderTest, BannersWithoutTextOrImageFiles) {
  ScrambledBannerWriter(0x5A).banner(sampleBanner()).write(root());
  // Without the string file, the reader still opens but reports kCannotOpen. Banners keep their
  // numbers, their text is empty, and with no image file written their image info is the default.
  std::filesystem::remove(path(0x55));
  Error error;
  auto reader = open(&error);
  ASSERT_TRUE(reader);
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
  const auto banner = reader->get(0);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->id(), 31);
  EXPECT_EQ(banner->lineOne(), "");
  EXPECT_EQ(banner->bannerImageInfo(), BannerImageInfo());
}

TEST_F(BannerReaderTest, ColumnsTooWideForTheirKindFailTheRead) {
  struct Case {
    uint16_t tag;
    uint16_t width;
    const char* reason;
  } cases[] = {
      {0x0101, 5, "Number cannot be more than 4!"},
      {0x0601, 6, "Number cannot be more than 4!"},
      {0x0501, 5, "Number cannot be more than 4!"},
      {0x0201, 9, "Long cannot be more than 8!"},
      {0x0403, 12, "Long cannot be more than 8!"},
  };
  // Each case makes one column wider than its kind allows. open still succeeds, and the failure
  // surfaces on get, with the reason both returned and logged.
  for (const Case& c : cases) {
    write(0x54, TableFileWriter().customValue(0x5A).column(0x0102, 4).column(c.tag, c.width)
                    .row({uint64_t{1}, uint64_t{2}}).body());
    auto reader = open();
    ASSERT_TRUE(reader);
    Error error;
    EXPECT_FALSE(reader->get(0, &error)) << c.tag;
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    EXPECT_EQ(error.message, c.reason);
    EXPECT_TRUE(logged(c.reason));
  }
}

TEST_F(BannerReaderTest, MalformedTablesAreFormatViolations) {
  // good is a valid banner table body. The cases cut it to 10 bytes or drop its last byte, claim a
  // huge row count with and without a zero row size, use a row size of 7, or claim 0x1000 columns.
  // Each case must fail open in both readers.
  const std::string good = ScrambledBannerWriter(0x5A).banner(sampleBanner()).tableBody();
  auto sample = [] {
    return TableFileWriter().customValue(0x5A).column(0x0101, 4).column(0x0501, 4).row({uint64_t{1}, uint64_t{1}});
  };
  const std::string cases[] = {
      good.substr(0, 10),
      good.substr(0, good.size() - 1),
      sample().rowCount(0xFFFFFFFF).body(),
      sample().rowSize(0).rowCount(0xFFFFFFFF).body(),
      sample().rowSize(7).body(),
      sample().columnCount(0x1000).body(),
  };
  for (const std::string& body : cases) {
    write(0x54, body);
    Error error;
    EXPECT_FALSE(open(&error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    write(0x56, body);
    EXPECT_FALSE(BannerImagesReader::open(path(0x56), nullptr));
  }
}

TEST_F(BannerReaderTest, BannerInfoValues) {
  // The third argument is the phone, as description shows; no matching phones are given.
  BannerInfo made(5, 6, 7, 8, true, "one", "two", 0x010203, 0x040506, 0x070809);
  EXPECT_EQ(made.description(), "one | two | 7");
  EXPECT_TRUE(made.matchingPhoneNumbers().empty());
  // A copy is independent of the original: changing its line leaves the original unchanged.
  BannerInfo copy(made);
  copy.setLineOne("changed");
  EXPECT_EQ(made.lineOne(), "one");
  EXPECT_EQ(copy.textColorTwo(), 0x070809);
  EXPECT_TRUE(copy.showHomeScreen());
}

}  // namespace
}  // namespace kestrova
