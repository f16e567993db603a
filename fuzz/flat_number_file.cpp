// Flat number files, and the code page and caseless table built from them.
#include "engine/NumberArrayReader.h"
#include "engine/StringManager.h"
#include "fuzz/FuzzLocationFile.h"
#include "platform/foundation/Log.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  const std::string path = kestrova::fuzz::writeLocationFile(data, size, "flat");
  if (auto reader = kestrova::NumberArrayReader::open(path)) {
    const int64_t count = std::min<int64_t>(reader->getCount(), 1024);
    for (int64_t i = -1; i <= count; ++i) reader->get(i);
    reader->readFully();
  }
  // The same file as code page and caseless table: a malformed table may map
  // any byte to 0, which must not let a comparison run past a text's end.
  auto manager = kestrova::StringManager::create(path, path);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string prefix = text.substr(0, size / 2);
  int matched = 0;
  manager->strCaselessCompare(text.c_str(), prefix.c_str(), &matched);
  manager->strNCaselessCompare(prefix.c_str(), text.c_str(), 8, &matched);
  std::string utf8 = manager->cstringToUnicode(text);
  manager->unicodeToCStringLower(utf8);
  manager->unicodeToCString(text);  // not necessarily valid UTF-8
  char word[16];
  kestrova::StringManager::getWordFromCstring(text.c_str(), size % 5, word, sizeof word);
  return 0;
}
