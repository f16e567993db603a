#pragma once

#include "engine/AdClient.h"
#include "platform/net/HttpTransport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kestrova {

// Brings the advert image folder (Documents/data/images) in step with the
// adverts of the installed locations: fetches the images they name that the
// folder lacks, one at a time, and deletes the images no advert needs.
//
// An image is fetched from the advert's base address followed by its name,
// percent-encoded as one path component, and stored under the name itself,
// only when that is one plain path component; it is fetched into a staging
// folder and renamed into the image folder only for a non-empty 2xx reply, so
// the folder never holds a partial or empty image.
// A chain stops at its fifth failure; what is left waits for the next update.
// One object per chain (or per deletion pass); it keeps itself alive until
// the chain ends. Used on the main thread.
class DownloadSmartBannerImages : public std::enable_shared_from_this<DownloadSmartBannerImages> {
 public:
  static constexpr int32_t kMaxFailures = 5;
  // An advert image is a small picture: a longer or slower one fails.
  static constexpr uint64_t kMaxImageBytes = uint64_t{8} << 20;
  static constexpr double kImageDeadlineSeconds = 5 * 60;

  // Looks at the adverts of `adClient` (the shared client when none is given).
  static std::shared_ptr<DownloadSmartBannerImages> create(std::shared_ptr<AdClient> adClient = nullptr,
                                                           HttpTransport& transport = HttpTransport::shared());

  // Fetches the missing images of the adverts for the categories.
  void downloadImages(const std::vector<std::string>& categories);
  // Deletes every entry of the image folder that no advert for the categories,
  // nor any default advert, names.
  void deleteUnusedImages(const std::vector<std::string>& categories);

  // The image names (or addresses: imageAddress()) of the adverts for the
  // categories (every advert when the list is empty), then of the default
  // adverts when asked. Names may repeat.
  std::vector<std::string> getImageNames(const std::vector<std::string>& categories, bool includeDefaultBanners,
                                         bool includeBaseURL) const;

  // The base address followed by the name, percent-encoded as a path
  // component; escapes the name holds ("%20") stay, a bare "%" becomes "%25".
  static std::string imageAddress(std::string_view baseURL, std::string_view name);
  // Where images arrive before they move into the image folder (tmp/AdvertImages).
  static std::filesystem::path stagingDirectory();

  const std::vector<std::string>& getImagesToDownload() const { return imagesToDownload_; }
  int32_t getNumFailures() const { return numFailures_; }

 private:
  DownloadSmartBannerImages(std::shared_ptr<AdClient> adClient, HttpTransport& transport);

  static std::unordered_set<std::string> folderEntries(const std::filesystem::path& folder);
  void fetchCurrent();
  void fetched(bool succeeded);
  bool installStaged(const std::filesystem::path& staged, const std::string& name) const;

  std::shared_ptr<AdClient> adClient_;
  HttpTransport& transport_;
  std::vector<std::string> imagesToDownload_;
  std::vector<std::string> imageFileNames_;  // the file name of each address
  size_t currentDownloadIndex_ = 0;
  std::filesystem::path imageDirectory_;
  std::filesystem::path stagingDirectory_;
  int32_t numFailures_ = 0;
};

}  // namespace kestrova
