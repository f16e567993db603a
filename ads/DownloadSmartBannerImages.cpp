/*
 * Compares the images named by the ad client's adverts with the image folder. It fetches the
 * missing images in a chain and deletes entries that no advert names. downloadImages builds two
 * parallel lists, addresses and file names. fetchCurrent then fetches the entry at
 * currentDownloadIndex_ into the staging folder, and each reply ends in fetched, which counts
 * failures and starts the next entry. The callbacks hold shared owners, so the chain keeps the
 * object alive until the last reply.
 */
#include "ads/DownloadSmartBannerImages.h"

#include "ads/AdClientAdvert.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/URLComponents.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// An empty category list takes every advert; otherwise one matching category is enough.
bool takesAdvert(const AdClientAdvert& advert, const std::vector<std::string>& categories) {
  if (categories.empty()) return true;
  for (const std::string& category : categories) {
    if (advert.matchesCategory(category)) return true;
  }
  return false;
}

// The characters a path component may hold as they are, besides letters and digits.
constexpr std::string_view kPathComponentCharacters = "-._~!$&'()*+,;=:@";

void appendImages(const AdClientAdvert& advert, bool includeBaseURL, std::vector<std::string>& names) {
  for (const auto& [sizeKey, name] : advert.imageNames) {
    if (!name.empty()) {
      names.push_back(includeBaseURL ? DownloadSmartBannerImages::imageAddress(advert.baseURL, name) : name);
    }
  }
}

}  // namespace

std::shared_ptr<DownloadSmartBannerImages> DownloadSmartBannerImages::create(std::shared_ptr<AdClient> adClient,
                                                                             HttpTransport& transport) {
  // A null client falls back to the shared one. If that is also null, the methods below find no
  // adverts.
  if (!adClient) adClient = AdClient::sharedAdClient();
  return std::shared_ptr<DownloadSmartBannerImages>(new DownloadSmartBannerImages(std::move(adClient), transport));
}

DownloadSmartBannerImages::DownloadSmartBannerImages(std::shared_ptr<AdClient> adClient, HttpTransport& transport)
    : adClient_(std::move(adClient)), transport_(transport) {}

std::vector<std::string> DownloadSmartBannerImages::getImageNames(const std::vector<std::string>& categories,
                                                                  bool includeDefaultBanners,
                                                                  bool includeBaseURL) const {
  std::vector<std::string> names;
  if (!adClient_) return names;
  for (const auto& advert : adClient_->getAllAdClientAdverts()) {
    if (advert && takesAdvert(*advert, categories)) appendImages(*advert, includeBaseURL, names);
  }
  if (includeDefaultBanners) {
    for (const auto& advert : adClient_->getAllDefaultAdClientAdverts()) {
      if (advert) appendImages(*advert, includeBaseURL, names);
    }
  }
  return names;
}

std::string DownloadSmartBannerImages::imageAddress(std::string_view baseURL, std::string_view name) {
  return std::string(baseURL) + URLComponents::percentEncoded(name, kPathComponentCharacters, /*keepEscapes=*/true);
}

fs::path DownloadSmartBannerImages::stagingDirectory() { return FileLocations::temporary() / "AdvertImages"; }

std::unordered_set<std::string> DownloadSmartBannerImages::folderEntries(const fs::path& folder) {
  std::unordered_set<std::string> entries;
  std::error_code error;
  // Iteration stops at the first error. A missing folder therefore gives an empty set, and every
  // image counts as missing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.insert(it->path().filename().string());
  }
  return entries;
}

void DownloadSmartBannerImages::downloadImages(const std::vector<std::string>& categories) {
  // Each call resets the chain's state, so the lists and the failure count describe only this
  // call.
  imageDirectory_ = AdClient::getImageDirectory();
  stagingDirectory_ = stagingDirectory();
  numFailures_ = 0;
  imagesToDownload_.clear();
  imageFileNames_.clear();
  if (!adClient_) return;

  const std::unordered_set<std::string> present = folderEntries(imageDirectory_);
  for (const auto& advert : adClient_->getAllAdClientAdverts()) {
    if (!advert || !takesAdvert(*advert, categories)) continue;
    for (const auto& [sizeKey, name] : advert->imageNames) {
      if (name.empty()) continue;
      // A name that is not one plain component is skipped, because it becomes a path under both
      // the staging and image folders.
      if (!FileLocations::isPlainComponent(name)) {
        Log::warning("Skipping advert image with an unusable name: {}", name);
        continue;
      }
      // Images already in the folder are not fetched again. A name shared by two adverts is
      // checked only against the folder, not against the list being built.
      if (present.contains(name)) continue;
      imagesToDownload_.push_back(imageAddress(advert->baseURL, name));
      imageFileNames_.push_back(name);
    }
  }
  if (imagesToDownload_.empty()) return;
  // The chain starts only with a non-empty list, so fetchCurrent always finds an entry at index 0.
  currentDownloadIndex_ = 0;
  fetchCurrent();
}

void DownloadSmartBannerImages::fetchCurrent() {
  const std::string& address = imagesToDownload_[currentDownloadIndex_];
  const fs::path staged = stagingDirectory_ / imageFileNames_[currentDownloadIndex_];
  // A staging folder that cannot be made counts as a failed image, and the chain moves on.
  if (!FileLocations::createFolder(stagingDirectory_)) {
    fetched(false);
    return;
  }
  HttpCallbacks callbacks;
  callbacks.success = [self = shared_from_this(), staged](const HttpResponse&) {
    // A successful reply still goes through installStaged, which can reject an empty download.
    self->fetched(self->installStaged(staged, staged.filename().string()));
  };
  callbacks.failure = [self = shared_from_this(), staged, address](const HttpResponse&, const Error& error) {
    Log::warning("Advert image {} failed: {}", address, error.message);
    std::error_code ignored;
    // Removes any partial file, so a later attempt starts from nothing.
    fs::remove(staged, ignored);
    self->fetched(false);
  };
  HttpClient(std::string(), transport_)
      .download(address, staged, std::move(callbacks), DownloadLimits{kMaxImageBytes, kImageDeadlineSeconds});
}

bool DownloadSmartBannerImages::installStaged(const fs::path& staged, const std::string& name) const {
  std::error_code error;
  // Only a regular file of at least one byte is moved. The final error check covers a failing
  // file_size.
  const bool hasBytes = fs::is_regular_file(staged, error) && fs::file_size(staged, error) > 0 && !error;
  if (hasBytes) {
    fs::rename(staged, imageDirectory_ / name, error);
    if (!error) return true;
    Log::warning("Could not move advert image {} into place: {}", name, error.message());
  } else {
    Log::warning("Advert image {} came back empty", name);
  }
  // Reached on a failed rename or an empty download. The staged file is removed so staging keeps
  // no leftovers.
  fs::remove(staged, error);
  return false;
}

void DownloadSmartBannerImages::fetched(bool succeeded) {
  if (!succeeded) ++numFailures_;
  // Example: with 8 images and the first five failing, the chain stops after the fifth, and images
  // 6 to 8 wait. Otherwise the chain ends when the index passes the last entry.
  if (numFailures_ >= kMaxFailures) return;
  if (++currentDownloadIndex_ < imagesToDownload_.size()) fetchCurrent();
}

void DownloadSmartBannerImages::deleteUnusedImages(const std::vector<std::string>& categories) {
  const fs::path folder = AdClient::getImageDirectory();
  // Uses bare names, default adverts included, so they compare directly with folder entry names.
  const std::vector<std::string> names = getImageNames(categories, true, false);
  const std::unordered_set<std::string> needed(names.begin(), names.end());
  std::error_code error;
  // An iteration error ends the pass, and entries not yet reached stay in the folder.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& entry = it->path();
    if (needed.contains(entry.filename().string())) continue;
    // A plain file goes with one call; only a folder needs the recursive removal.
    std::error_code removal;
    if (it->is_directory(removal)) {
      fs::remove_all(entry, removal);
    } else {
      fs::remove(entry, removal);
    }
    if (removal)
      Log::warning("Could not delete unused advert image {}: {}", entry.filename().string(), removal.message());
  }
}

}  // namespace kestrova
