/*
 * Checks that on a pad the item toolbar on three item screens (the photo viewer, the classifieds
 * page and the notification page) shows every link chooser and the share sheet as a popover
 * anchored at the tapped button. SetUp switches the device to a pad and stores one section per
 * screen, each holding a single item with one link of every kind. openFirstItem opens a list under
 * a fresh root and returns the item screen the list opens. presented() finds the popover each tap
 * shows. Each popover is dismissed before the next button is tapped.
 */
#include "feedscreens/ItemActionToolbar.h"

#include "engine/AdClient.h"
#include "feedscreens/LumoPagesClassifiedsDetailViewController.h"
#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "feedscreens/LumoPagesPhotoBrowser.h"
#include "feedscreens/LumoPagesViewController.h"
#include "feedscreens/NotificationsDetailViewController.h"
#include "feedscreens/NotificationsViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/RecordingAdClient.h"
#include "tests/feedscreens/FeedScreenTest.h"
#include "viewer/QVImageCacheLoader.h"
#include "viewer/QVImageLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr const char* kPadMagazine = "Harbour News";
constexpr const char* kPadClassifieds = "For Sale";
constexpr const char* kPadNotices = "Notices";

// The three screens that carry the item toolbar, each opened on a pad over
// an item with a link of every kind a chooser offers.
class ItemToolbarOnAPadTest : public test::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    // The pad idiom is set in SetUp, so it is in place before any test opens a screen.
    DeviceInfo pad = Device::current();
    pad.idiom = DeviceIdiom::Pad;
    Device::set(pad);
    QVImageLoader::install(std::make_shared<QVImageCacheLoader>());
    test::RecordingAdClient::install();
    // The magazine, classifieds and notices sections go in separate groups. Each item gets its own
    // id: 11, 21 and 31.
    storeFeed({everyLink(kPadMagazine, 11)}, {everyLink(kPadClassifieds, 21)}, {everyLink(kPadNotices, 31)});
  }
  void TearDown() override {
    // These undo SetUp's ad-client and image-loader installs before the base fixture tears down.
    AdClient::installFactory(nullptr);
    QVImageLoader::install(nullptr);
    FeedScreenTest::TearDown();
  }

  LumoPagesSectionBuilder everyLink(const std::string& name, int32_t id) {
    auto built = section(name);
    LumoPagesItemBuilder item(id);
    item.title("Café opens").info("Opening week").images({"cafe"}).set("defaultOrder", 1).at(kEverywhere);
    // There is one link per chooser: Call, Text, Email, Web and Map. Together with Share, these
    // are the six titles the test taps.
    item.link2("phone", "555-0100", "Desk")
        .link2("sms", "555-0100;ext=22", "Desk")
        .link2("email", "a&b@cafe.example", "Owner")
        .link2("web", "cafe.example", "Site")
        .link2("address", "1 Main St", "Shop");
    built.item(item);
    return built;
  }

  // The item page the list opens for its first item.
  template <typename List>
  std::shared_ptr<ViewController> openFirstItem(std::shared_ptr<List> list) {
    // A fresh root stack on each call makes topViewController below return the item screen just
    // opened, not one left by an earlier screen.
    stack_ = show(std::make_shared<ViewController>());
    lists_.push_back(open(list));
    list->displayDetailForLumoPagesInfoAtIndex(0, false);
    // The first drain lets the detail screen appear. The second runs work queued by the image
    // downloads that finished during the wait.
    drain();
    waitFor([] { return ImageCache::shared()->downloadsInProgress() == 0; });
    drain();
    return stack_->topViewController();
  }

  // The screen presented last and still shown, if any.
  std::shared_ptr<ViewController> presented() const {
    std::shared_ptr<ViewController> top;
    // This follows the chain of presented screens from the window's root and keeps the last one.
    for (auto screen = window()->rootViewController(); screen; screen = screen->presentedViewController()) top = screen;
    // If the chain stops at the root, nothing is presented and the result is null; this is what
    // the check after each dismissal expects.
    return top == window()->rootViewController() ? nullptr : top;
  }

  std::vector<std::shared_ptr<ViewController>> lists_;
};

// Returns the first toolbar item whose title matches, or null, which the ASSERT on the button
// rejects.
std::shared_ptr<BarButtonItem> padToolbarButton(const Toolbar& bar, const std::string& title) {
  for (const auto& item : bar.items()) {
    if (item->title() == title) return item;
  }
  return nullptr;
}

// On a pad every chooser and the share sheet is a popover at the button
// tapped, with the item screen's view as its source view.
TEST_F(ItemToolbarOnAPadTest, EveryChooserIsAPopoverAtItsButtonOnEachItemScreen) {
  struct Shown {
    std::shared_ptr<ViewController> page;
    std::shared_ptr<Toolbar> bar;
  };
  // A failed dynamic cast gives a null page and so an empty Shown, which the ASSERT on item.page
  // and item.bar rejects with the screen's name.
  const auto shown = [](const auto& page) { return page ? Shown{page, page->actionToolbar()} : Shown{}; };
  struct Screen {
    std::string name;
    std::function<Shown()> open;
  };
  const std::vector<Screen> screens = {
      {"photo viewer",
       [&] {
         auto list = std::make_shared<LumoPagesViewController>(kPadMagazine, nullptr);
         return shown(std::dynamic_pointer_cast<LumoPagesPhotoBrowser>(openFirstItem(list)));
       }},
      {"classifieds pages",
       [&] {
         auto list = std::make_shared<LumoPagesClassifiedsViewController>(kPadClassifieds, nullptr);
         return shown(std::dynamic_pointer_cast<LumoPagesClassifiedsDetailViewController>(openFirstItem(list)));
       }},
      {"notification page",
       [&] {
         auto list = std::make_shared<NotificationsViewController>(kPadNotices, nullptr);
         return shown(std::dynamic_pointer_cast<NotificationsDetailViewController>(openFirstItem(list)));
       }},
  };
  const std::vector<std::string> choosers = {"Call", "Text", "Email", "Web", "Map", "Share"};
  for (const auto& screen : screens) {
    const Shown item = screen.open();
    ASSERT_TRUE(item.page && item.bar) << screen.name;
    for (const auto& title : choosers) {
      SCOPED_TRACE(screen.name + ", " + title);
      const auto button = padToolbarButton(*item.bar, title);
      ASSERT_TRUE(button);
      ASSERT_TRUE(button->tap());
      const auto popover = presented();
      ASSERT_TRUE(popover);
      EXPECT_EQ(popover->popoverBarButtonItem(), button);
      EXPECT_EQ(popover->popoverSourceView(), item.page->view());
      EXPECT_TRUE(popover->isPresentedAsPopover());
      // Choosers are alert sheets closed with Cancel. Anything else must be the share sheet,
      // closed by cancelling it.
      if (auto sheet = std::dynamic_pointer_cast<AlertController>(popover)) {
        ASSERT_TRUE(sheet->press("Cancel"));
      } else {
        auto share = std::dynamic_pointer_cast<ActivityViewController>(popover);
        ASSERT_TRUE(share && share->cancel());
      }
      drain();
      // The popover must be gone before the next tap, so that presented() then finds the new one
      // rather than this one.
      EXPECT_EQ(presented(), nullptr);
    }
  }
}

}  // namespace
}  // namespace kestrova
