/*
 * Compresses bytes into a gzip stream with zlib and can turn the result into Base64 text with
 * OpenSSL. gzipBase64Data chains the two steps and gives nothing when compression fails. Each
 * failure is logged with a fixed text for its zlib code and returns an empty optional.
 */
#include "ads/GZipBase64Compress.h"

#include "platform/foundation/Log.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace kestrova {
namespace {

constexpr const char* kOperation = "gzipData";

// Maps the codes deflateInit2 can return to log text; any other code reads as unknown.
const char* setupErrorText(int code) {
  switch (code) {
    case Z_STREAM_ERROR:
      return "Invalid parameter passed in to function.";
    case Z_MEM_ERROR:
      return "Insufficient memory.";
    case Z_VERSION_ERROR:
      return "The version of zlib.h and the version of the library linked do not match.";
    default:
      return "Unknown error code.";
  }
}

const char* deflateErrorText(int code) {
  switch (code) {
    case Z_ERRNO:
      return "Error occured while reading file.";
    case Z_STREAM_ERROR:
      return "The stream state was inconsistent (e.g., next_in or next_out was NULL).";
    case Z_DATA_ERROR:
      return "The deflate data was invalid or incomplete.";
    case Z_MEM_ERROR:
      return "Memory could not be allocated for processing.";
    case Z_BUF_ERROR:
      return "Ran out of output buffer for writing compressed bytes.";
    case Z_VERSION_ERROR:
      return "The version of zlib.h and the version of the library linked do not match.";
    default:
      return "Unknown error code.";
  }
}

}  // namespace

std::optional<std::string> GZipBase64Compress::gzipBase64Data(std::string_view text) {
  auto compressed = gzipData(text);
  if (!compressed) return std::nullopt;
  return Base64Encode(*compressed);
}

std::optional<std::string> GZipBase64Compress::gzipData(std::string_view bytes) {
  if (bytes.empty()) {
    Log::error("{}: Error: Can't compress an empty or null NSData object.", kOperation);
    return std::nullopt;
  }
  // zlib counts in 32 bits; larger inputs go out uncompressed.
  if (bytes.size() > std::numeric_limits<uInt>::max() / 2) {
    Log::error("{}: {}", kOperation, deflateErrorText(Z_BUF_ERROR));
    return std::nullopt;
  }
  z_stream stream{};
  // Window bits 15 + 16: deflate with the gzip header and trailer.
  const int setup = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  if (setup != Z_OK) {
    Log::error("{}: deflateInit2() error: {} Message: {}", kOperation, setupErrorText(setup),
               stream.msg ? stream.msg : "");
    return std::nullopt;
  }
  // Starts with room for the input plus 1% and 12 bytes: 1000 input bytes give 1022 bytes of
  // output space.
  std::string output(static_cast<size_t>(static_cast<double>(bytes.size()) * 1.01 + 12), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  int result = Z_OK;
  // Each pass points the output past what earlier passes wrote, using total_out. The loop ends
  // once deflate returns anything but Z_OK, and only Z_STREAM_END counts as done.
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(output.data()) + stream.total_out;
    stream.avail_out = static_cast<uInt>(output.size() - stream.total_out);
    result = deflate(&stream, Z_FINISH);
  }
  const size_t written = stream.total_out;
  if (result != Z_STREAM_END) {
    Log::error("{}: deflate() error: {} Message: {}", kOperation, deflateErrorText(result),
               stream.msg ? stream.msg : "");
    deflateEnd(&stream);
    return std::nullopt;
  }
  // deflateEnd frees zlib's state on both paths. The buffer is then cut down to the bytes actually
  // written.
  deflateEnd(&stream);
  output.resize(written);
  return output;
}

std::string GZipBase64Compress::Base64Encode(std::string_view bytes) {
  // Empty input gives empty text. Example: 5 bytes need 4*((5+2)/3)+1 = 9 characters, 8 of Base64
  // plus the trailing zero, which the resize below drops.
  if (bytes.empty()) return {};
  // One more byte for the terminating zero that EVP_EncodeBlock writes.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  // EVP_EncodeBlock takes an int length; feed it in slices that are whole
  // multiples of three bytes so the pieces join without padding in between.
  constexpr size_t kSlice = size_t{3} << 28;
  size_t written = 0;
  for (size_t offset = 0; offset < bytes.size(); offset += kSlice) {
    const size_t length = std::min(kSlice, bytes.size() - offset);
    // EVP_EncodeBlock returns the count of characters written without the zero. Each slice
    // therefore starts on the previous slice's zero and overwrites it.
    written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()) + written,
                                                   reinterpret_cast<const unsigned char*>(bytes.data()) + offset,
                                                   static_cast<int>(length)));
  }
  text.resize(written);
  return text;
}

}  // namespace kestrova
