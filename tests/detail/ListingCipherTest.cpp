/*
 * Tests the cipher helpers of the listing fetch against fixed fixture values. It covers the key
 * and IV texts derived from a seed and the two words, encryption and decryption that must match a
 * reference ciphertext, base64 in both directions, random seeds, and the rules for the words.
 * Every encrypt, decrypt and keyTexts call takes the seed together with the words built by
 * dummyWords.
 */
#include "detail/ListingCipher.h"

#include "testkit/ListingFetchFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrova {
namespace {

using test::ListingFetchFixture;

// Dereferenced without a check: the fixture words meet the rules tested at the end.
ListingFetchWords dummyWords() {
  return *ListingFetchWords::make(ListingFetchFixture::kFirstWord, ListingFetchFixture::kSecondWord);
}

// Both the seed and the device uuid go through keyTexts. Only the first 16 characters of the
// device texts are compared with the fixture.
TEST(ListingCipherTest, KeyAndIvTextsAreTheSha1HexOfWordAndSeed) {
  const auto texts = ListingCipher::keyTexts(ListingFetchFixture::kSeed, dummyWords());
  EXPECT_EQ(texts.keyText, ListingFetchFixture::kKeyText);
  EXPECT_EQ(texts.ivText, ListingFetchFixture::kIvText);
  const auto device = ListingCipher::keyTexts(ListingFetchFixture::kDeviceUuid, dummyWords());
  EXPECT_EQ(device.keyText.substr(0, 16), ListingFetchFixture::kDeviceKey);
  EXPECT_EQ(device.ivText.substr(0, 16), ListingFetchFixture::kDeviceIv);
}

// The ciphertext was made by the openssl command with the key and IV text's
// first 16 characters taken as ASCII bytes, not decoded from hex.
TEST(ListingCipherTest, MatchesTheCiphertextMadeByTheOpensslCommand) {
  // A round trip: the ciphertext must encode to the fixture's base64, and that base64 must decode
  // and decrypt back to the plaintext.
  const auto ciphertext = ListingCipher::encrypt(ListingFetchFixture::kPlaintext, ListingFetchFixture::kSeed, dummyWords());
  ASSERT_TRUE(ciphertext);
  EXPECT_EQ(ListingCipher::base64Encode(*ciphertext), ListingFetchFixture::kCiphertextBase64);
  const auto decoded = ListingCipher::base64Decode(ListingFetchFixture::kCiphertextBase64);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(ListingCipher::decrypt(*decoded, ListingFetchFixture::kSeed, dummyWords()),
            std::optional<std::string>(ListingFetchFixture::kPlaintext));
}

// Decryption yields nothing with a first word other than the fixture's or with a ciphertext cut to
// 20 bytes. crypt also yields nothing for a five-character key text, while the IV text is 16
// characters.
TEST(ListingCipherTest, WrongKeyOrCutCiphertextDoesNotDecipher) {
  const auto ciphertext = *ListingCipher::base64Decode(ListingFetchFixture::kCiphertextBase64);
  auto other = ListingFetchWords::make("zzzzzzzzz", ListingFetchFixture::kSecondWord);
  EXPECT_FALSE(ListingCipher::decrypt(ciphertext, ListingFetchFixture::kSeed, *other));
  EXPECT_FALSE(ListingCipher::decrypt(ciphertext.substr(0, 20), ListingFetchFixture::kSeed, dummyWords()));
  EXPECT_FALSE(ListingCipher::crypt("data", "short", "0123456789abcdef", false));
}

// Line breaks, spaces and foreign characters such as * are skipped, and an empty text decodes to
// empty. A length that does not fill whole groups, padding before the end, or three padding
// characters give no result.
TEST(ListingCipherTest, Base64DecodingSkipsForeignCharactersButNotBrokenText) {
  struct Case {
    std::string text;
    std::optional<std::string> decoded;
  };
  const std::vector<Case> cases = {
      {"aGVsbG8=", "hello"},
      {"aGVs\r\nbG8=", "hello"},
      {" aG Vs bG 8= ", "hello"},
      {"aGVsbG8*=", "hello"},
      {"", ""},
      {"aGVsbG8", std::nullopt},     // not whole
      {"aG=sbG8=", std::nullopt},    // padding inside
      {"aGVsb===", std::nullopt},    // too much padding
  };
  for (const auto& c : cases) EXPECT_EQ(ListingCipher::base64Decode(c.text), c.decoded) << c.text;
  EXPECT_EQ(ListingCipher::base64Encode("hello"), "aGVsbG8=");
}

// Fifty seeds of 32 letters or digits must all differ. reversed turns "abc" into "cba", as used
// for the reversed seed a request carries.
TEST(ListingCipherTest, SeedsAreThirtyTwoLettersOrDigitsAndDiffer) {
  std::set<std::string> seeds;
  for (int i = 0; i < 50; ++i) {
    const auto seed = ListingCipher::randomSeed();
    ASSERT_TRUE(seed);
    ASSERT_EQ(seed->size(), 32u);
    for (char c : *seed) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << *seed;
    seeds.insert(*seed);
  }
  EXPECT_EQ(seeds.size(), 50u);
  EXPECT_EQ(ListingCipher::reversed("abc"), "cba");
}

// The first word needs nine lowercase letters and the second ten. A shorter word, an uppercase
// letter or a digit is refused. parse also needs valid JSON with both members present as texts.
TEST(ListingCipherTest, WordsMustHaveTheirLengthAndLetters) {
  EXPECT_TRUE(ListingFetchWords::make("abcdefghi", "abcdefghij"));
  EXPECT_FALSE(ListingFetchWords::make("abcdefgh", "abcdefghij"));
  EXPECT_FALSE(ListingFetchWords::make("abcdefghI", "abcdefghij"));
  EXPECT_FALSE(ListingFetchWords::make("abcdefghi", "abcdefghi1"));
  EXPECT_TRUE(ListingFetchWords::parse(R"({"firstWord":"abcdefghi","secondWord":"abcdefghij"})"));
  EXPECT_FALSE(ListingFetchWords::parse(R"({"firstWord":"abcdefghi"})"));
  EXPECT_FALSE(ListingFetchWords::parse(R"({"firstWord":1,"secondWord":"abcdefghij"})"));
  EXPECT_FALSE(ListingFetchWords::parse("not json"));
}

}  // namespace
}  // namespace kestrova
