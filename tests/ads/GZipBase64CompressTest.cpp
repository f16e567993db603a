/*
 * Tests GZipBase64Compress: Base64 encoding with padding and no line breaks, and gzip compression
 * checked by decompressing with the test GzipReader. It also covers the two inputs that yield no
 * result, empty input and one-byte input whose gzip form outgrows its buffer, together with the
 * messages logged for each.
 */
#include "ads/GZipBase64Compress.h"
#include "testkit/GzipReader.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

class GZipBase64CompressTest : public test::PlatformTest {};

TEST_F(GZipBase64CompressTest, Base64PadsToFourCharacters) {
  // Padding rules shown here: 1 input byte gives two "=", 2 bytes give one, 3 bytes give none. The
  // last case adds bytes above 0x7F and a zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(GZipBase64Compress::Base64Encode(bytes), text);
  const std::string long64 = GZipBase64Compress::Base64Encode(std::string(3000, 'x'));
  // 3000 bytes are 1000 groups of three, each written as four characters, which makes 4000.
  EXPECT_EQ(long64.size(), 4000u);
  EXPECT_EQ(long64.find('\n'), std::string::npos) << "no line breaks";
}

TEST_F(GZipBase64CompressTest, GzipRoundTripsAndRefusesEmptyInput) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "<row><_id>" + std::to_string(i) + "</_id><action>view</action></row>\n";
  const auto compressed = GZipBase64Compress::gzipData(text);
  ASSERT_TRUE(compressed);
  EXPECT_EQ(compressed->substr(0, 2), "\x1f\x8b") << "gzip header";
  // The 2000 near-identical rows must shrink to under a fifth of their size.
  EXPECT_LT(compressed->size(), text.size() / 5);
  EXPECT_EQ(test::GzipReader::gunzip(*compressed), text);
  // The Base64 form must decode back to the same text through the reader used for uploads.
  EXPECT_EQ(test::GzipReader::decodeUpload(*GZipBase64Compress::gzipBase64Data(text)), text);

  // Empty input yields no value and logs an error.
  EXPECT_FALSE(GZipBase64Compress::gzipData(""));
  EXPECT_TRUE(logged("gzipData: Error: Can't compress an empty or null NSData object."));
}

TEST_F(GZipBase64CompressTest, ShortInputThatOutgrowsTheBufferGivesNone) {
  // 1 byte gets a 13-byte buffer; its gzip form needs 21.
  EXPECT_FALSE(GZipBase64Compress::gzipData("a"));
  // The Base64 variant also yields nothing for this input.
  EXPECT_FALSE(GZipBase64Compress::gzipBase64Data("a"));
  EXPECT_TRUE(logged("Ran out of output buffer for writing compressed bytes."));
}

}  // namespace
}  // namespace kestrova
