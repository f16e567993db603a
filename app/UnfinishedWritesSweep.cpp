/*
 * Deletes the temporary files that cut-short writes left behind. Five fixed files are swept one at
 * a time through FileLocations, and the feed's files through their own sweep. The two advert-image
 * folders are swept with a filter that accepts every name. The leftover download folders under the
 * registry's temporary directory go last.
 */
#include "app/UnfinishedWritesSweep.h"

#include "ads/BeaconManager.h"
#include "ads/DownloadSmartBannerImages.h"
#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"
#include "feed/LumoPagesFeedFiles.h"
#include "install/DownloadWorkFolder.h"
#include "platform/foundation/AdvertisingIdentifier.h"
#include "platform/foundation/FileLocations.h"
#include "platform/services/ContactsStore.h"

#include <filesystem>
#include <string_view>

namespace kestrova {

void UnfinishedWritesSweep::run() {
  // Each path here is a single file, so only the leftovers beside that file are removed.
  for (const std::filesystem::path& file :
       {AdvertisingIdentifier::keptFile(), ContactsStore::storeFile(), AdClient::getSmartBannerTempJSONFilePath(),
        AdClient::getSmartBannerJSONFilePath(), BeaconManager::getBeaconJSONFilePath()}) {
    FileLocations::removeUnfinishedWrites(file);
  }
  LumoPagesFeedFiles::removeUnfinishedWrites();
  // Advert images keep the names their adverts give them.
  const auto anyName = [](std::string_view) { return true; };
  FileLocations::removeUnfinishedWritesIn(ContactsDBController::getImageDirectoryPath(), anyName);
  FileLocations::removeUnfinishedWritesIn(DownloadSmartBannerImages::stagingDirectory(), anyName);
  DownloadWorkFolder::removeLeftovers(ContactsDBController::getTempDirectoryPath());
}

}  // namespace kestrova
