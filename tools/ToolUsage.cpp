/*
 * Prints the usage for `--help` or for an argument mistake and returns the status the tool should
 * exit with. Every mistake form builds its message and goes through `mistake`, so all of them
 * share one output layout.
 */
#include "tools/ToolUsage.h"

#include <cstdio>

namespace kestrova::tools {

int ToolUsage::help() const {
  std::fputs(usage_.c_str(), stdout);
  return kHelpStatus;
}

int ToolUsage::mistake(std::string_view what) const {
  // `%.*s` prints exactly `what.size()` characters, because a string_view need not end in a null;
  // the usage is written right after the newline.
  std::fprintf(stderr, "%s: %.*s\n%s", tool_.c_str(), static_cast<int>(what.size()), what.data(), usage_.c_str());
  return kMistakeStatus;
}

int ToolUsage::unknownOption(std::string_view option) const {
  return mistake("unknown option " + std::string(option));
}

int ToolUsage::missingValue(std::string_view option) const {
  return mistake(std::string(option) + " needs a value");
}

int ToolUsage::badValue(std::string_view option, std::string_view value) const {
  return mistake("bad value for " + std::string(option) + ": " + std::string(value));
}

}  // namespace kestrova::tools
