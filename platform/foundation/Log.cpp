#include "platform/foundation/Log.h"

#include "platform/foundation/ControlCharacters.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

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
  // Lines kept until a sink comes (keepUntilSink()), their bytes, and the
  // count of those past the bound.
  bool keeping = false;
  std::vector<LoggedLine> kept;
  size_t keptBytes = 0;
  uint64_t notKept = 0;
};

LogState& state() {
  static LogState s;
  return s;
}

// Keeps the first lines only, with no gap among them. REQUIRES: s.mutex held.
void keep(LogState& s, LogLevel level, const std::string& line) {
  if (s.notKept > 0 || s.kept.size() >= Log::kKeptLines || line.size() > Log::kKeptBytes - s.keptBytes) {
    ++s.notKept;
    return;
  }
  s.kept.push_back({level, line});
  s.keptBytes += line.size();
}

// REQUIRES: s.mutex held.
void emit(LogState& s, LogLevel level, const std::string& line) {
  if (s.sink) {
    s.sink(level, line);
    return;
  }
  if (s.keeping) {
    keep(s, level, line);
    return;
  }
  std::fprintf(stderr, "kestrova %.*s: %s\n", int(logLevelName(level).size()), logLevelName(level).data(),
               line.c_str());
}

// Writes the lines kept to the sink there is now, and keeps no more.
// REQUIRES: s.mutex held.
void emitKept(LogState& s) {
  s.keeping = false;
  std::vector<LoggedLine> kept;
  std::swap(kept, s.kept);
  for (const auto& line : kept) emit(s, line.level, line.text);
  if (s.notKept > 0) {
    emit(s, LogLevel::Warning, fmt::format("{} more line{} not kept while the log waited for its file", s.notKept,
                                           s.notKept == 1 ? "" : "s"));
  }
  s.keptBytes = 0;
  s.notKept = 0;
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
  if (s.keeping) emitKept(s);
  return sink;
}

void Log::keepUntilSink() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.keeping = true;
}

void Log::setMinimumLevel(LogLevel level) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.minimum = level;
}

}  // namespace kestrova
