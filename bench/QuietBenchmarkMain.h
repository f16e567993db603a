#pragma once

#include "platform/foundation/Log.h"

#include <benchmark/benchmark.h>

namespace kestrova {

// Runs the program's benchmarks with only errors logged, so the screens and
// searches they drive do not drown the figures in their own lines.
inline int runBenchmarksQuietly(int argc, char** argv) {
  Log::setMinimumLevel(LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kestrova
