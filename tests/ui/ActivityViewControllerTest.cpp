/*
 * Tests the share sheet presented over a screen in a navigation controller. It draws its text and
 * a snapshot of the screen. It reports the chosen activity, or a cancel, through its completion.
 * It holds its popover bar button item without keeping it alive, and a snapshot has its view's
 * size at the screen's scale.
 */
#include "platform/ui/ActivityViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ViewSnapshot.h"
#include "tests/ui/UiTest.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

class ActivityViewControllerTest : public test::UiTest {
 protected:
  // Made at construction, so SetUp can wrap it in the navigation controller.
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  // Collects each (activity type, completed) pair the sheet's completion reports.
  std::vector<std::pair<std::string, bool>> outcomes;

  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(screen));
  }

  std::shared_ptr<ActivityViewController> presentSheet() {
    // The second item is a snapshot of the screen's own view.
    auto sheet = ActivityViewController::make({std::string("Offer of the week"), ViewSnapshot::image(*screen->view())});
    sheet->setCompletion([this](const std::string& type, bool completed) { outcomes.emplace_back(type, completed); });
    screen->present(sheet, true);
    return sheet;
  }
};

TEST_F(ActivityViewControllerTest, ShowsItsItemsOverTheScreenAndReportsThePersonsChoice) {
  auto sheet = presentSheet();
  EXPECT_EQ(Application::shared().presentedLog().back(), sheet);
  EXPECT_TRUE(screen->isVisible());  // the sheet does not hide the screen below

  ScreenDriver driver(window());
  const std::string text = driver.draw();
  EXPECT_NE(text.find("Offer of the week"), std::string::npos) << text;
  // The picture's size is the screen view's bounds.
  const Size shown = screen->view()->bounds().size;  // the screen's area below the navigation bar
  // The picture is read, not offered as something to press.
  const std::string picture = fmt::format("(picture {} {}x{})", ViewSnapshot::ImageName, shown.width, shown.height);
  EXPECT_NE(text.find("\n  " + picture + "\n"), std::string::npos) << text;
  // Neither the bracketed form nor any tap target's label may carry "picture".
  EXPECT_EQ(text.find("[picture"), std::string::npos) << text;
  for (const auto& target : driver.targets()) EXPECT_EQ(target.label.find("picture"), std::string::npos);

  Error error;
  // Tapping Mail dismisses the sheet and reports ("Mail", true). A later cancel on the same sheet
  // returns false.
  ASSERT_TRUE(driver.tap("Mail", &error)) << error.message;
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, bool>>{{"Mail", true}}));
  EXPECT_FALSE(sheet->cancel());  // no longer shown

  auto second = presentSheet();
  EXPECT_FALSE(second->choose("Print"));  // not offered
  EXPECT_TRUE(second->cancel());
  // A cancel reports an empty type and false.
  EXPECT_EQ(outcomes.back(), (std::pair<std::string, bool>{"", false}));
}

TEST_F(ActivityViewControllerTest, KeepsItsPopoverAnchorWithoutOwningIt) {
  auto item = BarButtonItem::system(BarButtonItem::SystemItem::Action);
  auto sheet = ActivityViewController::make({std::string("text")});
  sheet->setPopoverAnchor(item, screen->view());
  EXPECT_EQ(sheet->popoverBarButtonItem(), item);
  EXPECT_EQ(sheet->popoverSourceView(), screen->view());
  item.reset();
  // Once the only strong reference is reset, the sheet reports no item.
  EXPECT_EQ(sheet->popoverBarButtonItem(), nullptr);
}

TEST_F(ActivityViewControllerTest, ASnapshotHasTheViewsSizeAtTheScreensScale) {
  // At scale 3, a view framed 270 by 455 at (10, 20) gives an image of 270 by 455 points with
  // scale 3; the origin plays no part.
  Application::shared().setScreen({320, 480}, 3);
  View view(Rect(10, 20, 270, 455));
  const Image picture = ViewSnapshot::image(view);
  EXPECT_EQ(picture.size, (Size{270, 455}));
  EXPECT_EQ(picture.scale, 3);
  EXPECT_EQ(picture.name, ViewSnapshot::ImageName);
}

}  // namespace
}  // namespace kestrova
