/*
 * Tests ListingReplyReader::read directly on JSON replies, each built from the server's sample
 * listing with one member changed. readOrFail expects success and prints the reason and the start
 * of the reply on failure; withPhone swaps in a single phone. The cases fix how loosely typed
 * integers, phone numbers and flags are read, which values are refused with the member named in
 * the reason, and how long texts and lists are cut to their bounds.
 */
#include "detail/ListingReplyReader.h"

#include "testkit/ListingRecordServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace kestrova {
namespace {

using nlohmann::json;

// Returns an empty listing when reading fails, so the caller's checks fail instead of
// dereferencing nothing.
ListingReplyReader::Listing readOrFail(const json& reply) {
  std::string reason;
  auto listing = ListingReplyReader::read(reply, &reason);
  EXPECT_TRUE(listing) << reason << "\n" << reply.dump().substr(0, 300);
  return listing ? *listing : ListingReplyReader::Listing{};
}

// A reply whose phones list holds one Office phone with the given number.
json withPhone(json phoneNumber) {
  json reply = test::ListingRecordServer::sampleListing(5);
  reply["phones"] = json::array({{{"phoneNumber", std::move(phoneNumber)}, {"phoneType", "Office"}}});
  return reply;
}

// Integers come as numbers or decimal text, read as the feed reads them: a
// number drops its fraction, a text gives its leading number, an empty text 0.
TEST(ListingReplyReaderTest, IntegersFromNumbersAndText) {
  struct Case {
    json value;
    int32_t category;
  };
  // Each value goes into both category and recordId, so the two must read alike. For example, 3.9
  // gives 3, -2.5 gives -2 (toward zero), "12abc" gives 12, "abc" gives 0 and true gives 1. The
  // int32 maximum is still accepted.
  const Case cases[] = {
      {3, 3},      {3.0, 3},     {3.9, 3},   {-2.5, -2}, {"3", 3},   {" 3", 3},       {"+3", 3},
      {"3.0", 3},  {"12abc", 12}, {"", 0},    {"abc", 0}, {true, 1},  {"-17", -17},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
  };
  for (const auto& c : cases) {
    json reply = test::ListingRecordServer::sampleListing(5);
    reply["category"] = c.value;
    reply["recordId"] = c.value;
    const auto listing = readOrFail(reply);
    EXPECT_EQ(listing.record.category(), c.category) << c.value.dump();
    EXPECT_EQ(listing.record.listingDbId(), c.category) << c.value.dump();
  }
}

TEST(ListingReplyReaderTest, PhoneNumbersFromNumbersAndText) {
  struct Case {
    json value;
    uint64_t number;
  };
  // A text number stops at the first character that is not a digit, so "217-555-0101" gives 217. A
  // leading + or space is skipped, and a whole decimal number is read exactly.
  const Case cases[] = {
      {12175550101ULL, 12175550101ULL}, {"12175550101", 12175550101ULL}, {"+12175550101", 12175550101ULL},
      {" 2175550101", 2175550101ULL},   {"", 0},                         {12175550101.0, 12175550101ULL},
      {"217-555-0101", 217},
  };
  for (const auto& c : cases) {
    const auto listing = readOrFail(withPhone(c.value));
    EXPECT_EQ(listing.record.phoneNumbers()[0], c.number) << c.value.dump();
    EXPECT_EQ(listing.record.phoneTypes()[0], "Office");
  }
}

TEST(ListingReplyReaderTest, FlagsFromBooleansNumbersAndText) {
  struct Case {
    json value;
    bool flag;
  };
  // "true", "YES", "T" and number texts other than zero, such as " 007" and "-1", are true.
  // "false", "no", an empty text and "000" are false. A number is true unless it is zero, so 2.5
  // is true.
  const Case cases[] = {
      {true, true},   {false, false},  {1, true},      {0, false},     {"true", true},  {"false", false},
      {"1", true},    {"0", false},    {"YES", true},  {"no", false},  {"", false},     {" 007", true},
      {"T", true},    {"-1", true},    {2.5, true},    {"000", false},
  };
  for (const auto& c : cases) {
    json reply = test::ListingRecordServer::sampleListing(5);
    reply["dbUnregisteredNumberVisible"] = c.value;
    const auto listing = readOrFail(reply);
    EXPECT_EQ(listing.dbInfo.dbUnregisteredNumberVisible, c.flag) << c.value.dump();
  }
}

// Values beyond the field's width stay refused, as do members of the wrong kind.
TEST(ListingReplyReaderTest, OutOfRangeAndWrongKindsAreRefused) {
  struct Case {
    const char* key;
    json value;
  };
  // The value 5000000000 overflows int32 both as a number and as text, as do -3e9, 1e300 and a
  // 20-digit text. The wrong kinds are a number for a name, a text for a list and a list for a
  // number. The reason must name the member.
  const Case cases[] = {
      {"recordId", 5000000000LL},          {"recordId", "5000000000"},
      {"category", -3000000000.0},         {"displayStyle", 1e300},
      {"category", "99999999999999999999"}, {"lastName", 5},
      {"yellowPagesCategories", "Bakeries"}, {"category", json::array({1})},
  };
  for (const auto& c : cases) {
    json reply = test::ListingRecordServer::sampleListing(5);
    reply[c.key] = c.value;
    std::string reason;
    EXPECT_FALSE(ListingReplyReader::read(reply, &reason)) << c.key << " " << c.value.dump();
    EXPECT_NE(reason.find(c.key), std::string::npos) << reason;
  }
  // A phone number is refused when it is negative or when it exceeds 64 bits. Here read is called
  // without a reason pointer.
  for (const json& number : {json(-1), json("-12175550101"), json("99999999999999999999999")}) {
    EXPECT_FALSE(ListingReplyReader::read(withPhone(number))) << number.dump();
  }
}

// Long texts and lists are cut to their bounds; the listing is kept.
TEST(ListingReplyReaderTest, LongTextsAndListsAreBounded) {
  json reply = test::ListingRecordServer::sampleListing(5);
  // The memo is 500 bytes past the bound and must come back at exactly the bound.
  reply["memoText"] = std::string(ListingReplyReader::kMaxTextBytes + 500, 'm');
  // A two-byte character straddling the bound is dropped whole.
  reply["lastName"] = std::string(ListingReplyReader::kMaxTextBytes - 1, 'a') + "\xC3\xA9" + "tail";
  // The category list is cut to kMaxListEntries, so the last one kept is the one at index
  // kMaxListEntries - 1.
  json categories = json::array();
  for (size_t i = 0; i < ListingReplyReader::kMaxListEntries + 40; ++i) categories.push_back("Category " + std::to_string(i));
  reply["yellowPagesCategories"] = categories;
  json internets = json::array();
  for (size_t i = 0; i < ListingReplyReader::kMaxListEntries; ++i) {
    internets.push_back({{"internetType", "Web"}, {"internetAddress", "www.kept.example"}});
  }
  // One address past the bound is added; it is dropped, and the web site comes from the kept
  // entries.
  internets.push_back({{"internetType", "Web"}, {"internetAddress", "www.past-the-bound.example"}});
  reply["internets"] = internets;

  const auto listing = readOrFail(reply);
  EXPECT_EQ(listing.record.memoText(), std::string(ListingReplyReader::kMaxTextBytes, 'm'));
  EXPECT_EQ(listing.record.lastName(), std::string(ListingReplyReader::kMaxTextBytes - 1, 'a'));
  ASSERT_EQ(listing.record.yellowPageCategoryDescs().size(), ListingReplyReader::kMaxListEntries);
  EXPECT_EQ(listing.record.yellowPageCategoryDescs().back(),
            "Category " + std::to_string(ListingReplyReader::kMaxListEntries - 1));
  EXPECT_EQ(listing.record.webSite(), "www.kept.example");
  // Cutting some members leaves the rest of the record as read.
  EXPECT_EQ(listing.record.companyName(), "Fetched Foods");
}

}  // namespace
}  // namespace kestrova
