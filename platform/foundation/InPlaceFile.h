#pragma once

#include <sys/types.h>

#include <filesystem>

namespace kestrova {

// Opens a file that the program appends to or rewrites in place in its home
// (the log, the backup list), and only when it is the program's own: a
// regular file with one name, reached without following a link at its
// place. A link there, symbolic or a second name of a file elsewhere (a hard
// link), is replaced by a fresh file, so that nothing outside the home is
// written, emptied or made through it. Anything else that is no regular file
// (a FIFO, a device, a folder) is refused, without waiting for it. Only the
// last name is not followed: a folder on the way that is a link is the
// person's own choice. Files written whole go through FileReplacement instead.
class InPlaceFile {
 public:
  // A descriptor for appending (the caller closes it), the file made with
  // `mode` when missing and emptied first when `emptied`; -1 when it cannot
  // be opened or is refused.
  static int openForAppending(const std::filesystem::path& path, bool emptied = false, mode_t mode = 0666);
};

}  // namespace kestrova
