/*
 * Makes, describes and checks session tokens. make fills 16 bytes from OpenSSL's generator, sets
 * the UUID version and variant bits and writes them as grouped upper-case hex. describe gives a
 * length and a short SHA-256 prefix. isWellFormed checks only the text shape.
 */
#include "shell/SessionToken.h"

#include "platform/foundation/Log.h"

#include <fmt/core.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cstdint>

namespace kestrova {
namespace {

// Two upper-case digits per byte, high nibble first; 0x4F gives "4F".
std::string hex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

std::optional<std::string> SessionToken::make() {
  std::array<uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    Log::error("Cannot make a session token: the random generator failed");
    return std::nullopt;
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string digits = hex(bytes.data(), bytes.size());
  // The 32 hex digits are cut into 8-4-4-4-12 groups joined by dashes, 36 characters in all.
  return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" + digits.substr(16, 4) +
         "-" + digits.substr(20);
}

std::string SessionToken::describe(const std::optional<std::string>& token) {
  if (!token) return "none";
  std::array<uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // If hashing fails or gives fewer than 4 bytes, only the length is reported, so the token text
  // never reaches the log.
  if (EVP_Digest(token->data(), token->size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length < 4) {
    return fmt::format("{} characters", token->size());
  }
  std::string prefix = hex(digest.data(), 4);
  // The digest prefix is lower-cased, which keeps it apart from the upper-case token form.
  for (auto& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return fmt::format("{} characters, sha256 {}", token->size(), prefix);
}

bool SessionToken::isWellFormed(std::string_view token) {
  if (token.size() != 36) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Lower-case hex is rejected. The version and variant digits are not checked, so any
    // upper-case hex in the 8-4-4-4-12 shape passes.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace kestrova
