#include "feed/LumoPagesSectionCache.h"

namespace kestrova {

LumoPagesSectionCache& LumoPagesSectionCache::shared() {
  static LumoPagesSectionCache cache;
  return cache;
}

std::optional<LumoPagesSectionFile> LumoPagesSectionCache::read(std::string_view bytes, std::string_view sectionName,
                                                                std::string* failure) {
  auto file = find(bytes, sectionName);
  if (!file) file = parse(bytes, sectionName, failure);
  if (!file) return std::nullopt;
  return file->clone();
}

bool LumoPagesSectionCache::accepts(std::string_view bytes, std::string_view sectionName, std::string* failure) {
  return find(bytes, sectionName) || parse(bytes, sectionName, failure);
}

std::shared_ptr<const LumoPagesSectionFile> LumoPagesSectionCache::parse(std::string_view bytes,
                                                                        std::string_view sectionName,
                                                                        std::string* failure) {
  auto parsed = LumoPagesSectionFile::parse(bytes, sectionName, failure);
  if (!parsed) return nullptr;
  auto file = std::make_shared<const LumoPagesSectionFile>(std::move(*parsed));
  remember({std::string(sectionName), std::string(bytes), file});
  return file;
}

void LumoPagesSectionCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::shared_ptr<const LumoPagesSectionFile> LumoPagesSectionCache::find(std::string_view bytes,
                                                                       std::string_view sectionName) {
  std::lock_guard lock(mutex_);
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->sectionName != sectionName || entry->bytes != bytes) continue;
    entries_.splice(entries_.begin(), entries_, entry);
    return entries_.front().file;
  }
  return nullptr;
}

void LumoPagesSectionCache::remember(Entry entry) {
  std::lock_guard lock(mutex_);
  // One entry per section: its older bytes are of no more use.
  entries_.remove_if([&](const Entry& old) { return old.sectionName == entry.sectionName; });
  entries_.push_front(std::move(entry));
  if (entries_.size() > kCapacity) entries_.pop_back();
}

}  // namespace kestrova
