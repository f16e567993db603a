#pragma once

#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class BarButtonItem;
class LumoPagesDatabase;
class Toolbar;
class ViewController;

// What a screen that shows one feed item at a time gives its action toolbar.
// The photo viewer, the classifieds pages and the notification page each
// implement it; everything else about the toolbar is the same for all three.
class ItemActionToolbarScreen {
 public:
  virtual ~ItemActionToolbarScreen() = default;
  // The item on screen at this moment and its section; a null item when the
  // page shows none. Read afresh on every tap.
  virtual LumoPagesInfoPtr toolbarItem() const = 0;
  virtual LumoPagesSectionInfoPtr toolbarSection() const = 0;
  // The screen that presents the choosers, composers and share sheet and
  // onto whose navigation stack the listing screen is pushed.
  virtual ViewController& toolbarHostScreen() = 0;
  // The screen's viewed-items store, which a "view" dates; null for none.
  virtual LumoPagesDatabase* toolbarViewedItems() = 0;
  // The word naming this screen in the listing-link event ("Lumo Pages", a
  // section name, "Notifications").
  virtual std::string listingLinkSource() const = 0;
  // What the share sheet offers; `item` is null when the page has none.
  virtual std::vector<ActivityViewController::Item> shareItems(const LumoPagesInfo* item) = 0;
  // A loaded picture the text and mail composers attach; none by default.
  virtual std::optional<Image> composerAttachment() const { return std::nullopt; }
};

// The toolbar under a feed item: a button per kind of link the item carries
// and Share, spread evenly. The kinds with links open a chooser of the
// item's links; an entry hands its link to the telephone, a composer, the
// browser or the web map. The listing button pushes the detail screen over
// the item's listings. Each action is written to the tracker store and
// reported to analytics; a "view" also dates the item in the viewed-items
// store. Main thread only.
class ItemActionToolbar : public std::enable_shared_from_this<ItemActionToolbar>,
                          public MessageComposeViewControllerDelegate,
                          public MailComposeViewControllerDelegate,
                          public AlertControllerDelegate {
 public:
  // The buttons' tags, left to right.
  enum Tag { kListingTag = 100, kCallTag, kTextTag, kEmailTag, kWebTag, kMapTag, kShareTag };
  static constexpr const char* kSentThrough = "Sent through Quillary Lumo Pages";
  static constexpr const char* kTextingUnavailableTitle = "Texting Unavailable";
  // Escaped in link texts: everything but letters, digits and these, the
  // characters a URL may hold besides "#", "[" and "]" (a "#" would cut off
  // the rest of the text as a fragment).
  static constexpr std::string_view kUrlCharacters = "-._~:/?@!$&'()*+,;=";
  // The same for a query value, where "&", "+" and "=" would end or change it.
  static constexpr std::string_view kQueryValueCharacters = "-._~:/?@!$'()*,;";

  // `screen` owns the returned toolbar and outlives it.
  static std::shared_ptr<ItemActionToolbar> make(ItemActionToolbarScreen& screen, std::shared_ptr<Toolbar> toolbar);

  // Sets the toolbar's buttons for this item (null: Share alone).
  void update(const LumoPagesInfo* item);
  // A tap on the button with this tag; other tags do nothing.
  void act(int tag, const std::shared_ptr<BarButtonItem>& sender = nullptr);
  // Records an action word ("view", "dial", ...) on the current item;
  // nothing when there is none.
  void addTracking(const std::string& action);

  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }

  // The share text of the detail screens: title, tag descriptions on one
  // line, info and the closing line, as paragraphs.
  static std::string shareText(const LumoPagesInfo& item);
  // The address a chosen link opens, or none when the link is unfit. A
  // number is dialled as written, with kUrlCharacters kept, so a dialler
  // reads its parameters (";ext=22"); none when the result is no address at
  // all. The text and mail composers take their link as written instead;
  // the mailto: address, for a device without mail, holds one address and
  // no header fields, so an address with "?", "&" or "," has none.
  static std::optional<std::string> telURL(std::string_view number);
  static std::optional<std::string> mailtoURL(std::string_view address);
  static std::string webURL(const std::string& link);
  // The web map service's search for an address and its page of a place,
  // on the configured map host.
  static std::string mapSearchURL(std::string_view host, std::string_view address);
  static std::string mapPlaceURL(std::string_view host, std::string_view coordinates);
  // The listing ids of the item's listing links, one for each link in order.
  static std::vector<uint32_t> listingIds(const std::vector<std::string>& links);

  void messageComposeDidFinish(MessageComposeViewController& composer, ComposeViewController::Result result) override;
  void mailComposeDidFinish(MailComposeViewController& composer, ComposeViewController::Result result) override;

  ItemActionToolbar(ItemActionToolbarScreen& screen, std::shared_ptr<Toolbar> toolbar);

 private:
  void showChooser(int tag, const LumoPagesInfo& item, const std::shared_ptr<BarButtonItem>& sender);
  void choose(int tag, LumoPagesLinkKind kind, const LumoPagesInfo& item, size_t index);
  void handOff(LumoPagesLinkKind kind, const std::string& link);
  void showTextingUnavailable(const LumoPagesInfo& item);
  void openListings(const LumoPagesInfo& item);
  void share(const LumoPagesInfo* item, const std::shared_ptr<BarButtonItem>& sender);
  void present(const std::shared_ptr<ViewController>& screen, const std::shared_ptr<BarButtonItem>& anchor);

  ItemActionToolbarScreen& screen_;
  std::shared_ptr<Toolbar> toolbar_;
};

}  // namespace kestrova
