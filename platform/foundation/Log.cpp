#include "platform/foundation/Log.h"

#include "platform/foundation/ControlCharacters.h"

#include <cstdio>

namespace kestrova {
namespace {

struct LogState {
  std::mutex mutex;
  Log::Sink sink;
  LogLevel minimum = LogLevel::Info;
};

LogState& state() {
  static LogState s;
  return s;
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
  if (s.sink) {
    s.sink(level, escaped(text));
    return;
  }
  if (level < s.minimum) return;
  std::fprintf(stderr, "kestrova %.*s: %s\n", int(logLevelName(level).size()), logLevelName(level).data(),
               escaped(text).c_str());
}

Log::Sink Log::setSink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::swap(s.sink, sink);
  return sink;
}

void Log::setMinimumLevel(LogLevel level) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.minimum = level;
}

}  // namespace kestrova
