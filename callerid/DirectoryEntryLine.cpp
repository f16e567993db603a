#include "callerid/DirectoryEntryLine.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace kestrova {

std::string DirectoryEntryLine::format(CallDirectoryExtensionContext::EntryKind kind, int64_t number,
                                       const std::string& label) {
  if (kind == CallDirectoryExtensionContext::EntryKind::Blocking) return fmt::format("block\t+{}", number);
  // Bytes that are not UTF-8 show as U+FFFD rather than failing the line.
  const std::string quoted = nlohmann::json(label).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return fmt::format("identify\t+{}\t{}", number, quoted);
}

}  // namespace kestrova
