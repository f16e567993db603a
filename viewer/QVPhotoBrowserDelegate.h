#pragma once

#include "viewer/QVPhotoProtocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class QVCaptionView;
class QVPhotoBrowser;

// The photo viewer's data source and observer. Every method has a default
// that means "not answered", and the viewer acts on that as on a missing
// method: without a count it falls back to the photos it was made with,
// without a title it counts the pages, without thumbnails there is no grid.
// A photo answer is a pair of levels: none (not answered) or an answer that
// may itself be no photo.
class QVPhotoBrowserDelegate {
 public:
  using PhotoAnswer = std::optional<QVPhotoPtr>;

  virtual ~QVPhotoBrowserDelegate() = default;
  virtual std::optional<size_t> numberOfPhotosInPhotoBrowser(QVPhotoBrowser& browser) { return std::nullopt; }
  virtual PhotoAnswer photoAtIndex(QVPhotoBrowser& browser, size_t index) { return std::nullopt; }
  // Whether thumbnails are answered: the grid needs them.
  virtual bool answersThumbPhotos() { return false; }
  virtual PhotoAnswer thumbPhotoAtIndex(QVPhotoBrowser& browser, size_t index) { return std::nullopt; }
  virtual std::optional<std::shared_ptr<QVCaptionView>> captionViewForPhotoAtIndex(QVPhotoBrowser& browser,
                                                                                   size_t index) {
    return std::nullopt;
  }
  virtual std::optional<std::string> titleForPhotoAtIndex(QVPhotoBrowser& browser, size_t index) { return std::nullopt; }
  virtual void didDisplayPhotoAtIndex(QVPhotoBrowser& browser, size_t index) {}
  // True when the delegate handled the action button.
  virtual bool actionButtonPressedForPhotoAtIndex(QVPhotoBrowser& browser, size_t index) { return false; }
  virtual std::optional<bool> isPhotoSelectedAtIndex(QVPhotoBrowser& browser, size_t index) { return std::nullopt; }
  virtual void photoAtIndexSelectedChanged(QVPhotoBrowser& browser, size_t index, bool selected) {}
  // True when the delegate ends the modal presentation itself.
  virtual bool photoBrowserDidFinishModalPresentation(QVPhotoBrowser& browser) { return false; }
  // Image `imageIndex` of the item on page `index` (viewers of several images per page).
  virtual PhotoAnswer photoAtIndexWithImageIndex(QVPhotoBrowser& browser, size_t index, int32_t imageIndex) {
    return std::nullopt;
  }
};

}  // namespace kestrova
