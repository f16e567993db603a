#pragma once

namespace kestrova::test {

// Known answers of the single-listing cipher, made once with the shell tools:
//   key text = sha1sum of "abcdefghi" + seed, IV text = sha1sum of seed + "jklmnopqrs"
//   printf '%s' "$plaintext" | openssl enc -aes-128-cbc -K <hex of key text[0:16]>
//       -iv <hex of IV text[0:16]> -base64 -A     (one command line)
// The words are dummies for tests; the real ones are configuration.
struct ListingFetchFixture {
  static constexpr const char* kFirstWord = "abcdefghi";
  static constexpr const char* kSecondWord = "jklmnopqrs";
  static constexpr const char* kSeed = "Seed0123456789abcdefghijKLMNOPQR";
  static constexpr const char* kKeyText = "12c754d63c9412e8902c2a310304dfe6668e1733";
  static constexpr const char* kIvText = "79f0f2208f286fa9313d947c9ed5400237d4b18e";
  static constexpr const char* kPlaintext = "{\"listingID\":\"42\",\"os\":\"iphone\"}";
  static constexpr const char* kCiphertextBase64 = "dk6qQjL87/a04uuWwCm2u2CAJMm6PQQQfZ/MJx2YQvb1dsQ4t8p37ElVJp0wfm19";
  // A device's advertising identifier and the first 16 characters of its key and IV texts.
  static constexpr const char* kDeviceUuid = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
  static constexpr const char* kDeviceKey = "b80bea1b15222998";
  static constexpr const char* kDeviceIv = "9b1aacf1c4d49fd6";
};

}  // namespace kestrova::test
