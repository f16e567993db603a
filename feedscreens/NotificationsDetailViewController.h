#pragma once

#include "feed/LumoPagesController.h"
#include "feed/LumoPagesDatabase.h"
#include "feedscreens/ItemActionToolbar.h"
#include "feedscreens/NotificationLinkPolicy.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewNavigationDelegate.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class ListingDB;

// One notification of the inbox at a time: its html in a web view (scripts
// off), or, without html, its subject, body and first picture. Swipes page
// through the inbox's current items in the inbox's order; the page only
// reads them. Each showing records a view, which marks the notice read.
// Links in the html follow NotificationLinkPolicy; while the page still
// shows the notice it was opened at from the in-app strip, every followed
// link is reported to the ad server as a click.
//
// Main thread only.
class NotificationsDetailViewController : public ViewController,
                                          public WebViewNavigationDelegate,
                                          public LinkForwardingScreen,
                                          public ItemActionToolbarScreen {
 public:
  static constexpr const char* kNibName = "NotificationsDetailViewController";
  static constexpr const char* kSourceScreenName = "Notifications Detail";
  static constexpr const char* kClickedInApp = "clicked_in_app";
  static constexpr const char* kListingLinkSource = "Notifications";

  // `imageWidth` x `imageHeight`: the pixel size the inbox asked its
  // previews in (-1 when not known).
  NotificationsDetailViewController(std::shared_ptr<LumoPagesController> controller, int64_t pageIndex,
                                    bool inAppNotification, int32_t imageWidth, int32_t imageHeight);

  int64_t currentPageIndex() const { return currentPageIndex_; }
  bool inAppNotification() const { return inAppNotification_; }
  LumoPagesInfoPtr currentItem() const;
  const std::shared_ptr<WebView>& notificationWebView() const { return notificationWebView_; }
  const std::shared_ptr<View>& defaultSubview() const { return defaultSubview_; }
  const std::shared_ptr<Label>& subjectLabel() const { return subjectLabel_; }
  const std::shared_ptr<Label>& bodyLabel() const { return bodyLabel_; }
  const std::shared_ptr<ImageView>& htmlPreviewImageView() const { return htmlPreviewImageView_; }
  const std::shared_ptr<Toolbar>& actionToolbar() const { return actionToolbar_; }
  const std::shared_ptr<ItemActionToolbar>& itemActionToolbar() const { return itemActionToolbar_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  // The pixel size the preview picture is asked in.
  Size previewPixelSize() const;
  // The product's own hosts, whose pages the web view loads in place.
  static std::vector<std::string> ownHosts();

  // Shows the item at the page index and records the view.
  void updatePage();
  void swipedLeft();
  void swipedRight();

  bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                            const std::optional<std::string>& linkMedium, bool inAppNotif) override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void decidePolicy(WebView& webView, const NavigationAction& action,
                    std::function<void(NavigationPolicy)> decisionHandler) override;

  // The item action toolbar's view of the page.
  LumoPagesInfoPtr toolbarItem() const override { return currentItem(); }
  LumoPagesSectionInfoPtr toolbarSection() const override;
  ViewController& toolbarHostScreen() override { return *this; }
  LumoPagesDatabase* toolbarViewedItems() override { return &lumoPagesDatabase_; }
  std::string listingLinkSource() const override { return kListingLinkSource; }
  // The share text, the notice's html when it has any, and its picture from
  // memory at the inbox's preview size, else a snapshot of the web view.
  std::vector<ActivityViewController::Item> shareItems(const LumoPagesInfo* item) override;

 private:
  std::string sectionName() const;
  void showHtml(const std::string& html);
  void showPlain(const LumoPagesInfo& info);
  void styleForPad();
  void placeMenuButtonOnToolbar();

  FontsAndColors fontsAndColors_;
  std::shared_ptr<LumoPagesController> lumoPagesController_;
  std::shared_ptr<ListingDB> currentDb_;
  int64_t currentPageIndex_;
  bool inAppNotification_;
  int32_t imageWidth_;
  int32_t imageHeight_;
  SafeAreaLayout safeArea_;
  std::shared_ptr<WebView> notificationWebView_;
  std::shared_ptr<View> defaultSubview_;
  std::shared_ptr<Label> subjectLabel_;
  std::shared_ptr<Label> bodyLabel_;
  std::shared_ptr<ImageView> htmlPreviewImageView_;
  std::shared_ptr<Toolbar> actionToolbar_;
  std::shared_ptr<ItemActionToolbar> itemActionToolbar_;
  LumoPagesDatabase lumoPagesDatabase_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
