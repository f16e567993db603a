#include "feed/LumoPagesStoredHeader.h"

#include "feed/LumoPagesFeedFiles.h"
#include "platform/foundation/FileStamp.h"
#include "platform/foundation/Log.h"

#include <mutex>
#include <optional>

namespace kestrova {
namespace {

// The last version read: a file is told by its path and stamp.
struct Remembered {
  std::filesystem::path file;
  FileStamp stamp;
  std::shared_ptr<const LumoPagesHeaderFile> header;
  std::string failure;
};

std::mutex& rememberedMutex() {
  static auto* mutex = new std::mutex();  // never destroyed: the parse queue may use it at exit
  return *mutex;
}

std::optional<Remembered>& remembered() {
  static auto* last = new std::optional<Remembered>();
  return *last;
}

}  // namespace

std::shared_ptr<const LumoPagesHeaderFile> LumoPagesStoredHeader::parse(std::string_view bytes, std::string* failure) {
  std::string why;
  auto header = LumoPagesHeaderFile::parse(bytes, &why);
  if (failure) *failure = why;
  if (!header) return nullptr;
  if (header->skippedSections > 0) {
    Log::warning("Lumo Pages header names {} sections past the {} taken of a type; skipped, the first \"{}\"",
                 header->skippedSections, LumoPagesHeaderFile::kMaxSectionsPerType, header->firstSkippedSection);
  }
  return std::make_shared<const LumoPagesHeaderFile>(std::move(*header));
}

std::shared_ptr<const LumoPagesHeaderFile> LumoPagesStoredHeader::read(const std::filesystem::path& file,
                                                                       std::string* failure) {
  if (failure) failure->clear();
  // The stamp is taken before the bytes: a file replaced meanwhile is read
  // again next time rather than remembered under the newer stamp.
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  if (!stamp) return nullptr;
  {
    std::lock_guard lock(rememberedMutex());
    const auto& last = remembered();
    if (last && last->file == file && last->stamp == *stamp) {
      if (failure) *failure = last->failure;
      return last->header;
    }
  }
  const std::optional<std::string> bytes = LumoPagesFeedFiles::read(file);
  if (!bytes) return nullptr;
  Remembered read{file, *stamp, nullptr, {}};
  read.header = parse(*bytes, &read.failure);
  if (failure) *failure = read.failure;
  std::lock_guard lock(rememberedMutex());
  remembered() = read;
  return read.header;
}

void LumoPagesStoredHeader::remember(const std::filesystem::path& file,
                                     std::shared_ptr<const LumoPagesHeaderFile> header) {
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  if (!stamp) return;
  std::lock_guard lock(rememberedMutex());
  remembered() = Remembered{file, *stamp, std::move(header), {}};
}

}  // namespace kestrova
