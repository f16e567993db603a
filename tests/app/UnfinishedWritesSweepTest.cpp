#include "ads/BeaconManager.h"
#include "ads/DownloadSmartBannerImages.h"
#include "app/CompositionRoot.h"
#include "app/UnfinishedWritesSweep.h"
#include "engine/AdClient.h"
#include "engine/CallerIdUtil.h"
#include "engine/ContactsDBController.h"
#include "feed/LumoPagesFeedFiles.h"
#include "platform/foundation/AdvertisingIdentifier.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ContactsStore.h"
#include "platform/services/ImageCache.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/RecordingAdClient.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

class UnfinishedWritesSweepTest : public test::CompositionRootFixture {
 protected:
  void build() {
    CompositionRoot::Options options;
    options.home = home;
    options.clock = std::shared_ptr<Clock>(&clock(), [](Clock*) {});
    options.adClientFactory = [] { return std::make_shared<test::RecordingAdClient>(); };
    built = CompositionRoot::build(std::move(options));
  }
};

// Every file the program writes whole goes through a temporary file beside
// it. A run that ended in the middle of such writes (two signals in a row)
// leaves those files, as it leaves a location download's folder: the next
// start removes them all, in every place the program writes, and keeps what
// only looks like one (a name one letter short).
TEST_F(UnfinishedWritesSweepTest, TheNextStartRemovesWhatWritesCutShortLeftEverywhere) {
  FileLocations::setRoot(home);
  const struct {
    const char* what;
    std::function<fs::path()> file;  // a file written there
  } places[] = {
      {"the preferences", [] { return UserDefaults::defaultFile(); }},
      {"the advertising identifier", [] { return AdvertisingIdentifier::keptFile(); }},
      {"the contacts", [] { return ContactsStore::storeFile(); }},
      {"the feed's header", [] { return LumoPagesFeedFiles::headerFile(); }},
      {"a feed section", [] { return *LumoPagesFeedFiles::sectionFile("Cars"); }},
      {"a feed section's tag", [] { return *LumoPagesFeedFiles::sectionTagFile("Dining"); }},
      {"the smart-banner reply", [] { return AdClient::getSmartBannerTempJSONFilePath(); }},
      {"the beacon rules", [] { return BeaconManager::getBeaconJSONFilePath(); }},
      {"an advert image", [] { return ContactsDBController::getImageDirectoryPath() / "offer.png"; }},
      {"an advert image arriving", [] { return DownloadSmartBannerImages::stagingDirectory() / "offer.png"; }},
      {"the order of locations", [] { return ContactsDBController::getListOrderFilePath(); }},
      {"the listing-id index", [] { return ContactsDBController::getGlobalPrefsPath() / "ListingIdDbIndex.dat"; }},
      {"the default banners", [] { return ContactsDBController::getSmartBannerDatabasesDefaultFilePath(); }},
      {"the caller-ID list", [] { return *CallerIdUtil::getCallerIdFilePath(); }},
      {"a picture", [] { return ImageCache::defaultFolder() / std::string(64, 'c'); }},
  };
  std::vector<fs::path> left;
  std::vector<fs::path> kept;
  for (const auto& place : places) {
    const fs::path file = place.file();
    ASSERT_TRUE(FileLocations::createFolder(file.parent_path())) << place.what;
    left.push_back(file.parent_path() / ("." + file.filename().string() + ".Ab12Cd"));
    kept.push_back(file.parent_path() / ("." + file.filename().string() + ".Ab12C"));
    std::ofstream(left.back()) << "half";
    std::ofstream(kept.back()) << "kept";
  }
  const fs::path download = ContactsDBController::getTempDirectoryPath() / "download-Ab12Cd";
  ASSERT_TRUE(FileLocations::createFolder(download));
  std::ofstream(download / "alpha.pkg") << "half a package";

  build();

  // The pictures are looked over off the main thread.
  const fs::path picture = left.back();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(picture); })) << "a picture";
  for (size_t i = 0; i < left.size(); ++i) {
    EXPECT_FALSE(fs::exists(left[i])) << places[i].what;
    EXPECT_TRUE(fs::exists(kept[i])) << places[i].what;
  }
  EXPECT_FALSE(fs::exists(download)) << "a location download";
}

// The sweep takes temporaries, and only in the folders it sweeps: an advert
// image whose own name looks like a temporary's but for the leading dot, a
// folder, a link or a FIFO named like one, and what a link in the feed's
// folder points at stay where they are.
TEST_F(UnfinishedWritesSweepTest, TheSweepKeepsWhatIsNoTemporaryOfItsOwnFolders) {
  FileLocations::setRoot(home);
  const fs::path feed = LumoPagesFeedFiles::topFolder();
  const fs::path images = ContactsDBController::getImageDirectoryPath();
  const fs::path arriving = DownloadSmartBannerImages::stagingDirectory();
  const fs::path elsewhere = root() / "elsewhere";
  for (const fs::path& folder : {feed / "Cars", images, arriving, elsewhere}) {
    ASSERT_TRUE(FileLocations::createFolder(folder)) << folder;
  }
  const std::vector<fs::path> left = {feed / "Cars" / ".LumoPages.Ab12Cd", images / ".offer.png.Ab12Cd",
                                      arriving / ".offer.png.Ab12Cd"};
  std::vector<fs::path> kept = {images / "photo.square", arriving / "photo.square", elsewhere / ".LumoPages.Ab12Cd",
                                elsewhere / ".etag.Ab12Cd"};
  for (const auto& file : left) std::ofstream(file) << "half";
  for (const auto& file : kept) std::ofstream(file) << "kept";
  fs::create_directory_symlink(elsewhere, feed / "Elsewhere");
  fs::create_directory_symlink(elsewhere, images / ".banner.Ab12Cd");
  fs::create_symlink(home / "missing", images / ".offer.jpg.Ab12Cd");
  fs::create_directory(arriving / ".offer.gif.Ab12Cd");
  ASSERT_EQ(::mkfifo((arriving / ".offer.bmp.Ab12Cd").c_str(), 0600), 0);
  kept.insert(kept.end(), {feed / "Elsewhere", images / ".banner.Ab12Cd", images / ".offer.jpg.Ab12Cd",
                           arriving / ".offer.gif.Ab12Cd", arriving / ".offer.bmp.Ab12Cd"});

  UnfinishedWritesSweep::run();

  for (const auto& file : left) EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
  for (const auto& file : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << file;
}

}  // namespace
}  // namespace kestrova
