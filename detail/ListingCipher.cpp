/*
 * Implements the listing cipher on OpenSSL. The SHA-1 hex of the seed joined with each word gives
 * 40-character key and IV texts. encrypt and decrypt cut both to 16 characters and run one
 * AES-128-CBC pass through crypt, and Base64 wraps the ciphertext. randomSeed draws the seed from
 * RAND_bytes, and reversed turns it around for the request field. Nothing keeps state between
 * calls.
 */
#include "detail/ListingCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <memory>

namespace kestrova {
namespace {

constexpr const char* kSeedAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Must match the length of kSeedAlphabet, because each random number picks a character by its
// remainder modulo this value.
constexpr uint32_t kSeedAlphabetSize = 62;

bool isBase64Character(char c) {
  // '=' counts as Base64 here so that padding survives the filtering in base64Decode.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::string ListingCipher::sha1Hex(std::string_view text) {
  std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
  SHA1(bytesOf(text), text.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (unsigned char byte : digest) {
    // High nibble first, so each digest byte gives two lower-case hex characters and the 20-byte
    // digest gives 40.
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0F];
  }
  return hex;
}

ListingCipher::KeyTexts ListingCipher::keyTexts(std::string_view seed, const ListingFetchWords& words) {
  std::string keyInput = words.firstWord();
  keyInput += seed;
  std::string ivInput(seed);
  ivInput += words.secondWord();
  // The seed goes after the first word for the key but before the second word for the IV.
  return KeyTexts{sha1Hex(keyInput), sha1Hex(ivInput)};
}

std::optional<std::string> ListingCipher::crypt(std::string_view data, std::string_view iv, std::string_view key,
                                                bool decipher) {
  // Anything other than 16 bytes is refused before OpenSSL sees it, since AES-128 reads exactly
  // that many for both.
  if (iv.size() != kKeyLength || key.size() != kKeyLength) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, bytesOf(key), bytesOf(iv), decipher ? 0 : 1) != 1) {
    return std::nullopt;
  }
  // One extra block of room, because padding adds up to 16 bytes when enciphering. Example: 32
  // bytes in, 48 out.
  std::string out(data.size() + kKeyLength, '\0');
  auto* buffer = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int finalWritten = 0;
  // Guards the cast to int for EVP_CipherUpdate; when deciphering, a failed final step means a
  // wrong length or bad padding.
  if (data.size() > static_cast<size_t>(INT32_MAX - static_cast<int>(kKeyLength)) ||
      EVP_CipherUpdate(context.get(), buffer, &written, bytesOf(data), static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), buffer + written, &finalWritten) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(written + finalWritten));
  return out;
}

std::optional<std::string> ListingCipher::encrypt(std::string_view plaintext, std::string_view seed,
                                                  const ListingFetchWords& words) {
  const KeyTexts texts = keyTexts(seed, words);
  return crypt(plaintext, std::string_view(texts.ivText).substr(0, kKeyLength),
               std::string_view(texts.keyText).substr(0, kKeyLength), false);
}

std::optional<std::string> ListingCipher::decrypt(std::string_view ciphertext, std::string_view seed,
                                                  const ListingFetchWords& words) {
  const KeyTexts texts = keyTexts(seed, words);
  return crypt(ciphertext, std::string_view(texts.ivText).substr(0, kKeyLength),
               std::string_view(texts.keyText).substr(0, kKeyLength), true);
}

std::string ListingCipher::base64Encode(std::string_view bytes) {
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // writes. Example: 5 bytes need 9 characters, and 8 are kept.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytesOf(bytes), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(length));
  return out;
}

std::optional<std::string> ListingCipher::base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (isBase64Character(c)) clean += c;
  }
  // Whole four-character groups are required after filtering. Example: "QUJD" passes and "QUJ"
  // does not.
  if (clean.size() % 4 != 0) return std::nullopt;
  // Padding may only close the text.
  const size_t firstPad = clean.find('=');
  size_t padding = 0;
  if (firstPad != std::string::npos) {
    padding = clean.size() - firstPad;
    if (padding > 2 || clean.find_first_not_of('=', firstPad) != std::string::npos) return std::nullopt;
  }
  if (clean.empty()) return std::string();
  std::string out(clean.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytesOf(clean),
                                     static_cast<int>(clean.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the zero bytes it writes for padding, so they are cut off. Example:
  // "QUI=" decodes to 3 bytes and keeps 2.
  out.resize(static_cast<size_t>(length) - padding);
  return out;
}

std::optional<std::string> ListingCipher::randomSeed() {
  std::array<uint32_t, kSeedLength> numbers{};
  if (RAND_bytes(reinterpret_cast<unsigned char*>(numbers.data()), static_cast<int>(sizeof(numbers))) != 1) {
    return std::nullopt;
  }
  std::string seed;
  seed.reserve(kSeedLength);
  // Each 32-bit random number picks one of the 62 characters by its remainder.
  for (uint32_t number : numbers) seed += kSeedAlphabet[number % kSeedAlphabetSize];
  return seed;
}

std::string ListingCipher::reversed(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

}  // namespace kestrova
