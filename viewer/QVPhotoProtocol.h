#pragma once

#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/ui/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

// What the photo viewer, its pages and its grid ask of a page object: its
// picture, loaded on request and reported through the three notices of
// QVPhoto, and optionally a caption, a video address and the feed item it
// shows. Optional answers have defaults that mean "not answered".
// Main thread only.
class QVPhotoProtocol {
 public:
  using VideoURLCompletion = std::function<void(std::optional<std::string> url)>;

  virtual ~QVPhotoProtocol() = default;

  // Starts loading unless a load runs; every load ends in one loading-ended notice.
  virtual void loadUnderlyingImageAndNotify() = 0;
  // Picks the picture's source and starts the load (called by the one above).
  virtual void performLoadUnderlyingImageAndNotify() = 0;
  // Drops the picture (memory relief).
  virtual void unloadUnderlyingImage() = 0;
  virtual const std::optional<Image>& underlyingImage() const = 0;
  virtual void setUnderlyingImage(std::optional<Image> image) = 0;

  // Whether getVideoURL is answered.
  virtual bool answersVideoURL() const { return false; }
  // Hands the video's address (or none) to the completion; may never call it.
  virtual void getVideoURL(VideoURLCompletion completion) {}
  // The caption, or none when the object has none.
  virtual std::optional<std::string> caption() const { return std::nullopt; }
  virtual void cancelAnyLoading() {}
  // Stands for an item without a picture: a failed load shows no error mark.
  virtual bool emptyImage() const { return false; }
  virtual bool isVideo() const { return false; }

  // The feed item shown and its section, when the page belongs to the feed.
  virtual LumoPagesInfoPtr lumoPagesInfo() const { return nullptr; }
  virtual LumoPagesSectionInfoPtr lumoPagesSectionInfo() const { return nullptr; }
};

using QVPhotoPtr = std::shared_ptr<QVPhotoProtocol>;

}  // namespace kestrova
