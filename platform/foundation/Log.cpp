#include "platform/foundation/Log.h"

#include "platform/foundation/ControlCharacters.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace kestrova {
namespace {

struct LoggedLine {
  LogLevel level;
  std::string text;

  bool operator==(const LoggedLine&) const = default;
};

struct LogState {
  std::mutex mutex;
  Log::Sink sink;
  LogLevel minimum = LogLevel::Info;
  // The last line written, and how often it came again since.
  std::optional<LoggedLine> last;
  uint64_t repeats = 0;
};

LogState& state() {
  static LogState s;
  return s;
}

// REQUIRES: s.mutex held.
void emit(LogState& s, LogLevel level, const std::string& line) {
  if (s.sink) {
    s.sink(level, line);
    return;
  }
  std::fprintf(stderr, "kestrova %.*s: %s\n", int(logLevelName(level).size()), logLevelName(level).data(),
               line.c_str());
}

// Writes the count of the last line's repeats, if it has any, and forgets the
// line. REQUIRES: s.mutex held.
void emitRepeats(LogState& s) {
  if (s.last && s.repeats > 0) {
    emit(s, s.last->level,
         fmt::format("last line repeated {} time{}", s.repeats, s.repeats == 1 ? "" : "s"));
  }
  s.last.reset();
  s.repeats = 0;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

std::string Log::escaped(std::string_view text) { return ControlCharacters::escaped(text); }

void Log::write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.sink && level < s.minimum) return;
  LoggedLine line{level, escaped(text)};
  if (s.last == line) {
    ++s.repeats;
    return;
  }
  emitRepeats(s);
  emit(s, line.level, line.text);
  s.last = std::move(line);
}

void Log::flush() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  emitRepeats(s);
}

Log::Sink Log::setSink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  emitRepeats(s);
  std::swap(s.sink, sink);
  return sink;
}

void Log::setMinimumLevel(LogLevel level) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.minimum = level;
}

}  // namespace kestrova
