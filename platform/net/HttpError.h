#pragma once

#include <cstdint>

namespace kestrova {

// Codes of the errors the HTTP client reports, in the domain HttpError::kDomain.
// They follow the phone's URL error codes, so callers read familiar numbers.
struct HttpError {
  static constexpr const char* kDomain = "HttpClient";

  static constexpr int64_t kUnknown = -1;
  static constexpr int64_t kCancelled = -999;
  static constexpr int64_t kBadURL = -1000;
  static constexpr int64_t kTimedOut = -1001;
  static constexpr int64_t kUnsupportedURL = -1002;
  static constexpr int64_t kCannotFindHost = -1003;
  static constexpr int64_t kCannotConnectToHost = -1004;
  static constexpr int64_t kConnectionLost = -1005;
  static constexpr int64_t kTooManyRedirects = -1007;
  // A status outside 200 to 299, or a reply that is not well-formed HTTP.
  static constexpr int64_t kBadServerResponse = -1011;
  // A redirect to plain http (on loopback: plain http elsewhere goes over
  // TLS) after a step of the request went over TLS.
  static constexpr int64_t kSecureConnectionRequired = -1022;
  static constexpr int64_t kDataLengthExceedsMaximum = -1103;
  static constexpr int64_t kSecureConnectionFailed = -1200;
  static constexpr int64_t kServerCertificateUntrusted = -1202;
  static constexpr int64_t kCannotWriteToFile = -3003;
};

}  // namespace kestrova
