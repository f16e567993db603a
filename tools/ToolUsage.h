#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kestrova::tools {

// How a command-line tool answers for its arguments: `--help` prints the
// usage on standard output and succeeds; a mistake (an unknown option, a
// missing or bad value) prints what was wrong and the usage on standard
// error and exits with 2. Either way the tool does nothing else.
class ToolUsage {
 public:
  static constexpr int kHelpStatus = 0;
  static constexpr int kMistakeStatus = 2;

  // `usage`: the whole text, "usage: TOOL ..." and any lines after it.
  ToolUsage(std::string tool, std::string usage) : tool_(std::move(tool)), usage_(std::move(usage)) {}

  static bool isHelp(std::string_view argument) { return argument == "--help"; }
  // An argument in an option's place that is not a plain word.
  static bool isOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

  int help() const;
  int mistake(std::string_view what) const;
  int unknownOption(std::string_view option) const;
  int missingValue(std::string_view option) const;
  int badValue(std::string_view option, std::string_view value) const;

  const std::string& tool() const { return tool_; }

 private:
  std::string tool_;
  std::string usage_;
};

}  // namespace kestrova::tools
