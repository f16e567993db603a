/*
 * Builds and runs the action toolbar under a feed item. update adds a button for each row of a
 * fixed table that the item supports, with flexible spaces between them. Each tap comes back
 * through act, which reads the current item again from the screen. A link button opens an action
 * sheet of the item's links; choosing one records tracking and analytics, and handOff then turns
 * the link into a dial, a composer, a browser or a map request. The listing button pushes a detail
 * screen over ids read from the listing links, and Share presents the screen's share items.
 */
#include "feedscreens/ItemActionToolbar.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesDatabase.h"
#include "feed/LumoPagesJSONValue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/net/URLComponents.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "shell/LinkClickController.h"
#include "shell/ListingDetailServices.h"
#include "shell/WebSites.h"

#include <fmt/core.h>

#include <array>

namespace kestrova {
namespace {

// One toolbar button: its tag, its title and the icon file names used on a pad and on a phone.
struct ButtonRow {
  int tag;
  const char* title;
  const char* padIcon;
  const char* phoneIcon;
};

// The toolbar shows the buttons in this order; update keeps the order and drops each row that
// shows rejects.
constexpr std::array<ButtonRow, 7> kButtons = {{
    {ItemActionToolbar::kListingTag, "Quillary", "quillary_48.png", "quillary_24.png"},
    {ItemActionToolbar::kCallTag, "Call", "48-call.png", "call-24.png"},
    {ItemActionToolbar::kTextTag, "Text", "48-message.png", "message_24.png"},
    {ItemActionToolbar::kEmailTag, "Email", "48-email.png", "email_24.png"},
    {ItemActionToolbar::kWebTag, "Web", "48-web.png", "web_24.png"},
    {ItemActionToolbar::kMapTag, "Map", "48-map.png", "map-24.png"},
    {ItemActionToolbar::kShareTag, "Share", "share-48.png", "share_24.png"},
}};

// What a chooser kind records, reports and is titled.
struct ChooserKind {
  // Title of the action sheet, with the item's title in place of {}: "Call {}" with "Bakery" gives
  // "Call Bakery".
  const char* titleFormat;
  // The word passed to addTracking when a link is chosen.
  const char* action;
  // The analytics call, made with the item's id text, its title and an empty string.
  void (*event)(const std::string&, const std::string&, const std::string&);
};

// Every tag other than call, text, email and web falls to the map kind; showChooser and choose
// only reach that case with the map tag, because act filters tags.
ChooserKind chooserKind(int tag) {
  switch (tag) {
    case ItemActionToolbar::kCallTag: return {"Call {}", "dial", &FirebaseAnalyticsTracker::logDialEvent};
    case ItemActionToolbar::kTextTag: return {"Text {}", "sms", &FirebaseAnalyticsTracker::logTextEvent};
    case ItemActionToolbar::kEmailTag: return {"Email {}", "email", &FirebaseAnalyticsTracker::logEmailEvent};
    case ItemActionToolbar::kWebTag:
      return {"Visit {} Website", "web", &FirebaseAnalyticsTracker::logVisitWebsiteEvent};
    default: return {"Map {}", "map", &FirebaseAnalyticsTracker::logMapEvent};
  }
}

// The links a chooser offers: the map prefers addresses to coordinates.
LumoPagesLinkKind linkKind(int tag, const LumoPagesInfo& item) {
  switch (tag) {
    case ItemActionToolbar::kCallTag: return LumoPagesLinkKind::Phone;
    case ItemActionToolbar::kTextTag: return LumoPagesLinkKind::Sms;
    case ItemActionToolbar::kEmailTag: return LumoPagesLinkKind::Email;
    case ItemActionToolbar::kWebTag: return LumoPagesLinkKind::Website;
    // Address links come first when there are any, so an item with both kinds offers only its
    // addresses in the map chooser.
    default:
      return item.addressLinks.empty() ? LumoPagesLinkKind::Coordinates : LumoPagesLinkKind::Address;
  }
}

// Decides which buttons update shows: Share always, and each other button only for an item that
// carries links of its kind.
bool shows(int tag, const LumoPagesInfo* item) {
  if (tag == ItemActionToolbar::kShareTag) return true;
  if (!item) return false;
  if (tag == ItemActionToolbar::kListingTag) return !item->quillaryLinks.empty();
  // Either kind is enough, which matches the fallback to coordinates in linkKind.
  if (tag == ItemActionToolbar::kMapTag) return !item->addressLinks.empty() || !item->coordinatesLinks.empty();
  return !item->links(linkKind(tag, *item)).empty();
}

// Decimal text of the item's id, as sent to analytics and in the link event.
std::string idText(const LumoPagesInfo& item) { return std::to_string(item.lumoPagesId); }

// The label for a link, or empty when the item has fewer labels than links, so a short label list
// is never read past its end.
std::string labelAt(const std::vector<std::string>& labels, size_t index) {
  return index < labels.size() ? labels[index] : std::string();
}

}  // namespace

// Built by make_shared so that weak_from_this in update and in the choosers returns a live
// pointer; a toolbar not owned by a shared_ptr would hand out empty weak pointers, and its taps
// would do nothing.
std::shared_ptr<ItemActionToolbar> ItemActionToolbar::make(ItemActionToolbarScreen& screen,
                                                           std::shared_ptr<Toolbar> toolbar) {
  return std::make_shared<ItemActionToolbar>(screen, std::move(toolbar));
}

ItemActionToolbar::ItemActionToolbar(ItemActionToolbarScreen& screen, std::shared_ptr<Toolbar> toolbar)
    : screen_(screen), toolbar_(std::move(toolbar)) {}

void ItemActionToolbar::update(const LumoPagesInfo* item) {
  const auto space = BarButtonItem::flexibleSpace();
  // A flexible space at the start and another after each button spread the buttons evenly; with a
  // null item, only Share remains.
  std::vector<std::shared_ptr<BarButtonItem>> items = {space};
  const bool pad = Device::isPad();
  std::weak_ptr<ItemActionToolbar> weak = weak_from_this();
  for (const auto& row : kButtons) {
    if (!shows(row.tag, item)) continue;
    auto button = BarButtonItem::titled(row.title);
    std::weak_ptr<BarButtonItem> weakButton = button;
    // The closure holds the toolbar and the button weakly, so it keeps neither of them alive; the
    // button is passed on to serve as the popover anchor.
    button->setAction([weak, weakButton](BarButtonItem& tapped) {
      if (auto self = weak.lock()) self->act(tapped.tag(), weakButton.lock());
    });
    button->setImage(Image::named(pad ? row.padIcon : row.phoneIcon));
    button->setTag(row.tag);
    button->setStyle(BarButtonItem::Style::Plain);
    items.push_back(button);
    items.push_back(space);
  }
  // Replaces every button without animation; call update again whenever the shown item changes.
  toolbar_->setItems(std::move(items), false);
}

void ItemActionToolbar::act(int tag, const std::shared_ptr<BarButtonItem>& sender) {
  // The item is read at tap time, so a page turned since update acts on the new item.
  const LumoPagesInfoPtr item = screen_.toolbarItem();
  // Share runs even without an item; the share sheet then gets whatever the screen offers for
  // none.
  if (tag == kShareTag) {
    share(item.get(), sender);
    return;
  }
  // Stops when there is no item or when the tag is outside the link and listing buttons.
  if (!item || tag < kListingTag || tag > kMapTag) return;
  if (tag == kListingTag) {
    openListings(*item);
  } else if (!item->links(linkKind(tag, *item)).empty()) {
    // When the device cannot send texts, a notice replaces the chooser and nothing is tracked.
    if (tag == kTextTag && !MessageComposeViewController::canSendText()) {
      showTextingUnavailable(*item);
    } else {
      showChooser(tag, *item, sender);
    }
  }
}

void ItemActionToolbar::addTracking(const std::string& action) {
  const LumoPagesInfoPtr item = screen_.toolbarItem();
  if (!item) return;
  const LumoPagesSectionInfoPtr section = screen_.toolbarSection();
  if (auto tracker = TrackerDatabase::sharedTracker()) {
    // The section type goes with the action, or 0 when there is no section.
    tracker->insertLumoPagesDataIntoDatabase(item->lumoPagesId, action, section ? section->sectionType : 0);
  }
  // Only a "view" is also dated, with the current time, in the screen's viewed-items store.
  if (action != "view") return;
  if (LumoPagesDatabase* viewed = screen_.toolbarViewedItems()) {
    viewed->insertListingIntoLumoPagesDatabase(item->lumoPagesId, Clock::current(), section.get());
  }
}

// --- Choosers ---

void ItemActionToolbar::showChooser(int tag, const LumoPagesInfo& item, const std::shared_ptr<BarButtonItem>& sender) {
  const LumoPagesLinkKind kind = linkKind(tag, item);
  auto sheet = AlertController::make(fmt::format(fmt::runtime(chooserKind(tag).titleFormat), item.title), "",
                                     AlertController::Style::ActionSheet);
  const auto& links = item.links(kind);
  const auto& labels = item.linkTypes(kind);
  std::weak_ptr<ItemActionToolbar> weak = weak_from_this();
  // The sheet's buttons run later, so they hold their own copy of the item rather than a reference
  // that may not outlive this call.
  auto captured = std::make_shared<const LumoPagesInfo>(item);
  // One button per link, titled as the label, ": " and the link; the index lets choose find the
  // link again in the copy.
  for (size_t i = 0; i < links.size(); ++i) {
    sheet->addButton(labelAt(labels, i) + ": " + links[i], AlertController::ButtonStyle::Default,
                     [weak, tag, kind, captured, i](AlertController&, int) {
                       if (auto self = weak.lock()) self->choose(tag, kind, *captured, i);
                     });
  }
  // Cancel has no action of its own and only closes the sheet.
  sheet->addButton("Cancel", AlertController::ButtonStyle::Cancel);
  present(sheet, sender);
}

// The person's choice is what the tracker counts: it is recorded and
// reported before the hand-off, whatever the hand-off then does.
void ItemActionToolbar::choose(int tag, LumoPagesLinkKind kind, const LumoPagesInfo& item, size_t index) {
  const auto& links = item.links(kind);
  const ChooserKind chosen = chooserKind(tag);
  addTracking(chosen.action);
  chosen.event(idText(item), item.title, "");
  // The index check comes after the tracking, so a choice out of range is still counted but opens
  // nothing.
  if (index < links.size()) handOff(kind, links[index]);
}

void ItemActionToolbar::handOff(LumoPagesLinkKind kind, const std::string& link) {
  auto& app = Application::shared();
  ViewController& host = screen_.toolbarHostScreen();
  // Fetched for every kind, but only the two composers use it.
  const std::optional<Image> attachment = screen_.composerAttachment();
  switch (kind) {
    case LumoPagesLinkKind::Phone:
      // A number that does not form an address is dropped without a message.
      if (auto url = telURL(link)) app.openURL(*url);
      break;
    case LumoPagesLinkKind::Sms: {
      // The composer takes the number as written: no address is built from
      // it, so an extension or letters stay for the messaging service to read.
      auto composer = std::make_shared<MessageComposeViewController>();
      composer->setRecipients({link});
      // The toolbar is the delegate, and its finish callback dismisses the composer.
      composer->setMessageComposeDelegate(weak_from_this());
      if (attachment) composer->addAttachmentData(attachment->bytes, "public.data", "image.png");
      host.present(composer, true);
      break;
    }
    case LumoPagesLinkKind::Email: {
      // Without mail on the device, the link falls back to a mailto address for the system to
      // open, or to nothing when mailtoURL refuses it.
      if (!MailComposeViewController::canSendMail()) {
        if (auto url = mailtoURL(link)) app.openURL(*url);
        break;
      }
      // The whole address is the one recipient, whatever it holds.
      auto composer = std::make_shared<MailComposeViewController>();
      composer->setToRecipients({link});
      composer->setMailComposeDelegate(weak_from_this());
      if (attachment) composer->addAttachmentData(attachment->bytes, "image/png", "image.png");
      host.present(composer, true);
      break;
    }
    case LumoPagesLinkKind::Website: {
      const std::string url = webURL(link);
      // The address is opened only when it parses.
      if (URLComponents::parse(url)) app.openURL(url);
      break;
    }
    case LumoPagesLinkKind::Address:
      // The map host is read from the shared site configuration on each choice.
      app.openURL(mapSearchURL(WebSites::shared()->hosts().webMapHost, link));
      break;
    case LumoPagesLinkKind::Coordinates:
      app.openURL(mapPlaceURL(WebSites::shared()->hosts().webMapHost, link));
      break;
    // Listing links never reach here; openListings handles them.
    case LumoPagesLinkKind::Quillary: break;
  }
}

void ItemActionToolbar::showTextingUnavailable(const LumoPagesInfo& item) {
  const std::string message =
      fmt::format("Texting feature not available on this device, cannot text {} at {}: {}", item.title,
                  labelAt(item.smsLinkTypes, 0), item.smsLinks.front());
  auto alert = AlertController::alertView(kTextingUnavailableTitle, message, weak_from_this(), "OK", {});
  screen_.toolbarHostScreen().present(alert, true);
}

// --- Listing and share ---

void ItemActionToolbar::openListings(const LumoPagesInfo& item) {
  const std::vector<uint32_t> ids = listingIds(item.quillaryLinks);
  // When the item has no listing links, nothing is tracked or reported.
  if (ids.empty()) return;
  addTracking("quillary");
  LinkClickController::LinkToSectionEvent event;
  event.sectionName = "Quillary";
  event.sourceScreenName = screen_.listingLinkSource();
  event.sourceListingId = idText(item);
  event.sourceListingName = item.title;
  event.linkedId = std::to_string(static_cast<int32_t>(ids.front()));  // the id's bits read signed: -4, not 4294967292
  // The link event is sent before the services and the navigation stack are checked, so it is
  // counted even when no screen is pushed.
  LinkClickController::sendLinkToSectionEvent(event);
  auto services = ListingDetailServices::shared();
  NavigationController* stack = screen_.toolbarHostScreen().navigationController();
  if (!services || !stack) return;
  // The detail screen gets every id and opens at the first one, index 0.
  stack->push(services->makeDetailScreenForListingIds(ids, 0), true);
}

void ItemActionToolbar::share(const LumoPagesInfo* item, const std::shared_ptr<BarButtonItem>& sender) {
  if (item) {
    addTracking("share");
    FirebaseAnalyticsTracker::logShareListingEvent(idText(*item), item->title, "");
  }
  // The sheet is presented with or without an item; only the tracking and the share event need
  // one.
  present(ActivityViewController::make(screen_.shareItems(item)), sender);
}

// On a pad a chooser or the share sheet is a popover pointing at the
// button tapped, over the screen's view.
void ItemActionToolbar::present(const std::shared_ptr<ViewController>& screen,
                                const std::shared_ptr<BarButtonItem>& anchor) {
  ViewController& host = screen_.toolbarHostScreen();
  if (Device::isPad()) screen->setPopoverAnchor(anchor, host.view());
  host.present(screen, true);
}

void ItemActionToolbar::messageComposeDidFinish(MessageComposeViewController& composer, ComposeViewController::Result) {
  // The result is ignored: sent, cancelled or failed, the composer is simply closed.
  composer.dismiss(true);
}

void ItemActionToolbar::mailComposeDidFinish(MailComposeViewController& composer, ComposeViewController::Result) {
  composer.dismiss(true);
}

// --- Link texts ---

std::string ItemActionToolbar::shareText(const LumoPagesInfo& item) {
  // Four paragraphs separated by blank lines, the tag descriptions coming from the controller with
  // its second argument false; title "Bakery" and info "Open daily" give "Bakery", the tags, "Open
  // daily", then kSentThrough.
  return fmt::format("{}\n\n{}\n\n{}\n\n{}", item.title, LumoPagesController::getDescForFilterTags(item, false),
                     item.info, kSentThrough);
}

// The number as written, escaped: an extension (";ext=22", " ext. 22") or
// letters ("1-800-FLOWERS") are the telephone's to read.
std::optional<std::string> ItemActionToolbar::telURL(std::string_view number) {
  // Characters outside letters, digits and kUrlCharacters are percent-escaped, so ";ext=22"
  // survives while a space becomes %20: "555 0100" gives "tel:555%200100".
  std::string url = "tel:" + URLComponents::percentEncoded(number, kUrlCharacters);
  // None when even the escaped text does not parse as an address.
  if (!URLComponents::parse(url)) return std::nullopt;
  return url;
}

// In a mailto: address a "?" or "&" would start header fields and a ","
// another recipient, so an address holding one opens nothing there.
std::optional<std::string> ItemActionToolbar::mailtoURL(std::string_view address) {
  // An empty address also gives none.
  if (address.empty() || address.find_first_of("?&,") != std::string_view::npos) return std::nullopt;
  return "mailto:" + URLComponents::percentEncoded(address, kUrlCharacters);
}

std::string ItemActionToolbar::webURL(const std::string& link) { return URLComponents::withWebScheme(link); }

std::string ItemActionToolbar::mapSearchURL(std::string_view host, std::string_view address) {
  // The address is a query value, so it uses the tighter set: in "A&B St" the "&" becomes %26
  // instead of starting a new parameter.
  return fmt::format("https://{}/maps?q={}", host, URLComponents::percentEncoded(address, kQueryValueCharacters));
}

std::string ItemActionToolbar::mapPlaceURL(std::string_view host, std::string_view coordinates) {
  // Coordinates form a path segment, so the wider set applies and "40.1,-3.2" keeps its comma.
  return fmt::format("https://{}/maps/place/{}", host, URLComponents::percentEncoded(coordinates, kUrlCharacters));
}

// Each link's leading decimal number as a signed 32-bit value (0 without
// one), kept as the listing id of the same bits. An id that names no
// listing is left to the detail screen, which says it is not available.
std::vector<uint32_t> ItemActionToolbar::listingIds(const std::vector<std::string>& links) {
  std::vector<uint32_t> ids;
  ids.reserve(links.size());
  // The cast from the signed value keeps its bits, so a negative number turns into a large id.
  for (const auto& link : links) ids.push_back(static_cast<uint32_t>(LumoPagesJSONValue::leadingInteger(link)));
  return ids;
}

}  // namespace kestrova
