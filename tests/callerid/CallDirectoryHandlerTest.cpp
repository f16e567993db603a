/*
 * Tests the caller-ID extension handler, which reads the scrambled list file and fills a
 * call-directory context. Each test writes bytes to the path the caller-ID utility reports, serves
 * one request with a new handler, and then reads the context's state, error and entries. Lists
 * come either from a builder seeded with the utility's scramble seed or, for the malformed cases,
 * from hand-made header, chunk and record pieces. Completed requests are expected to hold the same
 * two blocking entries, whether or not a list exists.
 */
#include "callerid/CallDirectoryHandler.h"
#include "engine/CallerIdUtil.h"
#include "testkit/CallerIdListBuilder.h"
#include "testkit/PlatformTest.h"

#include <fstream>

namespace kestrova {
namespace {

using test::CallerIdListBuilder;
using Context = CallDirectoryExtensionContext;

class CallDirectoryHandlerTest : public test::PlatformTest {
 protected:
  // The builder must scramble with the seed the handler unscrambles with, or the chunks would not
  // decode to the records written.
  CallerIdListBuilder list() const { return CallerIdListBuilder(CallerIdUtil::kScrambleSeed); }

  void writeList(const std::string& bytes) {
    auto path = CallerIdUtil::getCallerIdFilePath();
    ASSERT_TRUE(path);
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before serve reads it. Its default mode truncates, so each write replaces the
    // previous list.
    std::ofstream(*path, std::ios::binary) << bytes;
  }

  // Serves one request and returns the context it filled.
  std::unique_ptr<Context> serve() {
    auto context = std::make_unique<Context>();
    // A new handler for each request carries nothing over from an earlier one. The context is read
    // as soon as beginRequest returns, so the request must be served by then.
    std::make_shared<CallDirectoryHandler>()->beginRequest(*context);
    return context;
  }

  static std::vector<int64_t> blocked() { return {14085555555, 18005555555}; }
};

TEST_F(CallDirectoryHandlerTest, NoListLoadsTheTwoBlockingEntries) {
  auto context = serve();
  EXPECT_EQ(context->state(), Context::State::Completed);
  EXPECT_EQ(context->blockingEntries(), blocked());
  EXPECT_TRUE(context->identificationEntries().empty());
}

TEST_F(CallDirectoryHandlerTest, LoadsEveryRecordOfEveryChunkInFileOrder) {
  // With 64-byte chunks the eleven records spread over several chunks, and the last one is only
  // partly filled, as the two assertions below confirm.
  auto builder = list().chunkSize(64);
  std::vector<std::pair<int64_t, std::string>> expected;
  builder.record(uint64_t(1) << 32 | 0xFFFFFFFFu, "");  // empty label, L = 6; high part used
  expected.emplace_back((int64_t(1) << 32) + 0xFFFFFFFF, "");
  for (int i = 0; i < 10; ++i) {
    // The numbers rise by 7 from a value above the first record's number, so the list stays in the
    // ascending order the context requires.
    const int64_t number = 441234500000 + i * 7;
    expected.emplace_back(number, "Listing " + std::to_string(i));
    builder.record(uint64_t(number), expected.back().second);
  }
  const std::string bytes = builder.build();
  // The header takes 32 bytes, so more than two full chunks past it means at least three chunks.
  ASSERT_GT(bytes.size(), 32u + 2 * 64u);     // several chunks,
  // A nonzero remainder means the final chunk is shorter than 64 bytes.
  ASSERT_NE((bytes.size() - 32) % 64, 0u);    // the last one short
  writeList(bytes);

  auto context = serve();
  EXPECT_EQ(context->state(), Context::State::Completed);
  EXPECT_EQ(context->blockingEntries(), blocked());
  EXPECT_EQ(context->identificationEntries(), expected);
}

TEST_F(CallDirectoryHandlerTest, NumberIsHighTimesTwoToThe32PlusLow) {
  // 2^32 has a low word of 0 and a high word of 1. Reading it back as 4294967296 shows the high
  // part is shifted up, not dropped.
  writeList(list().record(uint64_t(1) << 32, "High").build());
  auto context = serve();
  ASSERT_EQ(context->identificationEntries().size(), 1u);
  EXPECT_EQ(context->identificationEntries()[0].first, int64_t(1) << 32);
}

TEST_F(CallDirectoryHandlerTest, InvalidUtf8LabelIsShownWithReplacementCharacters) {
  // "Caf" followed by a lone 0xC3 lead byte is an incomplete UTF-8 sequence, which is expected to
  // become U+FFFD (EF BF BD) while "!" stays. The second record shows that a complete two-byte
  // character passes through unchanged.
  writeList(list().record(15551234567, std::string("Caf\xC3", 4) + "!").record(15551234568, "Café").build());
  auto context = serve();
  ASSERT_EQ(context->identificationEntries().size(), 2u);
  EXPECT_EQ(context->identificationEntries()[0].second, "Caf\xEF\xBF\xBD!");
  EXPECT_EQ(context->identificationEntries()[1].second, "Café");
}

TEST_F(CallDirectoryHandlerTest, TotalOfZeroLoadsOnlyTheBlockingEntries) {
  // A header total of zero loads no identification entry, even though a record is present.
  writeList(list().record(15551234567, "Ann").total(0).build());
  auto context = serve();
  EXPECT_EQ(context->state(), Context::State::Completed);
  EXPECT_TRUE(context->identificationEntries().empty());
}

// A chunk built by hand: count n, then raw record bytes, scrambled as a whole.
std::string chunkOf(int32_t n, const std::string& records) {
  // The count is written as a 4-byte little-endian value before the records, and the whole chunk,
  // count included, is then scrambled.
  std::string chunk;
  test::appendLE(chunk, uint32_t(n), 4);
  chunk += records;
  CallerIdListBuilder::scramble(chunk, CallerIdUtil::kScrambleSeed);
  return chunk;
}

std::string headerOf(uint32_t version, uint32_t headerSize, uint32_t chunkSize, uint32_t total) {
  std::string header;
  // Eight 4-byte little-endian words make the 32-byte header: version, a constant 1, header size,
  // chunk size, total, then three zero words.
  for (uint32_t word : {version, 1u, headerSize, chunkSize, total, 0u, 0u, 0u}) test::appendLE(header, word, 4);
  return header;
}

std::string recordOf(int32_t length, uint64_t number, const std::string& label) {
  std::string record;
  test::appendLE(record, uint32_t(length), 4);
  // The length counts the bytes after itself: 2 for the high part, 4 for the low part, then the
  // label. So "Ann" gives 9, and an empty label gives the minimum of 6.
  test::appendLE(record, number >> 32, 2);
  test::appendLE(record, number & 0xFFFFFFFFu, 4);
  return record + label;
}

TEST_F(CallDirectoryHandlerTest, MalformedListsCancelWithCodeTwo) {
  const std::string good = recordOf(9, 15551234567, "Ann");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case differs from a valid one-record list only in the part its name gives, so that part
  // alone decides the outcome.
  const Case cases[] = {
      {"short header", headerOf(1, 32, 8192, 1).substr(0, 20)},
      {"version 2", headerOf(2, 32, 8192, 1) + chunkOf(1, good)},
      {"header size 64", headerOf(1, 64, 8192, 1) + chunkOf(1, good)},
      {"chunk size 0", headerOf(1, 32, 0, 1) + chunkOf(1, good)},
      {"chunk size negative", headerOf(1, 32, 0xFFFFFFF0u, 1) + chunkOf(1, good)},
      {"chunk size huge", headerOf(1, 32, 0x7FFFFFFFu, 1) + chunkOf(1, good)},
      {"total above the records", headerOf(1, 32, 8192, 2) + chunkOf(1, good)},
      {"no chunk", headerOf(1, 32, 8192, 1)},
      {"chunk of 3 bytes", headerOf(1, 32, 8192, 1) + std::string(3, '\0')},
      {"record count 0", headerOf(1, 32, 8192, 1) + chunkOf(0, good)},
      {"record count negative", headerOf(1, 32, 8192, 1) + chunkOf(-1, good)},
      {"length below 6", headerOf(1, 32, 8192, 1) + chunkOf(1, recordOf(5, 15551234567, "Ann"))},
      {"length past the end", headerOf(1, 32, 8192, 1) + chunkOf(1, recordOf(100, 15551234567, "Ann"))},
      {"length negative", headerOf(1, 32, 8192, 1) + chunkOf(1, recordOf(-8, 15551234567, "Ann"))},
      {"more records than bytes", headerOf(1, 32, 8192, 2) + chunkOf(2, good)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeList(c.bytes);
    auto context = serve();
    // A list that cannot be parsed is cancelled by the handler itself. An out-of-order list
    // instead fails inside the context, as the next test shows.
    EXPECT_EQ(context->state(), Context::State::Cancelled);
    ASSERT_TRUE(context->error());
    EXPECT_EQ(context->error()->domain, "CallDirectoryHandler");
    EXPECT_EQ(context->error()->code, 2);
    EXPECT_TRUE(logged("Unable to add identification phone numbers"));
  }
}

TEST_F(CallDirectoryHandlerTest, OutOfOrderListFailsTheRequestInTheSystem) {
  // Descending numbers parse as valid records, but the context rejects them and ends Failed with
  // kEntriesOutOfOrder.
  writeList(list().record(15551234568, "B").record(15551234567, "A").build());
  auto context = serve();
  EXPECT_EQ(context->state(), Context::State::Failed);
  EXPECT_EQ(context->error()->code, Context::kEntriesOutOfOrder);
}

TEST(CallerIdUtilTest, ScrambleFollowsTheChainAndLeavesTrailingBytes) {
  const uint32_t seed = CallerIdUtil::kScrambleSeed;
  // Two 4-byte little-endian words followed by 3 bytes that do not fill a word.
  uint8_t chunk[11] = {1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  CallerIdUtil::encryptChunk(chunk, sizeof chunk);
  // Each word is XORed with a running key: the first word with the seed, and every later word with
  // the previous scrambled word plus one.
  const uint32_t first = 1u ^ seed;
  const uint32_t second = 2u ^ (first + 1);
  EXPECT_EQ(CallerIdUtil::readLE32(chunk), first);
  EXPECT_EQ(CallerIdUtil::readLE32(chunk + 4), second);
  // Bytes left over after the last whole word are not changed.
  EXPECT_EQ(chunk[8], 0xAA);
  EXPECT_EQ(chunk[10], 0xCC);
  // Decryption walks the same chain and restores all eleven bytes.
  CallerIdUtil().decryptChunk(chunk, sizeof chunk);
  const uint8_t plain[11] = {1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  EXPECT_EQ(std::memcmp(chunk, plain, sizeof plain), 0);
}

}  // namespace
}  // namespace kestrova
