/*
 * Builds the JSON smart-banner document from the banner tables of every installed location and
 * writes it for the ad client. create() opens each location in turn, bannerDataForDatabase() reads
 * that location's banner rows and turns each into an advert, and document() wraps all adverts in
 * the fixed header of version and URLs. write() then replaces the file as a whole, and the path is
 * handed to the ad client only after a successful write or when an existing file is kept.
 */
#include "engine/DefaultSmartBannerFile.h"

#include "engine/AdClient.h"
#include "engine/BannerReader.h"
#include "engine/ListingDB.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/net/ServerConfiguration.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

// The ad client option that carries the file's path, sent both when an existing file is kept and
// after a fresh write.
constexpr const char* kFilePathOption = "databaseBannersFilePath";

// Upper-case hex, zero-padded to six digits: a value of 255 gives "0000FF".
std::string colour(int32_t value) { return fmt::format("{:06X}", static_cast<uint32_t>(value)); }

// Image names become paths in the ad client's image folder, so a name that
// is not one plain path component is left out.
void addImage(nlohmann::json& images, const char* sizeKey, const std::optional<std::string>& name) {
  if (!name) return;
  if (!FileLocations::isPlainComponent(*name)) {
    Log::warning("Leaving out the banner image name \"{}\"", *name);
    return;
  }
  images[sizeKey] = *name;
}

// Taken from the product web host's service port, using a test host when running on the simulator.
std::string baseURL() {
  return ServerConfiguration::shared()
      ->address(ServerRole::ProductWebHost, ServerPort::Service, HostChoice::TestOnSimulator)
      .url("/adclient/banners/files/");
}

// Always the production host's site port, unlike the base URL.
std::string listingURL() {
  return ServerConfiguration::shared()
      ->address(ServerRole::ProductWebHost, ServerPort::Site, HostChoice::Production)
      .url("/listing");
}

}  // namespace

nlohmann::json DefaultSmartBannerFile::advert(const BannerInfo& banner, int32_t listingId,
                                              const std::string& databaseName) {
  // Starts as an empty object so that IMAGES is an object even when neither image is given or both
  // were left out.
  nlohmann::json images = nlohmann::json::object();
  addImage(images, "R_0320_0050", banner.bannerImageInfo().image320());
  addImage(images, "R_0480_0050", banner.bannerImageInfo().image480());
  // PREMIUM_LEVEL is 1 only for banners shown on the home screen, and CATEGORIES holds the single
  // database name.
  return {
      {"ID", banner.id()},
      {"TYPE", "BANNER"},
      {"LINK", fmt::format("quillary://details?id={}", listingId)},
      {"QUILLARY_LISTING_ID", listingId},
      {"DISPLAY_WEIGHT", banner.showValue()},
      {"PREMIUM_LEVEL", banner.showHomeScreen() ? 1 : 0},
      {"CATEGORIES", nlohmann::json::array({databaseName})},
      {"TEXT",
       {{"LineOneText", banner.lineOne()},
        {"LineTwoText", banner.lineTwo()},
        {"LineOneColor", colour(banner.textColorOne())},
        {"LineTwoColor", colour(banner.textColorTwo())},
        {"BackgroundColor", colour(banner.backColor())}}},
      {"IMAGES", std::move(images)},
  };
}

nlohmann::json DefaultSmartBannerFile::bannerDataForDatabase(const ListingDB& db) {
  // The reader is opened over three of the location's files chosen by file code, and decodes texts
  // through the location's string manager; when it cannot open them the result is JSON null.
  const auto reader = BannerReader::open(db.getFilePath(0x54).string(), db.getFilePath(0x55).string(),
                                         db.getFilePath(0x56).string(), db.getStringManager());
  if (!reader) return nullptr;
  nlohmann::json adverts = nlohmann::json::array();
  // One record buffer is reused for every row's listing look-up.
  RecordPacked record;
  for (int64_t row = 0; row < reader->getCount(); ++row) {
    const std::optional<BannerInfo> banner = reader->get(row);
    if (!banner) continue;  // a damaged row; the reader logged it
    // The banner names its listing by record number; the advert needs its listing id.
    if (banner->dbId() < 0 || !db.getActualRawRecord(banner->dbId(), record)) {
      Log::warning("Invalid listing id");
      continue;
    }
    // The advert carries the listing id from the record, not the banner's record number.
    adverts.push_back(advert(*banner, ListingDB::getListingDbID(record), db.getDatabaseName()));
  }
  return adverts;
}

nlohmann::json DefaultSmartBannerFile::document(nlohmann::json banners) {
  return {{"DATA",
           {{"VERSION", std::to_string(kVersion)},
            {"BASE_URL", baseURL()},
            {"QUILLARY_URL", listingURL()},
            {"BANNERAD", std::move(banners)}}}};
}

void DefaultSmartBannerFile::create(bool forceCreate, bool forceInform, int64_t numberDatabases,
                                    const OpenLocation& open, AdClient* adClient) const {
  // With no locations nothing is written and the ad client is not told, even with forceInform.
  if (numberDatabases <= 0) return;
  std::error_code error;
  // The error_code overload does not throw: a failed check counts as a missing file, so the file
  // is rebuilt.
  const bool exists = std::filesystem::exists(file_, error);
  if (exists && !forceCreate) {
    if (forceInform && adClient) adClient->setOptions({{kFilePathOption, file_.string()}});
    return;
  }
  nlohmann::json banners = nlohmann::json::array();
  for (int64_t i = 0; i < numberDatabases; ++i) {
    // An empty open callback or a location that fails to open is skipped, not treated as an error.
    const std::shared_ptr<ListingDB> db = open ? open(i) : nullptr;
    if (!db) continue;
    nlohmann::json adverts = bannerDataForDatabase(*db);
    // Only arrays are merged, so the null of an unreadable banner table adds nothing; adverts are
    // flattened into one array in database index order.
    if (adverts.is_array()) banners.insert(banners.end(), adverts.begin(), adverts.end());
  }
  if (write(document(std::move(banners))) && adClient) adClient->setOptions({{kFilePathOption, file_.string()}});
}

bool DefaultSmartBannerFile::write(const nlohmann::json& content) const {
  // Texts from location files may hold bytes that are not UTF-8; they are
  // replaced rather than failing the whole file.
  const std::string text = content.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  Error error;
  // The parent folder is created first; writing goes through an atomic replace with mode 0644, so
  // a failure leaves the earlier file in place.
  if (!FileLocations::createFolder(file_.parent_path(), &error) ||
      !FileLocations::writeAtomically(file_, text, 0644, &error)) {
    Log::error("Error creating JSON data: {}", error.message);
    return false;
  }
  return true;
}

}  // namespace kestrova
