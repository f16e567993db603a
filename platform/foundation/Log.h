#pragma once

#include <fmt/core.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kestrova {

enum class LogLevel { Debug, Info, Warning, Error };

// The program's log. Lines go to standard error unless a sink is installed
// (tests install one to assert a logged line). Texts from files or servers are
// passed as arguments, never as the format. Every line is written with its
// control characters escaped ("\n", "\x1B", "\u009B"), so a logged text can
// neither forge a line, nor reach a terminal as a control sequence, nor cut
// its line short.
//
// A line repeated in a row (same level, same text) is written once; its
// repeats are counted and written as "last line repeated N times" when a
// different line comes, at flush(), and before the sink changes, as system
// loggers do. A fault hit on every read then costs the log two lines.
//
// Where standard error is the screen (the application in a terminal), the
// lines logged before the log file opens are kept (keepUntilSink()) and
// written to it when it opens, not over the screen.
class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  // At most this many lines, of at most kKeptBytes in all, are kept until a
  // sink comes: a start that logs without end cannot take the memory. The
  // first are kept (a start's warnings are what they are kept for); those
  // past the bound are counted, and the count follows them.
  static constexpr size_t kKeptLines = 1000;
  static constexpr size_t kKeptBytes = 256 * 1024;

  static void write(LogLevel level, std::string_view text);
  // The text with its control characters escaped, as write() logs it.
  static std::string escaped(std::string_view text);
  // Installs a sink; an empty one restores standard error. Returns the previous
  // one, after writing to it the count of a repeated line it has not had yet.
  // Lines kept since keepUntilSink() go to the new sink (to standard error,
  // for an empty one) first, and lines are no longer kept.
  static Sink setSink(Sink sink);
  // From now until setSink(), lines that would go to standard error are kept
  // instead (see kKeptLines).
  static void keepUntilSink();
  // Writes the count of a repeated line held back, if any; the next line is
  // written even if it is the same again. The program calls it on its way out.
  static void flush();
  static void setMinimumLevel(LogLevel level);

  template <typename... Args>
  static void debug(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void info(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void warning(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void error(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }
};

std::string_view logLevelName(LogLevel level);

}  // namespace kestrova
