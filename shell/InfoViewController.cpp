/*
 * Builds the info screen for one installed location: a table with an about cell, a statistics
 * list, the database's notice text and a fixed disclaimer. The constructor only stores the
 * database index and version codes. viewDidLoad opens the database, gathers its values into facts_
 * through factsOf, and derives the title, notice text and statistics rows that the table data
 * source methods read. The about cell is built once in loadView from stacked labels, re-spaced on
 * pads, then filled with version and expiry text. The Back button pops the screen with a flip
 * transition from inside nested animation blocks.
 */
#include "shell/InfoViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/ContactsDBController.h"
#include "engine/FilterReader.h"
#include "engine/ListingDB.h"
#include "engine/StatsReader.h"
#include "platform/foundation/AsciiText.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TextMeasurer.h"
#include "shell/WebSites.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kestrova {
namespace {

// These are the label height and the pad spacing for the about cell. The phone layout in loadView
// steps by 24 points, which is kLabelHeight plus kGap.
constexpr float kLabelHeight = 20;
constexpr float kGap = 4;
const Color kSystemRed = Color::rgb(1, 59.0f / 255, 48.0f / 255);

}  // namespace

// A null database gives default-constructed facts. The per-type totals come from the statistics
// reader when there is one. The size is in whole kilobytes of 1000 bytes, truncated, so 2,499
// bytes gives 2.
InfoViewController::Facts InfoViewController::factsOf(const ListingDB* db) {
  Facts facts;
  if (!db) return facts;
  facts.displayName = db->getDatabaseDisplayName();
  facts.warningText = db->getWarningText();
  facts.versionString = db->getDatabaseVersionString();
  facts.dateString = db->getDatabaseDateString();
  facts.expirationDate = db->getDatabaseExpirationDate();
  facts.expirationDateString = db->getDatabaseExpirationDateString();
  facts.filterCount = db->getFilterReader().getCount();
  if (const auto stats = db->getStatistics()) {
    facts.residential = stats->getTotalFilters(3);
    facts.commercial = stats->getTotalFilters(1);
    facts.mosdos = stats->getTotalFilters(2);
    facts.shul = stats->getTotalFilters(4);
    facts.records = stats->getTotalRecords();
    facts.companyNames = stats->getTotalCompanyNames();
    facts.lastNames = stats->getTotalLastNames();
    facts.firstNames = stats->getTotalFirstNames();
    facts.spouseNames = stats->getTotalSpouseNames();
    facts.streetNames = stats->getTotalStreetNames();
  }
  facts.databaseSizeKb = static_cast<int64_t>(db->getFileSize() / 1000);
  return facts;
}

// Rows appear only for positive values, and the per-type rows only when the database has at least
// one filter. A blank row separates the totals from the unique-name counts, but only when some row
// comes before it. Example: 500 records and 12 kb give "Total records", "Database Size", a blank
// row, then any name counts.
std::vector<InfoViewController::StatisticsRow> InfoViewController::statisticsRows(const Facts& facts) {
  std::vector<StatisticsRow> rows;
  auto add = [&rows](const char* label, int64_t value) {
    if (value > 0) rows.push_back({label, std::to_string(value)});
  };
  if (facts.filterCount >= 1) {
    add("Residential Records", facts.residential);
    add("Commercial records", facts.commercial);
    add("Mosdos records", facts.mosdos);
    add("Shul records", facts.shul);
  }
  add("Total records", facts.records);
  if (facts.databaseSizeKb >= 1) rows.push_back({"Database Size", std::to_string(facts.databaseSizeKb) + " kb"});
  if (!rows.empty()) rows.push_back({"", ""});
  add("Unique Last Names", facts.lastNames);
  add("Unique Company Names", facts.companyNames);
  add("Unique First Names", facts.firstNames);
  add("Unique Spouse Names", facts.spouseNames);
  add("Unique Street Names", facts.streetNames);
  return rows;
}

// Turns each two-character backslash-n sequence into a carriage return, so a backslash, an n and
// text become a CR and that text; a lone trailing backslash is kept. textRowHeight maps the CR
// back to a newline when measuring.
std::string InfoViewController::noticeTextFrom(const std::string& warningText) {
  std::string text;
  for (size_t i = 0; i < warningText.size(); ++i) {
    if (warningText[i] == '\\' && i + 1 < warningText.size() && warningText[i + 1] == 'n') {
      text += '\r';
      ++i;
    } else {
      text += warningText[i];
    }
  }
  return text;
}

// Uppercases only the first ASCII letter of each word and leaves the rest as they are, so "NEW
// york" becomes "NEW York". Bytes at or above 0x80 are unchanged.
std::string InfoViewController::capitalised(std::string text) {
  bool wordStart = true;
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isspace(byte)) {
      wordStart = true;
    } else {
      if (wordStart && byte < 0x80) c = static_cast<char>(std::toupper(byte));
      wordStart = false;
    }
  }
  return text;
}

InfoViewController::InfoViewController(int64_t dbIndex, std::optional<int32_t> versionCode,
                                       std::optional<int32_t> installedVersionCode)
    : ViewController("InfoViewController"),
      LinkForwardingScreen(kScreenName),
      infoDbIndex_(dbIndex),
      versionCode_(versionCode),
      installedVersionCode_(installedVersionCode) {}

InfoViewController::~InfoViewController() = default;

// The layout resource: the table, and the about cell with its labels one
// under the other (the expiry label has room for two lines).
void InfoViewController::loadView() {
  // Labels are laid out for the phone, 10 points in from each side: versions at 10, 34 and 58, a
  // two-line expiry from 82, then the fixed texts, with the website at 198. The about cell's
  // height is the website's bottom plus 10, here 232, which heightForRow uses on phones.
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  infoTableView_ = std::make_shared<TableView>(Rect(0, 0, screen.width, screen.height));
  view()->addSubview(infoTableView_);
  myAboutCell_ = TableViewCell::make(TableViewCell::Style::Default, "About");
  const float width = screen.width - 20;
  auto label = [&](float y, float height, const char* text) {
    auto made = std::make_shared<Label>(Rect(10, y, width, height), text);
    made->setAlignment(Label::Alignment::Center);
    myAboutCell_->contentView()->addSubview(made);
    return made;
  };
  myAppVersionLabel_ = label(10, kLabelHeight, "");
  myDbVersionLabel_ = label(34, kLabelHeight, "");
  myDbVersionAvailLabel_ = label(58, kLabelHeight, "");
  myExpirationLabel_ = label(82, 2 * kLabelHeight, "");
  myExpirationLabel_->setNumberOfLines(2);
  freewareLabel_ = label(126, kLabelHeight, "Quillary is free of charge");
  tarnwickLabel_ = label(150, kLabelHeight, "Tarnwick Software LLC");
  copyrightLabel_ = label(174, kLabelHeight, "Copyright Tarnwick Software LLC. All rights reserved.");
  websiteTextView_ = std::make_shared<TextView>(Rect(10, 198, width, 24));
  websiteTextView_->setEditable(false);
  websiteTextView_->setText(WebSites::shared()->productSiteRoot());
  myAboutCell_->contentView()->addSubview(websiteTextView_);
  myAboutCell_->setFrame(Rect(0, 0, screen.width, websiteTextView_->frame().maxY() + 10));
  myBackButton_ = BarButtonItem::titled("Back");
}

void InfoViewController::viewDidLoad() {
  const auto registry = ContactsDBController::getController();
  // A negative index or a missing registry leaves infoDb_ null; factsOf then returns defaults, and
  // the title is plain "Info".
  if (registry && infoDbIndex_ >= 0) infoDb_ = ContactsDBController::openDatabaseDirect(*registry, infoDbIndex_).db;
  facts_ = factsOf(infoDb_.get());

  const std::string title =
      facts_.displayName.empty() ? std::string("Info") : "Info - " + capitalised(facts_.displayName);
  setTitle(title);
  navigationItem().setTitle(title);
  navigationItem().setHidesBackButton(true);
  navigationItem().setRightBarButtonItem(myBackButton_);
  myBackButton_->setAction([this](BarButtonItem&) { backButtonAction(); });

  infoTableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  infoTableView_->setBackgroundColor(Color::white());
  // Pad spacing must be applied before fillAboutCell, which shifts the database version label by
  // half the available-version label's height.
  if (Application::shared().isPad()) layOutAboutCellForPad();
  noticeText_ = noticeTextFrom(facts_.warningText);
  fillAboutCell();
  statistics_ = statisticsRows(facts_);

  // Statistics cells use the value style so each row shows a label and a right-hand value; notice
  // and disclaimer cells use the default style.
  for (const char* identifier : {"Statistics", "Notice", "Disclaimer"}) {
    const auto style =
        std::string(identifier) == "Statistics" ? TableViewCell::Style::Value1 : TableViewCell::Style::Default;
    infoTableView_->registerCell(identifier, [style, identifier] { return TableViewCell::make(style, identifier); });
  }
  infoTableView_->setDataSource(sharedAs<TableViewDataSource>());
  infoTableView_->setDelegate(sharedAs<TableViewDelegate>());
  infoTableView_->reloadData();
}

// On a pad the labels and the address are twice as high and follow one
// another 4 points apart (the available version right under the location's).
void InfoViewController::layOutAboutCellForPad() {
  // Example on a pad: the app version doubles to 40 high at 10 and ends at 50. The database
  // version sits at 54 and ends at 94. The available version starts right at 94, and each later
  // view starts 4 points below the bottom of the one before.
  auto doubled = [](View& v, float y) {
    const Rect f = v.frame();
    v.setFrame(Rect(f.minX(), y, f.width(), f.height() * 2));
  };
  doubled(*myAppVersionLabel_, myAppVersionLabel_->frame().minY());
  doubled(*myDbVersionLabel_, myAppVersionLabel_->frame().maxY() + kGap);
  doubled(*myDbVersionAvailLabel_, myDbVersionLabel_->frame().maxY());
  View* previous = myDbVersionAvailLabel_.get();
  for (View* next : std::initializer_list<View*>{myExpirationLabel_.get(), freewareLabel_.get(), tarnwickLabel_.get(),
                                                 copyrightLabel_.get(), websiteTextView_.get()}) {
    doubled(*next, previous->frame().maxY() + kGap);
    previous = next;
  }
}

void InfoViewController::fillAboutCell() {
  const bool pad = Application::shared().isPad();
  const Font font = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 28 : 14);
  const Color gray = fontsAndColors_.grayTextColor();
  for (const auto& label : {myAppVersionLabel_, myDbVersionLabel_, myDbVersionAvailLabel_, myExpirationLabel_,
                            tarnwickLabel_, copyrightLabel_}) {
    label->setFont(font);
    label->setTextColor(gray);
  }
  freewareLabel_->setFont(FontsAndColors::font(fontsAndColors_.italicFontName(), pad ? 24 : 12));
  freewareLabel_->setTextColor(gray);
  websiteTextView_->setFont(font);

  myAppVersionLabel_->setText("Quillary Application Version " + Device::current().shortVersion);
  myDbVersionLabel_->setText(infoDb_ ? "Database Version " + facts_.versionString + " (" + facts_.dateString + ")"
                                     : std::string("Database Version unavailable"));

  myDbVersionAvailLabel_->setHidden(true);
  // The available-version line shows, in red, only when both codes are known and the installed one
  // is lower. Otherwise the line stays hidden, and the database version label moves down by half
  // the line's height, into the middle of the space both share.
  if (versionCode_ && installedVersionCode_ && *installedVersionCode_ < *versionCode_) {
    myDbVersionAvailLabel_->setHidden(false);
    myDbVersionAvailLabel_->setTextColor(kSystemRed);
    myDbVersionAvailLabel_->setText("Database Version " + std::to_string(*versionCode_) + " available for download");
  } else {
    const Rect f = myDbVersionLabel_->frame();
    myDbVersionLabel_->setFrame(f.offsetBy(0, myDbVersionAvailLabel_->frame().height() / 2));
  }

  // No expiry date leaves the label empty. A date before now is shown in red as expired, across
  // two lines.
  if (!facts_.expirationDate) {
    myExpirationLabel_->setText("");
  } else if (*facts_.expirationDate < Clock::current()) {
    myExpirationLabel_->setText("This Database has expired on\n" + facts_.expirationDateString + ".");
    myExpirationLabel_->setTextColor(kSystemRed);
  } else {
    myExpirationLabel_->setText("This database will expire on " + facts_.expirationDateString + ".");
  }
}

void InfoViewController::viewWillAppear(bool) {
  // Each time the view appears, the slide-out container's pan recognizer is attached to this view,
  // when a container exists.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void InfoViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "InfoViewController");
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
}

void InfoViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const Rect bounds = view()->bounds();
  infoTableView_->setFrame(Rect(0, 0, bounds.width(), bounds.height()));
}

// Only the statistics section has several rows; every other section has one.
int InfoViewController::numberOfRows(TableView&, int section) {
  return section == 1 ? static_cast<int>(statistics_.size()) : 1;
}

std::string InfoViewController::headerTitle(int section) const {
  switch (section) {
    case 0:
      return facts_.displayName.empty() ? std::string("ABOUT") : "ABOUT " + asciiUppercased(facts_.displayName);
    case 1:
      return "STATISTICS";
    case 2:
      return "NOTICE";
    case 3:
      return "DISCLAIMER";
    default:
      return {};
  }
}

std::shared_ptr<View> InfoViewController::viewForHeader(TableView& table, int section) {
  const bool pad = Application::shared().isPad();
  // Header views and heightForHeader use the same height: 60 points on a pad and 30 otherwise.
  const float height = pad ? 60 : 30;
  auto header = std::make_shared<View>(Rect(0, 0, table.frame().width(), height));
  header->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  auto label = std::make_shared<Label>(Rect(0, 0, table.frame().width(), height), headerTitle(section));
  label->setTextColor(Color::white());
  label->setAlignment(Label::Alignment::Center);
  label->setFont(FontsAndColors::font(fontsAndColors_.fontName(), pad ? 32 : 16));
  header->addSubview(label);
  return header;
}

std::optional<float> InfoViewController::heightForHeader(TableView&, int) {
  return Application::shared().isPad() ? 60 : 30;
}

std::shared_ptr<TableViewCell> InfoViewController::textCell(TableView& table, IndexPath indexPath,
                                                            const char* identifier, const std::string& text) {
  const bool pad = Application::shared().isPad();
  // Text cells wrap over any number of lines; heightForRow measures the same text in the same font
  // through textRowHeight.
  auto cell = table.dequeueReusableCell(identifier, indexPath);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  Label& label = cell->textLabel();
  label.setTextColor(fontsAndColors_.grayTextColor());
  label.setText(text);
  label.setNumberOfLines(0);
  label.setFont(FontsAndColors::font(fontsAndColors_.fontName(), pad ? 32 : 16));
  return cell;
}

std::shared_ptr<TableViewCell> InfoViewController::cellForRow(TableView& table, IndexPath indexPath) {
  switch (indexPath.section) {
    case 0:
      return myAboutCell_;
    case 1: {
      const bool pad = Application::shared().isPad();
      auto cell = table.dequeueReusableCell("Statistics", indexPath);
      cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
      const Font font = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 30 : 15);
      // Rows index statistics_ directly; numberOfRows reports its size for this section.
      const StatisticsRow& row = statistics_.at(static_cast<size_t>(indexPath.row));
      cell->textLabel().setText(row.label);
      cell->textLabel().setAlignment(Label::Alignment::Center);
      cell->detailTextLabel().setText(row.value);
      for (Label* label : {&cell->textLabel(), &cell->detailTextLabel()}) {
        label->setFont(font);
        label->setTextColor(fontsAndColors_.grayTextColor());
      }
      return cell;
    }
    case 2:
      return textCell(table, indexPath, "Notice", noticeText_);
    default:
      return textCell(table, indexPath, "Disclaimer", kDisclaimerText);
  }
}

// Carriage returns become newlines for measuring; the height is then rounded up and 20 is added,
// so a measured 47.3 gives 68.
float InfoViewController::textRowHeight(const std::string& text, const TableView& table) const {
  std::string lines = text;
  std::replace(lines.begin(), lines.end(), '\r', '\n');
  const Font font = FontsAndColors::font(fontsAndColors_.fontName(), Application::shared().isPad() ? 32 : 16);
  return std::ceil(TextMeasurer::size(lines, font, table.frame().width()).height) + 20;
}

std::optional<float> InfoViewController::heightForRow(TableView& table, IndexPath indexPath) {
  const bool pad = Application::shared().isPad();
  switch (indexPath.section) {
    case 0:
      // The pad uses a fixed 440 for the re-spaced about cell; phones use the frame height set in
      // loadView.
      return pad ? 440 : myAboutCell_->frame().height();
    case 1:
      return pad ? 50 : 25;
    case 2:
      return textRowHeight(noticeText_, table);
    default:
      return textRowHeight(kDisclaimerText, table);
  }
}

// Nothing happens outside a navigation stack. The pop runs inside the inner animation block and
// only while this screen is still on top, so it never pops a screen pushed in the meantime or acts
// after this one is released.
void InfoViewController::backButtonAction() {
  auto* stack = navigationController();
  if (!stack) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  View::animate(0.75, [stack, weak] {
    View::animate(0.375, [stack, weak] {
      auto self = weak.lock();
      if (self && stack->topViewController() == self) stack->pop(false, NavigationController::TransitionKind::Flip);
    });
  });
}

}  // namespace kestrova
