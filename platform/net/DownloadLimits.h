#pragma once

#include "platform/net/HttpRequest.h"

#include <cstdint>

namespace kestrova {

// Bounds of one download to a file. The body ends at the length the server
// announces; a body that is announced or found longer than `maxBytes` fails
// the download, and so does a download still running after
// `deadlineSeconds`. A failed download leaves no file behind.
struct DownloadLimits {
  uint64_t maxBytes = HttpRequest::kDefaultMaxFileBytes;
  double deadlineSeconds = HttpRequest::kDownloadDeadlineSeconds;
};

}  // namespace kestrova
