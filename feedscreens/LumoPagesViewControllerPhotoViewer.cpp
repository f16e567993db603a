/*
 * Opens a magazine item in the photo browser and answers the browser's data-source questions from
 * lumoPagesController_'s current list. openPhotoViewerAtIndex configures and pushes the browser;
 * the browser then asks for the count, for a photo per index and for a title per index. Each
 * photo's address asks for pixels that fill the page above the toolbar and caption. When present,
 * the list's smaller thumbnail, still in memory at the size lumoPagesCell last recorded, is the
 * placeholder while the larger picture loads.
 */
#include "feedscreens/LumoPagesViewController.h"

#include "engine/ListingDB.h"
#include "feedscreens/LumoPagesPhotoBrowser.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"
#include "viewer/QVCaptionView.h"
#include "viewer/QVPhoto.h"

#include <cmath>

namespace kestrova {
namespace {

// The picture under that address when it is in the image cache's memory; the
// disk and the network are never waited on here.
std::optional<Image> imageInMemory(const std::optional<std::string>& url) {
  // No address gives no placeholder, and the photo is then made from its address alone.
  if (!url) return std::nullopt;
  auto cache = ImageCache::shared();
  // Memory is read only after isCached confirms the address, and it is read under the cache key
  // derived from that address.
  if (!cache->isCached(*url)) return std::nullopt;
  return cache->imageFromMemory(ImageCache::cacheKey(*url));
}

}  // namespace

// A magazine item opens in the photo viewer, which pages through the list's
// current items starting at `index`, with this screen as its data source.
// The viewer shows one item at a time with its toolbar: no thumbnail grid
// (this screen answers no thumbnails), selection, video or swipe to close.
void LumoPagesViewController::openPhotoViewerAtIndex(int64_t index) {
  auto* stack = navigationController();
  // Without a navigation stack or with a negative index, nothing opens.
  if (!stack || index < 0) return;
  // The browser keeps this screen as its delegate, so this object must already be owned by a
  // shared pointer.
  auto browser = LumoPagesPhotoBrowser::make(std::static_pointer_cast<LumoPagesViewController>(shared_from_this()));
  browser->setDisplayActionButton(true);
  browser->setDisplayNavArrows(false);
  browser->setDisplaySelectionButtons(false);
  browser->setZoomPhotosToFill(false);
  browser->setAlwaysShowControls(true);
  browser->setEnableGrid(false);
  browser->setStartOnGrid(false);
  browser->setAutoPlayOnAppear(false);
  browser->setEnableSwipeToDismiss(false);
  browser->setDbDisplayName(currDb_ ? std::optional(currDb_->getDatabaseDisplayName()) : std::nullopt);
  // The cast is sound because negative indexes returned above.
  browser->setCurrentPhotoIndex(static_cast<size_t>(index));
  stack->push(browser, true, NavigationController::TransitionKind::Fade);
}

std::optional<size_t> LumoPagesViewController::numberOfPhotosInPhotoBrowser(QVPhotoBrowser&) {
  // A negative count from the controller reads as zero photos.
  return static_cast<size_t>(std::max<int64_t>(0, lumoPagesController_->getLumoPagesCount()));
}

QVPhotoBrowserDelegate::PhotoAnswer LumoPagesViewController::photoAtIndex(QVPhotoBrowser& browser, size_t index) {
  // A plain request always shows the item's first picture.
  return photoAtIndexWithImageIndex(browser, index, 0);
}

// Example: scale 2, page 375×667, toolbar 44, caption 100 gives a height of 523 and pixels
// 750×1046, each floored.
Size LumoPagesViewController::viewerImagePixelSize(float scale, Size page, float toolbarHeight, float captionHeight) {
  const float height = page.height - toolbarHeight - captionHeight;
  return Size{std::floor(scale * page.width), std::floor(scale * height)};
}

QVPhotoBrowserDelegate::PhotoAnswer LumoPagesViewController::photoAtIndexWithImageIndex(QVPhotoBrowser& browser,
                                                                                        size_t index,
                                                                                        int32_t imageIndex) {
  // An index past the list answers an empty photo pointer.
  if (static_cast<int64_t>(index) >= lumoPagesController_->getLumoPagesCount()) return QVPhotoPtr{};
  const LumoPagesInfoPtr item = lumoPagesController_->getLumoPagesInfoAtIndex(static_cast<int64_t>(index));
  if (!item) return QVPhotoPtr{};
  const LumoPagesSectionInfoPtr section = lumoPagesController_->getCurrentLumoPagesSectionInfo();
  const std::string caption = getCaptionForLumoPagesInfo(*item, false);
  // A negative image index falls back to the first picture.
  const int32_t imageNum = std::max(imageIndex, 0);
  // A picture needs an in-range, non-empty name; otherwise the photo carries only its caption and
  // item.
  const bool hasImage = static_cast<size_t>(imageNum) < item->imageNames.size() && !item->imageNames[imageNum].empty();

  std::shared_ptr<QVPhoto> photo;
  if (hasImage) {
    const Rect page = browser.frameForPageAtIndex(index);
    const float toolbarHeight = browser.actionToolbar() ? browser.actionToolbar()->frame().height() : 0;
    float captionHeight = 0;
    // The caption's height is measured by building a throwaway photo and caption view like the
    // real one, so the browser's own caption frame decides the space left for the picture.
    if (!caption.empty()) {
      auto scratch = QVPhoto::make();
      scratch->setCaption(caption);
      scratch->setLumoPagesInfo(item);
      scratch->setLumoPagesSectionInfo(section);
      auto bar = QVCaptionView::make(scratch);
      captionHeight = browser.frameForCaptionView(*bar, index).height();
    }
    const Size pixels =
        viewerImagePixelSize(Application::shared().screenScale(), page.size, toolbarHeight, captionHeight);
    // Without an address the photo gets an empty string.
    const std::string url = item->getImageURLStringForImageNum(imageNum, static_cast<int32_t>(pixels.width),
                                                               static_cast<int32_t>(pixels.height))
                                .value_or("");
    // Premium means level 2 or higher, the same rule lumoPagesCell uses, so the matching recorded
    // thumbnail size is looked up.
    const bool premium = item->premiumLevel >= 2;
    const auto placeholder = imageInMemory(item->getImageURLStringForImageNum(
        imageNum, premium ? premiumURLImageWidth_ : urlImageWidth_, premium ? premiumURLImageHeight_ : urlImageHeight_));
    photo = placeholder ? QVPhoto::photoWithURL(url, *placeholder) : QVPhoto::photoWithURL(url);
  } else {
    photo = QVPhoto::make();
  }
  // Both branches get the caption, item and section.
  photo->setCaption(caption);
  photo->setLumoPagesInfo(item);
  photo->setLumoPagesSectionInfo(section);
  return photo;
}

std::optional<std::string> LumoPagesViewController::titleForPhotoAtIndex(QVPhotoBrowser&, size_t index) {
  // Out of range or a missing item gives no title.
  if (static_cast<int64_t>(index) >= lumoPagesController_->getLumoPagesCount()) return std::nullopt;
  const LumoPagesInfoPtr item = lumoPagesController_->getLumoPagesInfoAtIndex(static_cast<int64_t>(index));
  return item ? std::optional(item->title) : std::nullopt;
}

}  // namespace kestrova
