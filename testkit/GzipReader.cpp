/*
 * Decodes Base64 with OpenSSL's EVP_DecodeBlock and inflates gzip with zlib. decodeUpload chains
 * the two, and a failure in either step yields nullopt.
 */
#include "testkit/GzipReader.h"

#include <openssl/evp.h>
#include <zlib.h>

namespace kestrova::test {

std::optional<std::string> GzipReader::base64Decode(std::string_view text) {
  // EVP_DecodeBlock works in whole 4-character groups, so any other length is refused.
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::string();
  std::string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  // For 8 characters ending in "==", EVP_DecodeBlock reports 6 bytes; dropping the 2 padding bytes
  // leaves 4.
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

std::optional<std::string> GzipReader::gunzip(std::string_view bytes) {
  z_stream stream{};
  // Window bits 31 (15 + 16) make zlib expect a gzip wrapper.
  if (inflateInit2(&stream, 31) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buffer[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    // The loop continues only while inflate returns Z_OK. Input that ends early or holds bad data
    // stops it with another code, which is reported as nullopt.
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof(buffer) - stream.avail_out);
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

std::optional<std::string> GzipReader::decodeUpload(std::string_view text) {
  auto bytes = base64Decode(text);
  return bytes ? gunzip(*bytes) : std::nullopt;
}

}  // namespace kestrova::test
