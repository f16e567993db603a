/*
 * Serves the detail screen's table: each row's code in rows_.codes picks its reuse identifier,
 * cell style, height and content. cellForRow dequeues or makes a cell and sizes it with
 * heightForRowCode. Subviews tied to a code (accessory buttons, memo label, map image) are added
 * only to a newly made cell. configurePhoneButtons and configureCell then run on every call, so a
 * reused cell takes the new row's content. Rows that belong to a group (similar businesses, feed
 * items, categories, links) find their item through DetailRowList::indexInGroup and the group's
 * start row; a negative result leaves the row blank. Heights and content read the same texts_,
 * fonts and lists, so the two must change together.
 */
#include "detail/DetailViewController.h"

#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

// Section type for which a feed item's heading names both the section and the item title instead
// of "View our ad in".
constexpr int32_t kClassifiedsSection = 2;
// The memo and map tags can share a value because each lives in a cell with its own reuse
// identifier, and viewWithTag searches only that cell's content view.
constexpr int kMemoViewTag = 1;
constexpr int kMapImageTag = 1;

// Both phone codes share one identifier, so a "phone" cell can come back for either. Any other
// unlisted code, including 0 for an out-of-range row, falls to "std".
const char* reuseIdentifier(int32_t code) {
  switch (code) {
    case DetailRowList::kSimilarBusiness: return "similarBusinesses";
    case DetailRowList::kMainPhone:
    case DetailRowList::kAlternatePhone: return "phone";
    case DetailRowList::kAddress: return "fullAddress";
    case DetailRowList::kNeighborhood: return "neighborhood";
    case DetailRowList::kEmail: return "email";
    case DetailRowList::kWebsite: return "web";
    case DetailRowList::kFeedItem: return "lumoPagesLink";
    case DetailRowList::kSpouse: return "spouse";
    case DetailRowList::kCompany: return "company";
    case DetailRowList::kMemo: return "memo";
    case DetailRowList::kCategory: return "categories";
    case DetailRowList::kLink: return "links";
    case DetailRowList::kMap: return "map";
    case DetailRowList::kSpacer: return "separator";
    default: return "std";
  }
}

// Default-style cells have no detail label; configureCell fills the detail text only for Subtitle
// cells.
TableViewCell::Style cellStyle(int32_t code) {
  switch (code) {
    case DetailRowList::kAddress:
    case DetailRowList::kEmail:
    case DetailRowList::kWebsite:
    case DetailRowList::kFeedItem:
    case DetailRowList::kMemo:
    case DetailRowList::kMap:
    case DetailRowList::kSpacer: return TableViewCell::Style::Default;
    default: return TableViewCell::Style::Subtitle;
  }
}

// The width is clamped to at least 1 so that a small or negative width, such as the memo's width
// minus 30 on a narrow frame, still measures. The ceil rounds up to whole points so the last line
// is not clipped.
float measuredHeight(const std::string& text, const Font& font, float width) {
  return std::ceil(TextMeasurer::size(text, font, std::max(1.0f, width)).height);
}

// base x 1.75 as the screen computes it.
float sevenQuarters(float base) { return base + base * 0.25f * 3; }

}  // namespace

// The table and section are ignored: every table asking gets one row per row code.
int DetailViewController::numberOfRows(TableView&, int) { return static_cast<int>(rows_.codes.size()); }

// Names come from the location's category reader when the record stores category indexes,
// otherwise from the record's stored descriptions. An empty string means no record, no reader, or
// an index past the end.
std::string DetailViewController::categoryName(size_t index) const {
  if (!currentRecord_) return {};
  if (DetailRowList::hasCategoryIndexes(*currentRecord_)) {
    const auto* reader = detailViewData_->getDbYellowPagesCategoryReader(dbInfoPointer());
    if (!reader || index >= currentRecord_->yellowPagesCategories().size()) return {};
    return reader->getCategoryNameFromIndex(currentRecord_->yellowPagesCategories()[index],
                                            YellowPagesCategoryReader::kBothNames);
  }
  const auto& descs = currentRecord_->yellowPageCategoryDescs();
  return index < descs.size() ? descs[index] : std::string();
}

// An out-of-range row gets the plain row height. Callers pass the table width as both widths;
// category text is measured against frameWidth, address and memo against contentWidth.
float DetailViewController::heightForRowCode(size_t row, float contentWidth, float frameWidth) const {
  const auto H = static_cast<float>(rowHeight_);
  if (row >= rows_.codes.size()) return H;
  const bool pad = Application::shared().isPad();
  switch (rows_.codes[row]) {
    case DetailRowList::kSimilarBusiness: {
      // The pad base is twice the phone one.
      const float base = pad ? 50 : 25;
      const int64_t k = DetailRowList::indexInGroup(row, rows_.similarBusinessesLinkRowStart, similarBusinesses_.size());
      // A business whose type description is present gets two lines: phone 25 becomes 43.75, pad
      // 50 becomes 87.5.
      return k >= 0 && !similarBusinesses_.typeDescs[static_cast<size_t>(k)].empty() ? sevenQuarters(base) : base;
    }
    case DetailRowList::kMainPhone:
    case DetailRowList::kAlternatePhone:
    case DetailRowList::kNeighborhood:
    case DetailRowList::kSpouse:
    // Heading-plus-detail rows get 1.75 rows: with rowHeight_ 44 this is 77.
    case DetailRowList::kCompany: return sevenQuarters(H);
    case DetailRowList::kAddress: return measuredHeight(texts_.fullAddress, rowInfoFont_, contentWidth);
    case DetailRowList::kFeedItem: return pad ? 70 : 35;
    // The memo is measured 30 points narrower, plus 16 for padding. configureCell sizes the memo
    // label with the same formula, so the label fills the row.
    case DetailRowList::kMemo: return measuredHeight(texts_.memo, memoFont_, contentWidth - 30) + 16;
    case DetailRowList::kCategory: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.categoryRowStart,
                                                    currentRecord_ ? DetailRowList::categoryCount(*currentRecord_) : 0);
      const float text = k >= 0 ? measuredHeight(categoryName(static_cast<size_t>(k)), rowInfoFont_, frameWidth) : 0;
      // Only the first category row carries the "Categories" heading, so it alone adds 0.75 rows.
      // With H 44 and text 20 high, that row is 44 + 33 = 77 and the rest are 44.
      return std::max(H, text) + (k == 0 ? H * 0.25f * 3 : 0);
    }
    case DetailRowList::kLink: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.linkRowStart, links_.size());
      // A link with a type description shows it as a heading line and grows by 0.75 rows.
      return H + (k >= 0 && !links_.typeDescs[static_cast<size_t>(k)].empty() ? H * 0.25f * 3 : 0);
    }
    case DetailRowList::kMap: return mapImageHeight_ + mapImageTopPadding_;
    // A spacer is 0.75 rows: 33 with H 44.
    case DetailRowList::kSpacer: return H * 0.25f * 3;
    default: return H;
  }
}

std::optional<float> DetailViewController::heightForRow(TableView& table, IndexPath indexPath) {
  // A table tagged 1 gets fixed 35-point rows; any other is measured by row code at its frame
  // width.
  if (table.tag() == 1) return 35.0f;
  const float width = table.frame().width();
  return heightForRowCode(static_cast<size_t>(indexPath.row), width, width);
}

std::shared_ptr<TableViewCell> DetailViewController::cellForRow(TableView& table, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  // A row past the codes takes code 0 and gets whatever the defaults give.
  const int32_t code = row < rows_.codes.size() ? rows_.codes[row] : 0;
  const char* identifier = reuseIdentifier(code);
  auto cell = table.dequeueReusableCell(identifier);
  // Subviews are built only for a fresh cell; a dequeued one already has those of its identifier.
  const bool made = !cell;
  if (made) {
    cell = TableViewCell::make(cellStyle(code), identifier);
    cell->setAccessoryType(TableViewCell::Accessory::None);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    cell->textLabel().setAlignment(Label::Alignment::Left);
  }
  // The frame is set before subviews are built because the memo label, map image and phone button
  // positions are taken from it.
  const float rowWidth = table.frame().width();
  const float rowHeightNow = heightForRowCode(row, rowWidth, rowWidth);
  cell->setFrame(Rect(0, 0, rowWidth, rowHeightNow));
  if (made) {
    switch (code) {
      case DetailRowList::kAddress: addAccessoryButton(*cell, "58-map.png", "Map", &DetailViewController::mapAddress); break;
      case DetailRowList::kEmail:
        addAccessoryButton(*cell, "58-email.png", "Email", &DetailViewController::sendEmail);
        break;
      case DetailRowList::kWebsite:
        addAccessoryButton(*cell, "58-web.png", "Website", &DetailViewController::visitWebsite);
        break;
      case DetailRowList::kMemo: {
        auto memo = std::make_shared<Label>(Rect(8, 0, rowWidth - 16, rowHeightNow));
        memo->setTag(kMemoViewTag);
        memo->setNumberOfLines(0);
        cell->contentView()->addSubview(memo);
        break;
      }
      case DetailRowList::kMap: {
        // The map image spans the row less an inset on each side, below the top padding.
        mapImageWidth_ = rowWidth - 2 * kDefaultInset;
        mapImageHeight_ = rowHeightNow - mapImageTopPadding_;
        auto image = std::make_shared<ImageView>(Rect(kDefaultInset, mapImageTopPadding_, mapImageWidth_, mapImageHeight_));
        image->setTag(kMapImageTag);
        cell->contentView()->addSubview(image);
        break;
      }
      default: break;
    }
  }
  // Phone buttons are retagged on every call because a "phone" cell may come back for the other
  // phone code.
  if (code == DetailRowList::kMainPhone || code == DetailRowList::kAlternatePhone) configurePhoneButtons(*cell, code);
  configureCell(*cell, code, row);
  return cell;
}

// The tap calls the given member function with no arguments on the screen, if the screen is still
// alive.
void DetailViewController::addAccessoryButton(TableViewCell& cell, const char* image, const char* label,
                                              void (DetailViewController::*action)()) {
  const float size = iconSize();
  auto button = Button::make(Button::Type::Custom, Rect(0, 0, size, size));
  button->setImage(Image::named(image, Size{size, size}));
  button->setAccessibilityLabel(label);
  // Holding the screen weakly keeps the button from owning its screen. shared_from_this requires
  // the screen to be owned by a shared_ptr.
  std::weak_ptr<DetailViewController> weak = std::static_pointer_cast<DetailViewController>(shared_from_this());
  button->addTarget(Control::Event::TouchUpInside, [weak, action](Control&) {
    if (auto screen = weak.lock()) ((*screen).*action)();
  });
  cell.setAccessoryView(button);
}

// The call, message and WhatsApp buttons of a phone row act on the phone their
// tag names; a reused cell takes the new row's tag and WhatsApp button.
void DetailViewController::configurePhoneButtons(TableViewCell& cell, int32_t code) {
  const float size = iconSize();
  // Icons sit from the right edge, vertically centred plus 1. With width 320 and size 30: call at
  // 280, message at 240, WhatsApp at 200. With height 77, iconY is 24.5.
  const float iconX = cell.frame().width() - size - 10;
  const float iconY = cell.frame().height() * 0.5f - size * 0.5f + 1;
  std::weak_ptr<DetailViewController> weak = std::static_pointer_cast<DetailViewController>(shared_from_this());
  auto makeButton = [&](const char* image, const char* label, void (DetailViewController::*action)(int32_t), Rect frame) {
    auto button = Button::make(Button::Type::Custom, frame);
    button->setImage(Image::named(image, Size{size, size}));
    button->setAccessibilityLabel(label);
    // The closure keeps a raw pointer, so the button does not own itself. It reads the tag at tap
    // time, so retagging a reused cell redirects the action.
    Button* raw = button.get();
    button->addTarget(Control::Event::TouchUpInside, [weak, action, raw](Control&) {
      if (auto screen = weak.lock()) ((*screen).*action)(raw->tag());
    });
    return button;
  };
  // No accessory view marks a phone cell not set up yet; call and message are made once per cell.
  if (!cell.accessoryView()) {
    cell.setAccessoryView(makeButton("58-call.png", "Call", &DetailViewController::dialPhone, Rect(0, 0, size, size)));
    cell.contentView()->addSubview(makeButton("58-message.png", "Message", &DetailViewController::sendText,
                                              Rect(iconX - size - 10, iconY, size, size)));
  }
  cell.accessoryView()->setTag(code);
  std::shared_ptr<View> whatsApp;
  // Existing buttons are found by accessibility label, since all of them carry the phone code as
  // their tag.
  for (const auto& subview : cell.contentView()->subviews()) {
    if (subview->accessibilityLabel() == "Message") subview->setTag(code);
    if (subview->accessibilityLabel() == "WhatsApp") whatsApp = subview;
  }
  const bool wanted = code == DetailRowList::kMainPhone ? texts_.phoneWhatsAppIndicator
                                                        : texts_.phoneAlternateWhatsAppIndicator;
  // The WhatsApp button is added or removed to match the indicator of this row's phone.
  if (wanted && !whatsApp) {
    whatsApp = makeButton("whatsapp-logo.png", "WhatsApp", &DetailViewController::sendWhatsApp,
                          Rect(iconX - 2 * size - 20, iconY, size, size));
    cell.contentView()->addSubview(whatsApp);
  } else if (!wanted && whatsApp) {
    whatsApp->removeFromSuperview();
    whatsApp.reset();
  }
  if (whatsApp) whatsApp->setTag(code);
}

void DetailViewController::configureCell(TableViewCell& cell, int32_t code, size_t row) {
  if (code == DetailRowList::kSpacer) {
    cell.textLabel().setText("");
    // The divider is added only while the content view holds at most one subview, so a reused
    // spacer cell does not stack lines.
    if (cell.contentView()->subviews().size() <= 1) {
      auto line = std::make_shared<View>(Rect(15, 7, cell.frame().width() * 2 / 3, 1));
      line->setBackgroundColor(fontsAndColors_.mediumBlueColor());
      cell.contentView()->addSubview(line);
    }
    return;
  }
  if (code == DetailRowList::kMemo) {
    if (auto memo = std::dynamic_pointer_cast<Label>(cell.contentView()->viewWithTag(kMemoViewTag))) {
      memo->setAttributedText(texts_.memoAttributedText, texts_.memoLinks);
      memo->setFont(memoFont_);
      memo->setTextColor(fontsAndColors_.grayTextColor());
      const Rect f = memo->frame();
      // Same height formula as the memo row in heightForRowCode, so the label matches its row.
      memo->setFrame(Rect(f.minX(), 0, f.width(), measuredHeight(texts_.memo, memoFont_, cell.frame().width() - 30) + 16));
    }
    return;
  }
  if (code == DetailRowList::kMap) {
    if (auto image = std::dynamic_pointer_cast<ImageView>(cell.contentView()->viewWithTag(kMapImageTag))) {
      // Shows an empty image until a map image is set.
      image->setImage(mapImage_.value_or(Image()));
    }
    return;
  }
  Label& heading = cell.textLabel();
  // Fonts, colors and line counts are reset on every call because address, email, website and link
  // rows change them on a cell that may be reused.
  heading.setNumberOfLines(1);
  heading.setFont(rowSubtitleFont_);
  heading.setTextColor(fontsAndColors_.mediumBlueColor());
  Label* detail = cell.style() == TableViewCell::Style::Subtitle ? &cell.detailTextLabel() : nullptr;
  if (detail) {
    detail->setNumberOfLines(1);
    detail->setFont(rowInfoFont_);
    detail->setTextColor(fontsAndColors_.grayTextColor());
  }
  std::string headingText, detailText;
  const RecordClass* record = currentRecord_.get();
  switch (code) {
    case DetailRowList::kSimilarBusiness: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.similarBusinessesLinkRowStart, similarBusinesses_.size());
      if (k >= 0) {
        headingText = DetailDisplayTexts::upperCased(similarBusinesses_.typeDescs[static_cast<size_t>(k)]);
        detailText = similarBusinesses_.names[static_cast<size_t>(k)];
      }
      // Set after the reset above, so only similar-business headings are red.
      heading.setTextColor(fontsAndColors_.mutedRedColor());
      break;
    }
    case DetailRowList::kMainPhone: headingText = texts_.phoneType; detailText = texts_.phoneNumber; break;
    case DetailRowList::kAlternatePhone:
      headingText = texts_.phoneAlternateType;
      detailText = texts_.phoneAlternateNumber;
      break;
    case DetailRowList::kAddress:
      headingText = texts_.fullAddress;
      // The address is the only heading that wraps; it uses the info font to match its measured
      // height.
      heading.setNumberOfLines(0);
      heading.setFont(rowInfoFont_);
      heading.setTextColor(fontsAndColors_.grayTextColor());
      break;
    case DetailRowList::kNeighborhood: headingText = "Neighborhood"; detailText = texts_.neighborhood; break;
    case DetailRowList::kEmail:
      headingText = record ? record->email() : "";
      heading.setFont(rowInfoFont_);
      heading.setTextColor(fontsAndColors_.grayTextColor());
      break;
    case DetailRowList::kWebsite:
      headingText = texts_.websiteDisplayString;
      heading.setFont(rowInfoFont_);
      heading.setTextColor(fontsAndColors_.grayTextColor());
      break;
    case DetailRowList::kFeedItem: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.lumoPagesLinksRowStart, lumoPagesLinksInfo_.size());
      // The cell's image view is taken as a shared pointer because the image cache takes one.
      auto picture = std::static_pointer_cast<ImageView>(cell.imageView().shared_from_this());
      ImageCache::shared()->clearImage(*picture);  // a reused cell drops its earlier item's picture
      if (k >= 0) {
        const auto& item = lumoPagesLinksInfo_[static_cast<size_t>(k)];
        const auto& section = lumoPagesLinksSectionInfo_[static_cast<size_t>(k)];
        // A missing section or name gives an empty name. Classifieds name "Autos" with title
        // "Sedan" reads "View our Autos Sedan listing".
        const std::string name = section && section->sectionName ? *section->sectionName : "";
        headingText = section && section->sectionType == kClassifiedsSection
                          ? "View our " + name + " " + item->title + " listing"
                          : "View our ad in " + name;
        // From the cache's memory at once, else when it arrives.
        if (const auto url = feedItemImageURL(*item, cell.frame().height())) {
          // Holds the cell weakly, so a late image only relays out a cell that still exists.
          std::weak_ptr<View> shown = cell.shared_from_this();
          ImageCache::shared()->setImage(picture, *url, std::nullopt, [shown](const auto&, const auto&) {
            if (auto arrived = shown.lock()) arrived->setNeedsLayout();
          });
        }
      }
      break;
    }
    case DetailRowList::kSpouse:
      // "Maiden Name" is the heading only when a record has no spouse name but has a maiden name;
      // the detail is texts_.spouseName either way.
      headingText = record && record->spouseName().empty() && !record->maidenName().empty() ? "Maiden Name" : "Spouse";
      detailText = texts_.spouseName;
      break;
    case DetailRowList::kCompany: headingText = "Company"; detailText = record ? record->companyName() : ""; break;
    case DetailRowList::kCategory: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.categoryRowStart,
                                                    record ? DetailRowList::categoryCount(*record) : 0);
      if (k == 0) headingText = "Categories";
      if (k >= 0) detailText = categoryName(static_cast<size_t>(k));
      // Category names may wrap, matching their measured height.
      if (detail) detail->setNumberOfLines(0);
      break;
    }
    case DetailRowList::kLink: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.linkRowStart, links_.size());
      if (k >= 0) {
        headingText = links_.typeDescs[static_cast<size_t>(k)];
        detailText = links_.names[static_cast<size_t>(k)];
      }
      // Link rows swap the usual colors: gray heading, blue detail.
      heading.setTextColor(fontsAndColors_.grayTextColor());
      if (detail) detail->setTextColor(fontsAndColors_.mediumBlueColor());
      break;
    }
    default: break;
  }
  // Both texts are always set, with empty strings clearing a reused cell's earlier content.
  heading.setText(headingText);
  if (detail) detail->setText(detailText);
}

}  // namespace kestrova
