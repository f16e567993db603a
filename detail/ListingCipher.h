#pragma once

#include "detail/ListingFetchWords.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The cipher of the single-listing exchange: AES-128-CBC with PKCS#7 padding
// under a key and an initialisation vector derived from a seed and the two
// configured words, and the Base64 the ciphertext travels in. The key is the
// first 16 characters of the lower-case hex SHA-1 of (first word + seed),
// taken as ASCII bytes; the IV likewise from SHA-1 of (seed + second word).
// Keys, IVs and plaintexts are never logged. Stateless; any thread.
class ListingCipher {
 public:
  static constexpr size_t kSeedLength = 32;
  static constexpr size_t kKeyLength = 16;

  // The 40-character key text and IV text of a seed.
  struct KeyTexts {
    std::string keyText;
    std::string ivText;
  };

  static std::string sha1Hex(std::string_view text);
  static KeyTexts keyTexts(std::string_view seed, const ListingFetchWords& words);

  // The ciphertext of `plaintext` under the seed's key and IV; none when the
  // cipher fails.
  static std::optional<std::string> encrypt(std::string_view plaintext, std::string_view seed,
                                            const ListingFetchWords& words);
  // The plaintext; none when the ciphertext does not decipher (wrong length
  // or padding).
  static std::optional<std::string> decrypt(std::string_view ciphertext, std::string_view seed,
                                            const ListingFetchWords& words);
  // One AES-128-CBC/PKCS#7 pass. REQUIRES: key and iv of 16 bytes.
  static std::optional<std::string> crypt(std::string_view data, std::string_view iv, std::string_view key,
                                          bool decipher);

  // Standard Base64 with padding and no line breaks.
  static std::string base64Encode(std::string_view bytes);
  // Skips every character outside the Base64 alphabet; none when what is left
  // is not whole Base64.
  static std::optional<std::string> base64Decode(std::string_view text);

  // A new seed: 32 characters of A-Z, a-z, 0-9 from OpenSSL's random
  // generator; none when the generator fails.
  static std::optional<std::string> randomSeed();
  static std::string reversed(std::string_view text);
};

}  // namespace kestrova
