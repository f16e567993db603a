#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kestrova {

// Opens a file that the program appends to or rewrites in place in its home
// (the log, the backup list), and only when it is the program's own: a
// regular file with one name, reached without following a link at its
// place. Nothing outside the home is written, emptied or made through a
// link there:
// - a symbolic link is replaced by a fresh, empty file, nothing read
//   through it;
// - a file with a second name (a hard link, as snapshots of a backup make)
//   is replaced by a file of one name holding the same bytes, copied into a
//   fresh temporary beside it and renamed over it, so that it keeps its
//   lines and the other name keeps its bytes untouched.
// The temporary is named as those of FileReplacement (".<name>.XXXXXX"):
// one that a copy cut short left goes at the next opening. Anything else that is no
// regular file (a FIFO, a device, a folder) is refused, without waiting for
// it. Only the last name is not followed: a folder on the way that is a link
// is the person's own choice. Files written whole go through FileReplacement
// instead.
class InPlaceFile {
 public:
  // A descriptor for appending (the caller closes it), the file made with
  // `mode` when missing and emptied first when `emptied`; -1 when it cannot
  // be opened or is refused.
  static int openForAppending(const std::filesystem::path& path, bool emptied = false, mode_t mode = 0666);

  // For tests: where the six letters or digits that end the name of each
  // temporary come from; an empty function restores random ones.
  static void setTemporaryLettersForTesting(std::function<std::string()> letters);
};

}  // namespace kestrova
