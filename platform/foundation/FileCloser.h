#pragma once

#include <cstdio>

namespace kestrova {

// The deleter that lets a std::unique_ptr own a C stream:
//   std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
// A writer that must know whether the last bytes reached the disk releases
// the stream and checks std::fclose itself.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace kestrova
