#pragma once

#include "platform/services/CallDirectoryExtensionContext.h"

#include <cstdint>
#include <string>

namespace kestrova {

// One line of `kestrova-callerid --list`: an entry the call directory loads.
// "block<TAB>+number", or "identify<TAB>+number<TAB>label" with the label
// written as a JSON string, so that a zero byte, a line feed or a quote in it
// shows as loaded instead of cutting or breaking the line.
class DirectoryEntryLine {
 public:
  static std::string format(CallDirectoryExtensionContext::EntryKind kind, int64_t number, const std::string& label);
};

}  // namespace kestrova
