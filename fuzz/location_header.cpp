// The location header and the statistics: row files of tagged items.
#include "engine/HeaderReader.h"
#include "engine/StatsReader.h"
#include "fuzz/FuzzFileSet.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  const kestrova::fuzz::FuzzFileSet files(data, size, {"header"});
  if (auto header = kestrova::HeaderReader::open(files.path(0))) {
    // Each value read is added into sum.
    size_t sum = header->getName().size() + header->getDisplayNameEnglish().size();
    sum += header->getReleaseDateString("en_US").size() + header->getExpirationDateString("en_US").size();
    // The & 0xFF keeps the level count's share between 0 and 255.
    sum += (header->getExpirationDate() > 0) + static_cast<size_t>(header->getNumSmartReplaceLevels() & 0xFF);
    // Categories -1 through the count reach both ends just outside the list; 64 caps the loop.
    for (int i = -1; i <= header->getCategoryCount() && i < 64; ++i) {
      sum += header->getCategoryCodes(i) + header->getCategoryLabelsEnglish(i).size() +
             header->getCategoryLabelsLocal(i).size();
    }
    // The dialable flag is asked for both login states.
    for (bool loggedIn : {false, true}) sum += header->getUnregisteredNumberDialableFlag(loggedIn);
    // The sum takes part in a branch, so each value read above is used.
    if (sum == 1) kestrova::Log::debug("{}", sum);
  }
  // The same file is opened again as statistics, since both kinds are row files of tagged items.
  if (auto stats = kestrova::StatsReader::open(files.path(0), nullptr)) stats->description();
  return 0;
}
