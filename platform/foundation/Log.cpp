#include "platform/foundation/Log.h"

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

std::string Log::escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\x{:02X}", byte);
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // The UTF-8 form of a C1 control character (U+0080 to U+009F).
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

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
