/*
 * Builds the About screen and serves its table. loadView makes the icon, name, separator, menu
 * button and table, with frames taken from the screen size. viewDidLoad styles them (on a pad it
 * doubles the icon and the text sizes), connects the menu button, registers the cell and makes
 * this object the table's data source and delegate before it reloads. The table calls fill five
 * one-row sections from textForSection and take row heights from kPhoneHeights. Selecting the
 * address row opens the product site. Appearing attaches the slide-out container's pan gesture and
 * reports the screen to analytics.
 */
#include "shell/AboutViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/MenuButton.h"
#include "shell/WebSites.h"

namespace kestrova {
namespace {

// Row heights for a phone, one for each of sections 0 to 4; heightForRow doubles them on a pad, so
// the spacer of 95 becomes 190.
constexpr float kPhoneHeights[] = {45, 95, 70, 45, 45};
const Color kSystemBlue = Color::rgb(0, 122.0f / 255, 1);

}  // namespace

AboutViewController::AboutViewController() : ViewController("AboutViewController"), LinkForwardingScreen(kScreenName) {}

// The layout resource: the menu button, the icon and the product's name over
// a separator line, and the table below.
void AboutViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  // The root view covers the whole screen.
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  menuButton_ = MenuButton::make(Rect(8, 8, 32, 32));
  // The 112-wide icon is centred: on a 375-wide screen x is 375/2 − 56 = 131.5.
  quillaryIconImageView_ =
      std::make_shared<ImageView>(Rect(screen.width / 2 - 56, 20, 112, 112), Image::named("quillary_icon_112.png"));
  quillaryLabel_ = std::make_shared<Label>(Rect(0, 140, screen.width, 50), "Quillary");
  quillaryLabel_->setAlignment(Label::Alignment::Center);
  // An 8-high line at y 192, between the name label (which ends at 190) and the table (which
  // starts at 200); its colour is set in viewDidLoad.
  separatorLabel_ = std::make_shared<Label>(Rect(20, 192, screen.width - 40, 8), "");
  // The table fills the rest of the screen below y 200.
  aboutTableView_ = std::make_shared<TableView>(Rect(0, 200, screen.width, screen.height - 200));
  aboutTableView_->setBackgroundColor(Color::white());
  aboutTableView_->setSectionHeaderHeight(0);
  aboutTableView_->setSectionFooterHeight(0);
  // Subviews are added in this order, so the table sits at the bottom and the menu button on top
  // of everything.
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{aboutTableView_, quillaryIconImageView_,
                                                                    quillaryLabel_, separatorLabel_, menuButton_}) {
    view()->addSubview(v);
  }
}

void AboutViewController::viewDidLoad() {
  setTitle("About");
  // The screen's background matches the table's white.
  view()->setBackgroundColor(aboutTableView_->backgroundColor());
  const bool pad = Application::shared().isPad();
  if (pad) {
    const Rect icon = quillaryIconImageView_->frame();
    // On a pad the icon keeps its origin and doubles in size, 112 to 224, and takes the larger
    // image.
    quillaryIconImageView_->setFrame(Rect(icon.minX(), icon.minY(), icon.width() * 2, icon.height() * 2));
    quillaryIconImageView_->setImage(Image::named("quillary_icon_225.png"));
    MenuButton::enlargeForPad(*menuButton_, 8, 8);
  }
  // The name is 42 points on a phone and 84 on a pad.
  quillaryLabel_->setFont(FontsAndColors::font(fontsAndColors_.fontName(), pad ? 84 : 42));
  quillaryLabel_->setTextColor(fontsAndColors_.mediumBlueColor());
  separatorLabel_->setTextColor(fontsAndColors_.mediumBlueColor());
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  aboutTableView_->registerCell(kCellIdentifier,
                                [] { return TableViewCell::make(TableViewCell::Style::Default, kCellIdentifier); });
  // Registration and both roles come before reloadData, so the reload finds the cell identifier
  // and this object's rows.
  aboutTableView_->setDataSource(sharedAs<TableViewDataSource>());
  aboutTableView_->setDelegate(sharedAs<TableViewDelegate>());
  aboutTableView_->reloadData();
}

void AboutViewController::viewWillAppear(bool) {
  // The container's pan gesture is added at each appearance, but only inside a slide-out
  // container, so a swipe on this screen moves the container.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void AboutViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "AboutViewController");
  // Marks that no section is active while this screen shows.
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
}

void AboutViewController::viewWillLayoutSubviews() { safeArea_.apply(*view()); }

std::string AboutViewController::textForSection(int section) const {
  switch (section) {
    case 0:
      return "Application Version " + Device::current().shortVersion;
    case 1:
      // The spacer row has no text; its height comes from kPhoneHeights.
      return "";
    case 2:
      return "Developed by Tarnwick Software LLC\nAll rights reserved";
    case 3:
      // The row shows the same address that didSelectRow opens.
      return WebSites::shared()->productSiteRoot();
    case 4:
      return "Some icons courtesy of icons.tarnwick.invalid";
    // Out-of-range sections get empty text.
    default:
      return "";
  }
}

std::shared_ptr<TableViewCell> AboutViewController::cellForRow(TableView& table, IndexPath indexPath) {
  // Cells come from the maker registered in viewDidLoad under kCellIdentifier.
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  const bool pad = Application::shared().isPad();
  Label& label = cell->textLabel();
  label.setText(textForSection(indexPath.section));
  label.setAlignment(Label::Alignment::Center);
  // Only the address row is blue; the others are gray.
  label.setTextColor(indexPath.section == kAddressSection ? kSystemBlue : fontsAndColors_.grayTextColor());
  const bool credit = indexPath.section == 4;
  // The icon credit (section 4) is 14 points, or 28 on a pad; the other rows are 20, or 40 on a
  // pad.
  label.setFont(FontsAndColors::font(fontsAndColors_.fontName(), credit ? (pad ? 28 : 14) : (pad ? 40 : 20)));
  // Sections 1, 2 and 4 get unlimited lines (0), so the two-line credit of section 2 wraps; the
  // others keep to one line.
  label.setNumberOfLines(indexPath.section == 1 || indexPath.section == 2 || credit ? 0 : 1);
  return cell;
}

std::optional<float> AboutViewController::heightForRow(TableView&, IndexPath indexPath) {
  // Sections outside 0 to 4 give no height, which leaves the table's default, and the check keeps
  // the array index in range.
  if (indexPath.section < 0 || indexPath.section > 4) return std::nullopt;
  const float phone = kPhoneHeights[indexPath.section];
  return Application::shared().isPad() ? phone * 2 : phone;
}

void AboutViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  // The row is deselected at once, without animation, so no highlight stays on any row.
  table.deselectRow(indexPath, false);
  if (indexPath.section == kAddressSection) Application::shared().openURL(WebSites::shared()->productSiteRoot());
}

}  // namespace kestrova
