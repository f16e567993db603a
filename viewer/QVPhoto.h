#pragma once

#include "viewer/QVImageLoader.h"
#include "viewer/QVPhotoProtocol.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// The photo viewer's page object: one picture with where it comes from (a
// given image, a web address with an optional placeholder, a local file, a
// video address), the caption under it and the feed item it belongs to.
//
// Loading is reported through three notices, each with the photo as sender:
// PlaceholderNotification once the placeholder is the picture (during the
// load request), ProgressNotification with {"progress": 0..1} while a
// download runs (on the loader's thread), and LoadingDidEndNotification once
// per finished load, always on a later turn of the main loop than the one
// that finished it. Pictures are stored on the main thread only.
//
// Addresses: a photo made with photoWithURL loads only http and https
// addresses through the installed QVImageLoader; a file address is read only
// by a photo made for one (photoWithFileURL), on a background queue.
// Made by the makers (held by shared pointer). Main thread only, apart from
// the loaders' callbacks.
class QVPhoto : public QVPhotoProtocol, public std::enable_shared_from_this<QVPhoto> {
 public:
  static constexpr const char* LoadingDidEndNotification = "QVPHOTO_LOADING_DID_END_NOTIFICATION";
  static constexpr const char* ProgressNotification = "QVPHOTO_PROGRESS_NOTIFICATION";
  static constexpr const char* PlaceholderNotification = "QVPHOTO_PLACEHOLDER_NOTIFICATION";
  static constexpr const char* ProgressKey = "progress";

  // Where a load takes the picture from, first match wins.
  enum class Source { GivenImage, WebURL, LocalFile, AssetsLibrary, RefusedURL, Nothing };

  // An empty photo: no source, emptyImage set.
  static std::shared_ptr<QVPhoto> make();
  static std::shared_ptr<QVPhoto> photoWithImage(Image image);
  static std::shared_ptr<QVPhoto> photoWithURL(std::string url);
  static std::shared_ptr<QVPhoto> photoWithURL(std::string url, Image placeholder);
  // A picture in a local file ("file://" address or absolute path) that the caller chose.
  static std::shared_ptr<QVPhoto> photoWithFileURL(std::string url);
  static std::shared_ptr<QVPhoto> videoWithURL(std::string url);

  QVPhoto() = default;
  ~QVPhoto() override;

  void loadUnderlyingImageAndNotify() override;
  void performLoadUnderlyingImageAndNotify() override;
  void unloadUnderlyingImage() override;
  const std::optional<Image>& underlyingImage() const override { return underlyingImage_; }
  void setUnderlyingImage(std::optional<Image> image) override { underlyingImage_ = std::move(image); }

  bool answersVideoURL() const override { return true; }
  void getVideoURL(VideoURLCompletion completion) override;
  std::optional<std::string> caption() const override { return caption_; }
  void setCaption(std::optional<std::string> caption) { caption_ = std::move(caption); }
  void cancelAnyLoading() override;
  bool emptyImage() const override { return emptyImage_; }
  void setEmptyImage(bool empty) { emptyImage_ = empty; }
  bool isVideo() const override { return isVideo_; }
  void setIsVideo(bool video) { isVideo_ = video; }

  LumoPagesInfoPtr lumoPagesInfo() const override { return lumoPagesInfo_; }
  void setLumoPagesInfo(LumoPagesInfoPtr info) { lumoPagesInfo_ = std::move(info); }
  LumoPagesSectionInfoPtr lumoPagesSectionInfo() const override { return lumoPagesSectionInfo_; }
  void setLumoPagesSectionInfo(LumoPagesSectionInfoPtr section) { lumoPagesSectionInfo_ = std::move(section); }

  const std::optional<Image>& image() const { return image_; }
  const std::optional<Image>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<Image> placeholder) { placeholder_ = std::move(placeholder); }
  const std::string& photoURL() const { return photoURL_; }
  const std::string& videoURL() const { return videoURL_; }
  // Also marks the photo as a video.
  void setVideoURL(std::string url);
  bool isLoadingInProgress() const { return loadingInProgress_; }

  Source chooseSource() const;

  // Posts the placeholder notice now.
  void imagePlaceholderComplete();
  // The end of every load: not loading any more; the loading-ended notice on the next turn.
  void imageLoadingComplete();
  void postCompleteNotification();

 private:
  void loadFromWeb();
  void loadFromFile();

  bool loadingInProgress_ = false;
  std::shared_ptr<QVImageLoader::Download> webImageOperation_;
  bool emptyImage_ = false;
  bool isVideo_ = false;
  bool localFileAllowed_ = false;
  std::optional<Image> underlyingImage_;
  std::optional<std::string> caption_;
  std::string videoURL_;
  LumoPagesInfoPtr lumoPagesInfo_;
  LumoPagesSectionInfoPtr lumoPagesSectionInfo_;
  std::optional<Image> image_;
  std::optional<Image> placeholder_;
  std::string photoURL_;
};

}  // namespace kestrova
