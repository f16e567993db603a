#pragma once

#include "feed/LumoPagesDatabase.h"
#include "feedscreens/ItemActionToolbar.h"
#include "shell/SafeAreaLayout.h"
#include "viewer/QVPhotoBrowser.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class Button;
class QVPhotoBrowserDelegate;
class Toolbar;

// The photo viewer as the feed's item viewer: each page is an item of the
// list, and an item may have several images, stepped through with the
// previous and next image buttons at the page's sides (the page goes back to
// its first image when the user leaves it). Along the bottom lies the item
// action toolbar, with the menu button above it at the left; the action
// button hides and shows the toolbar and the captions together. Every item
// shown is recorded as a "view" (once at opening, once per page change) and
// the viewer reports itself to analytics as its section's detail screen.
// Main thread only.
class LumoPagesPhotoBrowser : public QVPhotoBrowser, public ItemActionToolbarScreen {
 public:
  static constexpr int kActionToolbarTag = 100;
  static constexpr float kImageButtonSize = 44;
  static constexpr float kImageButtonInset = 4;
  static constexpr const char* kDefaultSectionName = "Lumo Pages";
  static constexpr const char* kScreenClass = "QVPhotoBrowser";

  static std::shared_ptr<LumoPagesPhotoBrowser> make(std::weak_ptr<QVPhotoBrowserDelegate> delegate);

  // The open location's display name, as the opener gives it.
  void setDbDisplayName(std::optional<std::string> name) { dbDisplayName_ = std::move(name); }
  const std::optional<std::string>& dbDisplayName() const { return dbDisplayName_; }

  int32_t currentPageImageNum() const { return currentPageImageNum_; }
  const std::shared_ptr<Button>& nextImageButton() const { return nextImageButton_; }
  const std::shared_ptr<Button>& prevImageButton() const { return prevImageButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ItemActionToolbar>& itemToolbar() const { return itemToolbar_; }
  LumoPagesDatabase& lumoPagesDatabase() { return lumoPagesDatabase_; }

  void nextImageButtonPressed() { stepImage(+1); }
  void prevImageButtonPressed() { stepImage(-1); }
  // Places the menu button just above the action toolbar (or the view's
  // bottom while the toolbar is hidden).
  void setMenuButtonFrame();
  void revealSideMenu();
  // The current page's section name, "Lumo Pages" without one.
  std::string sectionNameForAnalytics();
  void setSectionNameForFirebaseAnalytics();

  void reloadData() override;
  void viewWillLayoutSubviews() override;

  // The action toolbar's view of the current page.
  LumoPagesInfoPtr toolbarItem() const override;
  LumoPagesSectionInfoPtr toolbarSection() const override;
  ViewController& toolbarHostScreen() override { return *this; }
  LumoPagesDatabase* toolbarViewedItems() override { return &lumoPagesDatabase_; }
  std::string listingLinkSource() const override { return kDefaultSectionName; }
  std::vector<ActivityViewController::Item> shareItems(const LumoPagesInfo* item) override;
  std::optional<Image> composerAttachment() const override;

 protected:
  void loadItemViews() override;
  void viewDidBecomeActive() override;
  void didChangePage(size_t previousIndex) override;
  void actionButtonNotHandled() override;
  int32_t imageIndexForPage(size_t index) override;
  void updateNavigation() override;

 private:
  QVPhotoPtr currentPhoto() const;
  void stepImage(int delta);
  // Drops the page's photo and asks for it again (with the image number that
  // imageIndexForPage now gives), showing and loading the new one.
  void refetchPhoto(size_t index);
  void recordView();
  std::shared_ptr<Button> makeImageButton(const char* name, const char* label, float x, float y);

  std::optional<std::string> dbDisplayName_;
  int32_t currentPageImageNum_ = 0;
  std::shared_ptr<Toolbar> actionToolbar_;
  std::shared_ptr<ItemActionToolbar> itemToolbar_;
  QVPhotoPtr actionToolbarPhoto_;
  std::shared_ptr<Button> nextImageButton_;
  std::shared_ptr<Button> prevImageButton_;
  std::shared_ptr<Button> menuButton_;
  LumoPagesDatabase lumoPagesDatabase_;
  SafeAreaLayout safeArea_;
};

}  // namespace kestrova
