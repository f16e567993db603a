/*
 * Checks CompressedNumberArray, which unpacks unsigned values packed least significant bit first
 * at a fixed bit width for each level. decompressArray decodes a whole byte span and
 * decompressArrayFromFile a whole file, and both handle several levels of alternating widths. open
 * maps a single-level file for random access through get and getCount. Test arrays come from
 * NumberArrayWriter, whose header fields can be set to bad values so that each rejection and its
 * message can be checked.
 */
#include "engine/CompressedNumberArray.h"

#include "engine/LocationFileError.h"
#include "testkit/LocationFileTest.h"
#include "testkit/NumberArrayWriter.h"

#include <random>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::NumberArrayWriter;
using Values = std::vector<uint32_t>;

// Decodes a body held in memory through the span overload, without any file.
std::optional<Values> decode(const std::string& body, Error* error = nullptr) {
  return CompressedNumberArray::decompressArray(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()), error);
}

class CompressedNumberArrayTest : public test::LocationFileTest {
 protected:
  std::string write(const std::string& body) { return LocationFileTest::write("1100.dat", body); }
  // The array header followed by packed bytes written by hand.
  static std::string handPacked(uint8_t width, uint32_t count, const std::string& packed) {
    // count is set by hand, so the packed bytes need not come from a list of values.
    return NumberArrayWriter().widths({width}).count(count).body() + packed;
  }
};

TEST_F(CompressedNumberArrayTest, DecodesTheBitLayoutLeastSignificantFirst) {
  // At width 12, value 0 is byte 0 plus the low nibble of byte 1 (0x001). Value 1 is the high
  // nibble of byte 1 plus byte 2 shifted left by 4 (0x002). Value 2 is byte 3 plus the low nibble
  // of byte 4 shifted left by 8 (0x403). The last three bytes are padding.
  auto path = write(handPacked(12, 3, std::string("\x01\x20\x00\x03\x04\x00\x00\x00", 8)));
  EXPECT_EQ(CompressedNumberArray::decompressArrayFromFile(path), (Values{0x001, 0x002, 0x403}));
  auto array = CompressedNumberArray::open(path);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->getCount(), 3u);
  EXPECT_EQ(array->get(1), 0x002u);
  EXPECT_EQ(array->get(2), 0x403u);
  // Indexes at or past the count, and negative ones, give 0xFFFFFFFF.
  EXPECT_EQ(array->get(3), 0xFFFFFFFFu);
  EXPECT_EQ(array->get(-1), 0xFFFFFFFFu);
}

TEST_F(CompressedNumberArrayTest, LastValuesMayEndTheFile) {
  // No bytes after the packed values: the window past the end reads as zero.
  auto path = write(handPacked(12, 3, std::string("\x01\x20\x00\x03\x04", 5)));
  EXPECT_EQ(CompressedNumberArray::decompressArrayFromFile(path), (Values{0x001, 0x002, 0x403}));
  auto array = CompressedNumberArray::open(path);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->get(2), 0x403u);
}

TEST_F(CompressedNumberArrayTest, ExtremeWidthsAndCounts) {
  const Values full{0xFFFFFFFF, 0, 0x80000001, 12345};
  // Width 32 keeps every bit, including the top bit and all ones.
  EXPECT_EQ(decode(NumberArrayWriter().widths({32}).values(full).body()), full);
  // Width 0 packs no bits, so five values decode as zeros from the header alone.
  auto zeros = NumberArrayWriter().widths({0}).count(5).body();
  EXPECT_EQ(decode(zeros), Values(5, 0));
  // An array with no count and no values decodes as empty, not as a failure.
  auto empty = NumberArrayWriter().widths({7}).body();
  EXPECT_EQ(decode(empty), Values{});
  auto array = CompressedNumberArray::open(write(zeros));
  ASSERT_TRUE(array);
  EXPECT_EQ(array->get(4), 0u);
}

TEST_F(CompressedNumberArrayTest, TwoLevelsAlternateWidths) {
  const Values pairs{0xFFFFF, 0xABC, 0x12345, 0x001};
  // Values take the widths in turn: 20 bits, then 12, then 20 again.
  auto path = write(NumberArrayWriter().widths({20, 12}).values(pairs).body());
  EXPECT_EQ(CompressedNumberArray::decompressArrayFromFile(path), pairs);
  Error error;
  // open refuses more than one level even though the whole-file decoder reads it.
  EXPECT_FALSE(CompressedNumberArray::open(path, &error));
  EXPECT_EQ(error.message, "Multi-level Compressed Array is supported only in static method!");
}

TEST_F(CompressedNumberArrayTest, RandomAccessEqualsWholeDecoding) {
  std::mt19937 random(7);
  for (uint8_t width = 1; width <= 32; ++width) {
    for (uint32_t count : {1u, 2u, 3u, 31u, 64u, 1001u}) {
      SCOPED_TRACE(testing::Message() << "width " << int(width) << " count " << count);
      Values values(count);
      // Computed in 64 bits so that width 32 gives 0xFFFFFFFF without shifting a 32-bit one by 32.
      const uint64_t limit = (uint64_t{1} << width) - 1;
      for (auto& value : values) value = static_cast<uint32_t>(random() % (limit + 1));
      values.back() = static_cast<uint32_t>(limit);  // the widest value last, at the file's end
      auto path = write(NumberArrayWriter().widths({width}).values(values).body());
      auto decoded = CompressedNumberArray::decompressArrayFromFile(path);
      ASSERT_EQ(decoded, values);
      auto array = CompressedNumberArray::open(path);
      ASSERT_TRUE(array);
      // Every index read through get must match the whole decoding.
      for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(array->get(static_cast<int32_t>(i)), values[i]) << i;
    }
  }
}

TEST_F(CompressedNumberArrayTest, MixedLevelsDecodeLikeTheWriterPacks) {
  std::mt19937 random(11);
  const std::vector<std::vector<uint8_t>> layouts{{3, 32}, {1, 2, 3}, {32, 32, 32, 0}, {5, 17, 9, 1, 32, 0, 13, 31}};
  for (const auto& widths : layouts) {
    Values values(997);
    for (size_t i = 0; i < values.size(); ++i) {
      // Value i uses the width of level i modulo the level count, the order in which the writer
      // packs them.
      const uint8_t width = widths[i % widths.size()];
      // Takes the top width bits of a random word. Width 0 is handled apart because shifting a
      // 32-bit value by 32 is undefined.
      values[i] = width == 0 ? 0 : static_cast<uint32_t>(random()) >> (32 - width);
    }
    EXPECT_EQ(decode(NumberArrayWriter().widths(widths).values(values).body()), values);
  }
}

TEST_F(CompressedNumberArrayTest, HeaderErrors) {
  // bigEndian(1) marks the header as big-endian, which both entry points refuse.
  auto bigEndian = write(NumberArrayWriter().bigEndian(1).values({1, 2}).body());
  EXPECT_FALSE(CompressedNumberArray::decompressArrayFromFile(bigEndian));
  EXPECT_TRUE(logged("Big Endian not supported"));
  Error error;
  EXPECT_FALSE(CompressedNumberArray::open(bigEndian, &error));
  EXPECT_EQ(error.message, "Big Endian not supported");

  auto version = write(NumberArrayWriter().version(2).values({1}).body());
  EXPECT_FALSE(CompressedNumberArray::decompressArrayFromFile(version));
  EXPECT_TRUE(logged("Wrong Version"));
  EXPECT_FALSE(CompressedNumberArray::open(version, &error));
  EXPECT_EQ(error.message, "Wrong Version!");

  // A file that does not exist gives kCannotOpen from open.
  std::string missing = (root() / "missing.dat").string();
  EXPECT_FALSE(CompressedNumberArray::decompressArrayFromFile(missing));
  EXPECT_FALSE(CompressedNumberArray::open(missing, &error));
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
}

TEST_F(CompressedNumberArrayTest, MalformedArraysAreFormatViolations) {
  const Values values{1, 2, 3, 4, 5};
  const std::string good = NumberArrayWriter().widths({3}).values(values).body();
  struct Case {
    const char* name;
    std::string body;
    std::string reason;
  } cases[] = {
      {"truncated header", good.substr(0, 15), "Number array is shorter than its header!"},
      {"no levels", NumberArrayWriter().widths({3}).levels(0).values(values).body(), "Invalid number array levels!"},
      {"nine levels", NumberArrayWriter().widths({3}).levels(9).values(values).body(), "Invalid number array levels!"},
      {"width over 32", NumberArrayWriter().widths({33}).count(1).trailingBytes(8).body(),
       "Invalid number array bit width!"},
      {"values past the end", NumberArrayWriter().widths({3}).headerSize(200).values(values).body().substr(0, 40),
       "Number array values lie past the end of the file!"},
      {"truncated values", good.substr(0, good.size() - 1), "Number array count exceeds its data!"},
      {"huge count", NumberArrayWriter().widths({3}).count(0xFFFFFFFF).values(values).body(),
       "Number array count exceeds its data!"},
      {"huge count of empty values", NumberArrayWriter().widths({0}).count(0xFFFFFFFF).body(),
       "Number array count exceeds its data!"},
  };
  // Each damaged body must fail from memory with its exact reason, and through open as a format
  // violation. Levels of 0 and 9 are refused, while the 8-level layout above decodes. Even
  // zero-width values, which take no bytes, may not claim a count of 0xFFFFFFFF.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    EXPECT_FALSE(decode(c.body, &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    EXPECT_EQ(error.message, c.reason);
    EXPECT_FALSE(CompressedNumberArray::open(write(c.body), &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
  }
}

}  // namespace
}  // namespace kestrova
