/*
 * Writes a destination whole by way of a ".<name>.XXXXXX" temporary made by mkstemp beside it,
 * then fsyncs the temporary and renames it over the destination. Members initialise in their
 * declared order, so the folder's shared write lock is taken before mkstemp fills in temporary_'s
 * buffer. The destructor's discard() unlinks an uncommitted temporary before writing_ releases the
 * lock, so a clearing never sees it while it is unlocked. replacedName reverses temporaryPattern
 * to recognise such temporaries.
 */
#include "platform/foundation/FileReplacement.h"

#include "platform/foundation/AsciiText.h"
#include "platform/foundation/FileLocations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fmt/core.h>

namespace kestrova {
namespace {

// Both temporaryPattern and replacedName depend on this count.
constexpr size_t kUniqueLetters = 6;  // mkstemp's

std::filesystem::path replacementFolder(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

std::string temporaryPattern(const std::filesystem::path& destination) {
  // "/d/notes.json" gives "/d/.notes.json.XXXXXX".
  return (replacementFolder(destination) / ("." + destination.filename().string() + ".XXXXXX")).string();
}

Error replacementError(const std::string& what, const std::filesystem::path& path) {
  const int code = errno ? errno : EIO;
  return Error(code, fmt::format("{} {}: {}", what, path.string(), std::strerror(code)));
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path destination, mode_t mode, Error* error)
    : destination_(std::move(destination)),
      writing_(replacementFolder(destination_), FolderWriteLock::Use::Writing),
      temporary_(temporaryPattern(destination_)),
      fd_(::mkstemp(temporary_.data())) {
  if (!fd_.valid()) {
    setError(error, replacementError("Cannot create a temporary file for", destination_));
    // Cleared so that discard() never unlinks the pattern's name.
    temporary_.clear();
    return;
  }
  // mkstemp makes the file 0600; fchmod sets the requested mode, which the rename carries to the
  // destination.
  if (::fchmod(fd_.get(), mode) != 0) {
    setError(error, replacementError("Cannot write", destination_));
    discard();
  }
}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::write(const void* bytes, size_t length) {
  return fd_.valid() && FileLocations::writeAll(fd_.get(), bytes, length);
}

bool FileReplacement::commit(Error* error) {
  if (!fd_.valid()) {
    setError(error, Error(EBADF, fmt::format("Cannot write {}: no temporary file", destination_.string())));
    return false;
  }
  // fsync runs before close and rename, so the renamed file's bytes are on disk; a failure of
  // either step keeps the destination as it was.
  const bool flushed = ::fsync(fd_.get()) == 0;
  if (!fd_.close() || !flushed) {
    setError(error, replacementError("Cannot write", destination_));
    discard();
    return false;
  }
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    setError(error, replacementError("Cannot replace", destination_));
    discard();
    return false;
  }
  // Cleared so that the destructor does not unlink the name that was renamed away.
  temporary_.clear();
  return true;
}

void FileReplacement::discard() {
  fd_.close();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::optional<std::string_view> FileReplacement::replacedName(std::string_view name) {
  // "." + at least one character + "." + the unique letters
  if (name.size() < kUniqueLetters + 3 || name.front() != '.' || name[name.size() - kUniqueLetters - 1] != '.') {
    return std::nullopt;
  }
  const auto unique = name.substr(name.size() - kUniqueLetters);
  const bool made = std::all_of(unique.begin(), unique.end(), [](char c) {
    // Letters of either case and digits, as mkstemp chooses them.
    return isAsciiDigit(c) || (asciiLower(c) >= 'a' && asciiLower(c) <= 'z');
  });
  if (!made) return std::nullopt;
  // ".notes.json.a1B2c3" has 18 characters; substr(1, 10) gives "notes.json".
  return name.substr(1, name.size() - kUniqueLetters - 2);
}

}  // namespace kestrova
