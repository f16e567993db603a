// The viewer's geometry, tiling, paging and layout passes.
#include "viewer/QVPhotoBrowser.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "viewer/QVResourceImage.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

// ---- Frames ----

Rect QVPhotoBrowser::frameForPagingScrollView() {
  // The paging strip reaches kPagePadding past each side of the view, so a 320-wide view gives a
  // strip 320 + 2·kPagePadding wide starting at -kPagePadding, which leaves a gap between pages.
  const Rect b = isViewLoaded() ? view()->bounds() : Rect();
  return Rect(b.minX() - kPagePadding, b.minY(), b.width() + 2 * kPagePadding, b.height()).integral();
}

// Page i starts at i strip widths plus kPagePadding and is the strip width minus both paddings, so
// each page is as wide as the view and centred in its slot. Before the strip exists this is an
// empty rect.
Rect QVPhotoBrowser::frameForPageAtIndex(size_t index) const {
  if (!pagingScrollView_) return {};
  const Rect b = pagingScrollView_->bounds();
  return Rect(static_cast<float>(index) * b.width() + kPagePadding, b.minY(), b.width() - 2 * kPagePadding,
                       b.height()).integral();
}

Size QVPhotoBrowser::contentSizeForPagingScrollView() {
  const Rect b = pagingScrollView_ ? pagingScrollView_->bounds() : Rect();
  // One strip width per photo; with no photos the content has zero width.
  return Size{b.width() * static_cast<float>(numberOfPhotos()), b.height()};
}

Point QVPhotoBrowser::contentOffsetForPageAtIndex(size_t index) const {
  const float width = pagingScrollView_ ? pagingScrollView_->bounds().width() : 0;
  // Page i's offset is i strip widths, the same point jumpToPageAtIndex gets from a page frame's
  // minX minus kPagePadding.
  return Point{width * static_cast<float>(index), 0};
}

Rect QVPhotoBrowser::frameForToolbar() {
  const Rect b = isViewLoaded() ? view()->bounds() : Rect();
  const auto orientation = Application::shared().orientation();
  const bool landscape = orientation == Application::Orientation::LandscapeLeft ||
                         orientation == Application::Orientation::LandscapeRight;
  // Phones in landscape use the shorter toolbar height; pads always use kToolbarHeight.
  const float height = landscape && !Application::shared().isPad() ? kLandscapePhoneToolbarHeight : kToolbarHeight;
  // The toolbar always sits at the bottom edge of the view and spans its full width.
  return Rect(0, b.height() - height, b.width(), height).integral();
}

Rect QVPhotoBrowser::frameForCaptionView(QVCaptionView& caption, size_t index) {
  const Rect page = frameForPageAtIndex(index);
  // Height is whatever the caption needs at the page's width.
  const float height = caption.sizeThatFits(Size{page.width(), 0}).height;
  // The toolbar is counted only while it is in the view tree, since buildToolbarItems removes it
  // when it holds no buttons.
  const float toolbarHeight = toolbar_ && toolbar_->superview() ? toolbar_->frame().height() : 0;
  float actionHeight = 0;
  if (actionToolbar_) {
    // The captions come and go with the action toolbar.
    actionHeight = actionToolbar_->isHidden() ? 0 : actionToolbar_->frame().height();
    // Frame work with a side effect: each call also sets the caption's hidden flag.
    caption.setHidden(actionToolbar_->isHidden());
  }
  // y is measured from page.height() up, so the caption sits above the toolbar and any visible
  // action toolbar.
  return Rect(page.minX(), page.height() - height - toolbarHeight - actionHeight, page.width(), height).integral();
}

// ---- Layout ----

void QVPhotoBrowser::placeBackOrDoneButton() {
  // On the first screen of a stack the browser shows its own Done button. Otherwise it rewrites
  // the back item of the controller just below, so the back arrow carries that controller's title;
  // the old item and its owner are saved for restorePreviousNavBarAppearance.
  auto* nav = navigationController();
  if (!nav) return;
  std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
  if (isFirstScreenOfStack()) {
    doneButton_ = BarButtonItem::titled("Done", [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->doneButtonPressed();
    });
    navigationItem().setRightBarButtonItem(doneButton_);
    return;
  }
  const auto& stack = nav->viewControllers();
  auto it = std::find_if(stack.begin(), stack.end(), [this](const auto& s) { return s.get() == this; });
  // Nothing is done when the browser is not in the stack, is at its bottom, or has already
  // replaced the back item.
  if (it == stack.begin() || it == stack.end() || replacedBackButton_) return;
  auto below = *(it - 1);
  const auto& backItem = below->navigationItem().backBarButtonItem();
  std::string title = backItem ? backItem->displayTitle() : below->title();
  // Title falls back from the existing back item, to the controller's title, to "Back".
  if (title.empty()) title = "Back";
  previousViewControllerBackButton_ = backItem;
  backButtonOwner_ = below;
  replacedBackButton_ = true;
  below->navigationItem().setBackBarButtonItem(BarButtonItem::titled(title));
}

// The item row is [grid or 32-point space] [prev and next between flexible spaces, or one flexible
// space] [action button or 32-point space]. Previous and next appear only with more than one
// photo.
void QVPhotoBrowser::buildToolbarItems(size_t count) {
  std::vector<std::shared_ptr<BarButtonItem>> items;
  auto fixed = BarButtonItem::fixedSpace(32);
  bool hasControls = false;
  if (enableGrid_) {
    std::weak_ptr<QVPhotoBrowser> weak = std::static_pointer_cast<QVPhotoBrowser>(shared_from_this());
    auto grid = BarButtonItem::withImage(QVResourceImage::bundleImage("UIBarButtonItemGrid"), [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->showGridAnimated();
    });
    grid->setAccessibilityLabel("Grid");
    items.push_back(grid);
    hasControls = true;
  } else {
    items.push_back(fixed);
  }
  if (previousButton_ && nextButton_ && count > 1) {
    items.insert(items.end(), {BarButtonItem::flexibleSpace(), previousButton_, BarButtonItem::flexibleSpace(),
                               nextButton_, BarButtonItem::flexibleSpace()});
    hasControls = true;
  } else {
    items.push_back(BarButtonItem::flexibleSpace());
  }
  // The action button joins the toolbar only when the toolbar has other controls or the navigation
  // bar's right slot is taken, for example by Done; otherwise it goes to that right slot.
  if (actionButton_ && (hasControls || navigationItem().rightBarButtonItem())) {
    items.push_back(actionButton_);
  } else {
    items.push_back(fixed);
    if (actionButton_) navigationItem().setRightBarButtonItem(actionButton_);
  }
  toolbar_->setItems(items);
  const bool anyButton = std::any_of(items.begin(), items.end(), [](const auto& item) { return !item->isSpace(); });
  // A toolbar holding only spaces is taken out of the view, which frameForCaptionView then reads
  // as a zero toolbar height.
  if (anyButton) {
    view()->addSubview(toolbar_);
  } else {
    toolbar_->removeFromSuperview();
  }
}

// performingLayout_ makes scrollViewDidScroll return at once while the offset is set here.
// placeBackOrDoneButton must come before buildToolbarItems, because the latter checks whether Done
// already fills the right slot.
void QVPhotoBrowser::performLayout() {
  performingLayout_ = true;
  const size_t count = numberOfPhotos();
  visiblePages_.clear();
  recycledPages_.clear();
  placeBackOrDoneButton();
  buildToolbarItems(count);
  updateNavigation();
  pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(currentPageIndex_));
  tilePages();
  performingLayout_ = false;
}

void QVPhotoBrowser::viewWillLayoutSubviews() {
  ViewController::viewWillLayoutSubviews();
  // Each layout pass of the view re-places the visible pages and their attached views.
  layoutVisiblePages();
}

// Setting the strip's frame and content size can scroll it and move the current page, so the index
// is saved first and both it and the offset are restored at the end. The skip flag, set by
// showGrid, keeps one pass from moving the strip back during the grid's slide.
void QVPhotoBrowser::layoutVisiblePages() {
  if (!pagingScrollView_) return;
  performingLayout_ = true;
  toolbar_->setFrame(frameForToolbar());
  const size_t indexPriorToLayout = currentPageIndex_;
  if (!skipNextPagingScrollViewPositioning_) pagingScrollView_->setFrame(frameForPagingScrollView());
  skipNextPagingScrollViewPositioning_ = false;
  pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
  // The first pass, with real sizes, loads the first pages; until then tilePages adds none.
  if (!laidOut_) layOutFirstPages(indexPriorToLayout);
  for (const auto& page : visiblePages_) {
    const size_t index = page->index();
    page->setFrame(frameForPageAtIndex(index));
    if (auto caption = page->captionView()) caption->setFrame(frameForCaptionView(*caption, index));
    if (auto button = page->selectedButton()) button->setFrame(frameForSelectedButton(*button, index));
    if (auto button = page->playButton()) button->setFrame(frameForPlayButton(*button, index));
  }
  // New bounds (a rotation): every page fits its picture again.
  const Rect bounds = view()->bounds();
  if (bounds != previousLayoutBounds_) {
    for (const auto& page : visiblePages_) page->setMaxMinZoomScalesForCurrentBounds();
    previousLayoutBounds_ = bounds;
  }
  positionVideoLoadingIndicator();
  pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(indexPriorToLayout));
  // Run on each pass, so releasing far photos and notifying the delegate follow any change of
  // size.
  didStartViewingPageAtIndex(currentPageIndex_);
  currentPageIndex_ = indexPriorToLayout;
  performingLayout_ = false;
}

// The pages have their size now. Photos asked for before (for the title,
// the action button) were sized for the view as it loaded and have loaded
// nothing: their slots are emptied, so the data source is asked again, at
// the pages' size.
void QVPhotoBrowser::layOutFirstPages(size_t currentIndex) {
  // Set first, since tilePages returns early until it is true.
  laidOut_ = true;
  // The list keeps its length, so indices still line up with pages.
  photos_.assign(photos_.size(), nullptr);
  filledSlots_.clear();
  pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(currentIndex));
  tilePages();
}

// ---- Tiling ----

std::pair<size_t, size_t> QVPhotoBrowser::pageRange(const Rect& bounds, size_t count) {
  // Finds the first and last pages whose visible part is more than the padding. For example, if
  // kPagePadding were 10 with a 340-wide strip: offset 340 gives floor(360/340)=1 and
  // floor(659/340)=1, page 1 alone; offset 500 gives pages 1 to 2.
  const float width = bounds.width();
  if (width <= 0) return {0, 0};
  float first = std::floor((bounds.minX() + 2 * kPagePadding) / width);
  float last = std::floor((bounds.maxX() - 2 * kPagePadding - 1) / width);
  first = std::max(first, 0.0f);
  last = std::max(last, 0.0f);
  if (count > 0) {
    // Both ends are clamped to 0 and count - 1; a zero width gives (0, 0).
    first = std::min(first, static_cast<float>(count - 1));
    last = std::min(last, static_cast<float>(count - 1));
  }
  return {static_cast<size_t>(first), static_cast<size_t>(last)};
}

void QVPhotoBrowser::tilePages() {
  // No tiling before the first layout or while the strip has no width.
  if (!laidOut_ || pagingScrollView_->bounds().width() <= 0) return;
  const auto [firstIndex, lastIndex] = pageRange(pagingScrollView_->bounds(), numberOfPhotos());
  std::vector<std::shared_ptr<QVZoomingScrollView>> keep;
  for (const auto& page : visiblePages_) {
    if (page->index() < firstIndex || page->index() > lastIndex) {
      // Pages that scrolled out of range are recycled; the rest are kept in their order.
      recyclePage(page);
    } else {
      keep.push_back(page);
    }
  }
  visiblePages_ = std::move(keep);
  for (size_t index = firstIndex; index <= lastIndex; ++index) {
    if (!isDisplayingPageForIndex(index)) addPage(index);
  }
}

// Captions and buttons are subviews of the strip, not of the page, so each is removed on its own
// before the page is reset. The pool holds at most two pages; others are dropped.
void QVPhotoBrowser::recyclePage(const std::shared_ptr<QVZoomingScrollView>& page) {
  if (auto caption = page->captionView()) caption->removeFromSuperview();
  if (auto button = page->selectedButton()) button->removeFromSuperview();
  if (auto button = page->playButton()) button->removeFromSuperview();
  page->prepareForReuse();
  page->removeFromSuperview();
  if (recycledPages_.size() < 2) recycledPages_.push_back(page);
}

// Pages are reused last in, first out; an empty pool gives null and addPage makes a new page.
std::shared_ptr<QVZoomingScrollView> QVPhotoBrowser::dequeueRecycledPage() {
  if (recycledPages_.empty()) return nullptr;
  auto page = recycledPages_.back();
  recycledPages_.pop_back();
  return page;
}

// The caption comes from captionViewForPhotoAtIndex and is placed on the strip beside the page.
// The play button depends on what setPhoto decided, so it is added after configurePage.
void QVPhotoBrowser::addPage(size_t index) {
  auto page = dequeueRecycledPage();
  if (!page) page = QVZoomingScrollView::make(std::static_pointer_cast<QVPhotoBrowser>(shared_from_this()));
  visiblePages_.push_back(page);
  configurePage(*page, index);
  pagingScrollView_->addSubview(page);
  if (auto caption = captionViewForPhotoAtIndex(index)) {
    caption->setFrame(frameForCaptionView(*caption, index));
    pagingScrollView_->addSubview(caption);
    page->setCaptionView(caption);
  }
  if (page->displayingVideo()) addPlayButton(*page);
  if (displaySelectionButtons_) addSelectionButton(*page, index);
}

void QVPhotoBrowser::configurePage(QVZoomingScrollView& page, size_t index) {
  page.setFrame(frameForPageAtIndex(index));
  page.setIndex(index);
  // Index is set before the photo, so the page already knows its slot when the photo arrives.
  page.setPhoto(photoAtIndex(index));
}

bool QVPhotoBrowser::isDisplayingPageForIndex(size_t index) const { return pageDisplayedAtIndex(index) != nullptr; }

// Linear search over the few visible pages; null when the index is not shown.
std::shared_ptr<QVZoomingScrollView> QVPhotoBrowser::pageDisplayedAtIndex(size_t index) const {
  for (const auto& page : visiblePages_) {
    if (page->index() == index) return page;
  }
  return nullptr;
}

// ---- Paging ----

void QVPhotoBrowser::didStartViewingPageAtIndex(size_t index) {
  const size_t count = numberOfPhotos();
  // With no photos the controls are shown and stay shown.
  if (count == 0) {
    setControlsHidden(false, true, true);
    return;
  }
  // A rotation keeps a playing video; moving to a different page stops it.
  if (!rotating_ && index != currentVideoIndex_) clearCurrentVideo();
  // Photos more than one page away let go of their pictures and slots.
  std::vector<size_t> far;
  for (size_t slot : filledSlots_) {
    // Only the page and its two neighbours keep their photos: at index 5 of 10, slots 4 to 6 stay.
    // At index 0 or 1 nothing below is released, and at the last page nothing above.
    if ((index > 1 && slot < index - 1) || (index + 1 < count && slot > index + 1)) far.push_back(slot);
  }
  for (size_t slot : far) releasePhotoAtIndex(slot);
  if (auto photo = photoAtIndex(index); photo && photo->underlyingImage()) loadAdjacentPhotosIfNecessary(photo);
  // The delegate hears about a page once per change, not on each layout pass.
  if (index != previousPageIndex_) {
    if (auto d = delegate()) d->didDisplayPhotoAtIndex(*this, index);
    previousPageIndex_ = index;
  }
  updateNavigation();
}

void QVPhotoBrowser::scrollViewDidScroll(ScrollView&) {
  // Ignored while inactive, laying out or rotating, so those passes cannot change the current
  // page.
  if (!viewIsActive_ || performingLayout_ || rotating_) return;
  tilePages();
  const Rect visible = pagingScrollView_->bounds();
  if (visible.width() <= 0) return;
  // The current page is the one holding the strip's middle: with width 340 and offset 200,
  // floor((200 + 170) / 340) = 1.
  const float middle = std::floor((visible.minX() + visible.width() / 2) / visible.width());
  const size_t count = numberOfPhotos();
  size_t index = middle > 0 ? static_cast<size_t>(middle) : 0;
  if (count > 0) index = std::min(index, count - 1);
  const size_t previous = currentPageIndex_;
  currentPageIndex_ = index;
  // The page-change work runs only when the index really changes; didChangePage gets the old
  // index.
  if (currentPageIndex_ != previous) {
    didStartViewingPageAtIndex(index);
    didChangePage(previous);
  }
}

// The hide is not permanent, so the hide timer is armed again at the end of setControlsHidden.
void QVPhotoBrowser::scrollViewWillBeginDragging(ScrollView&) { setControlsHidden(true, true, false); }

void QVPhotoBrowser::scrollViewDidEndDecelerating(ScrollView&) { updateNavigation(); }

void QVPhotoBrowser::jumpToPageAtIndex(size_t index, bool animated) {
  // Out-of-range indices, including the wrapped one from page 0, only re-arm the hide timer.
  // currentPageIndex_ itself changes later, through scrollViewDidScroll.
  if (index < numberOfPhotos() && pagingScrollView_) {
    const Rect page = frameForPageAtIndex(index);
    pagingScrollView_->setContentOffset(Point{page.minX() - kPagePadding, 0}, animated);
    updateNavigation();
  }
  hideControlsAfterDelay();
}

void QVPhotoBrowser::showPreviousPhotoAnimated(bool animated) {
  // From page 0 the index wraps to the largest value, which the jump ignores.
  jumpToPageAtIndex(currentPageIndex_ - 1, animated);
}

// From the last page the index equals the count and fails the range check in jumpToPageAtIndex.
void QVPhotoBrowser::showNextPhotoAnimated(bool animated) { jumpToPageAtIndex(currentPageIndex_ + 1, animated); }

}  // namespace kestrova
