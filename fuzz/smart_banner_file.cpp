// Smart-banner file: any bytes as the live file, then the advert queries a view makes.
#include "ads/AdClientBannerController.h"
#include "ads/SmartBannerFile.h"
#include "fuzz/FuzzLocationFile.h"
#include "platform/foundation/Log.h"

#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  // The file gets a .json suffix and holds the input unchanged.
  const std::string path = kestrova::fuzz::fuzzFilePath("banners", ".json");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // Two controllers, marked 'b' and 'p', are passed as the banners and the popups to the load
  // below.
  kestrova::AdClientBannerController banners('b');
  kestrova::AdClientBannerController popups('p');
  kestrova::SmartBannerFile::load(path, "", banners, popups);
  for (auto* controller : {&banners, &popups}) {
    auto siblings = controller->getUniqueAdClientAdverts();
    // Dropping the last advert leaves a sibling list that leaves out one advert the controller
    // holds.
    if (siblings.size() > 1) siblings.pop_back();
    // Each controller is filtered to "None", to "All" and to an empty name in turn.
    for (const char* category : {"None", "All", ""}) {
      controller->filterAdvertsToCategory(category, false);
      // Four calls in a row step through the adverts with -1 and the shortened siblings; the call
      // after them passes 0 and an empty list.
      for (int i = 0; i < 4; ++i) controller->getNextAdClientAdvert(-1, siblings);
      controller->getNextAdClientAdvert(0, {});
      controller->findAdvert(1);
    }
  }
  return 0;
}
