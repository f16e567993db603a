#pragma once

#include "feed/LumoPagesHeaderFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

// The stored feed header, parsed once per version of its file and shared by
// every controller (each makes its own section objects from it): every
// controller reads the header when it is made, and a large header would
// otherwise be parsed on the main thread by each. A header reply is parsed on
// the parse queue and remembered as the content of the file it was written
// to. Safe to use from the main thread and the parse queue.
class LumoPagesStoredHeader {
 public:
  // The header in `bytes`; sections past LumoPagesHeaderFile's bound are
  // left out, and logged once per parse.
  static std::shared_ptr<const LumoPagesHeaderFile> parse(std::string_view bytes, std::string* failure);
  // The header stored in `file`, parsed unless this version of it was
  // already. None when there is no such file (an empty failure) or it does
  // not read as a header (the line to log in *failure).
  static std::shared_ptr<const LumoPagesHeaderFile> read(const std::filesystem::path& file, std::string* failure);
  // Remembers `header` as the content of the version of `file` now stored.
  static void remember(const std::filesystem::path& file, std::shared_ptr<const LumoPagesHeaderFile> header);
};

}  // namespace kestrova
