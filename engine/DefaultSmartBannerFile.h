#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kestrova {

class AdClient;
class BannerInfo;
class ListingDB;

// The default smart-banner file "databaseBanners": the banner adverts of the
// banner tables of every installed location, in the ad client's smart-banner
// format, so that the ad client can show them before, or without, any reply
// from the ad server. The engine writes the JSON itself; the ad client reads
// it from the path handed over with the option "databaseBannersFilePath".
//
//   {"DATA": {"VERSION": "3000", "BASE_URL": ..., "QUILLARY_URL": ...,
//             "BANNERAD": [advert, ...]}}
//
// Runs on the main thread.
class DefaultSmartBannerFile {
 public:
  static constexpr int32_t kVersion = 3000;

  // Opens the installed location at a database index; none when it cannot be opened.
  using OpenLocation = std::function<std::shared_ptr<ListingDB>(int64_t databaseIndex)>;

  explicit DefaultSmartBannerFile(std::filesystem::path file) : file_(std::move(file)) {}
  const std::filesystem::path& path() const { return file_; }

  // With at least one location installed: writes the file when it is missing
  // or `forceCreate`, then tells `adClient` its path; otherwise, when
  // `forceInform` and the file exists, only tells `adClient` its path. A
  // failed write is logged, keeps the previous file and tells nobody.
  void create(bool forceCreate, bool forceInform, int64_t numberDatabases, const OpenLocation& open,
              AdClient* adClient) const;

  // The adverts of one location's banner tables (an array, possibly empty),
  // or null when its banner table cannot be read.
  static nlohmann::json bannerDataForDatabase(const ListingDB& db);
  // One banner advert for the listing with `listingId`.
  static nlohmann::json advert(const BannerInfo& banner, int32_t listingId, const std::string& databaseName);
  // The whole document around the banner adverts.
  static nlohmann::json document(nlohmann::json banners);

 private:
  bool write(const nlohmann::json& content) const;

  std::filesystem::path file_;
};

}  // namespace kestrova
