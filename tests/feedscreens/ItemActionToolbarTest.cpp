/*
 * Tests the item action toolbar through a small host screen that implements the toolbar's screen
 * hooks. The fixture shows that screen on a navigation stack, installs a fresh tracker store,
 * reports both composers as available and builds the toolbar over the screen. Each test sets an
 * item with showItem, which rebuilds the buttons, then taps buttons and presses chooser entries.
 * It checks the URLs Application records as opened, what is presented over the root, and the rows
 * written to LUMOPAGES_TRACKER. The last test calls the static URL builder mapPlaceURL directly.
 */
#include "feedscreens/ItemActionToolbar.h"
#include "testkit/RecordingShellServices.h"

#include "ads/TrackerDatabase.h"
#include "feed/LumoPagesDatabase.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextScreen.h"
#include "platform/ui/Toolbar.h"
#include "shell/LinkClickController.h"
#include "shell/WebSites.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova::test {
namespace {

// A screen carrying the toolbar over one item that a test can swap.
class ItemScreen : public ViewController, public ItemActionToolbarScreen {
 public:
  ItemScreen() : ViewController("ItemScreen") {}

  // The toolbar reaches the item, section, host screen and viewed store only through these
  // overrides, so a test changes what the toolbar sees by setting the public fields below.
  LumoPagesInfoPtr toolbarItem() const override { return item; }
  LumoPagesSectionInfoPtr toolbarSection() const override { return section; }
  ViewController& toolbarHostScreen() override { return *this; }
  LumoPagesDatabase* toolbarViewedItems() override { return &viewed; }
  std::string listingLinkSource() const override { return "Lumo Pages"; }
  // The attachment, when set, comes first and the text second. With no item the text is
  // kSentThrough alone, which the null-item check in the first test reads at index 0.
  std::vector<ActivityViewController::Item> shareItems(const LumoPagesInfo* shared) override {
    std::vector<ActivityViewController::Item> items;
    if (attachment) items.emplace_back(*attachment);
    items.emplace_back(shared ? ItemActionToolbar::shareText(*shared) : std::string(ItemActionToolbar::kSentThrough));
    return items;
  }
  std::optional<Image> composerAttachment() const override { return attachment; }

  LumoPagesInfoPtr item;
  // Fixed section that the viewed-store check pairs with the item's id 4711.
  LumoPagesSectionInfoPtr section = std::make_shared<LumoPagesSectionInfo>("Specials", "", 1);
  LumoPagesDatabase viewed;
  // Empty by default, so the composers in most tests carry no attachments.
  std::optional<Image> attachment;
};

// Every item has id 4711, title "Harbour Café" and info "Fresh fish daily", which the expected
// tracker rows, chooser titles and share text rely on. Each kind's links get labels Label1, Label2
// and so on in order. For example, {Phone, {"111", "222"}} gives the chooser entries "Label1: 111"
// and "Label2: 222".
LumoPagesInfoPtr itemWith(const std::vector<std::pair<LumoPagesLinkKind, std::vector<std::string>>>& links) {
  auto item = std::make_shared<LumoPagesInfo>();
  item->lumoPagesId = 4711;
  item->title = "Harbour Café";
  item->info = "Fresh fish daily";
  for (const auto& [kind, values] : links) {
    item->links(kind) = values;
    for (size_t i = 0; i < values.size(); ++i) item->linkTypes(kind).push_back("Label" + std::to_string(i + 1));
  }
  return item;
}

// Copies the current device info and changes only the idiom.
void setIdiom(DeviceIdiom idiom) {
  DeviceInfo device = Device::current();
  device.idiom = idiom;
  Device::set(device);
}

class ItemActionToolbarTest : public ShellScreenTest {
 protected:
  // The tracker store is installed and the screen is shown before the toolbar is made over it.
  // Both composers start as available, so tests that need them unavailable switch them off
  // explicitly.
  void SetUp() override {
    ShellScreenTest::SetUp();
    TrackerDatabase::install(TrackerDatabase::create());
    MessageComposeViewController::setCanSendText(true);
    MailComposeViewController::setCanSendMail(true);
    screen_ = std::make_shared<ItemScreen>();
    stack_ = show(screen_);
    toolbar_ = ItemActionToolbar::make(*screen_, std::make_shared<Toolbar>());
  }
  // Resets the process-wide switches a test may change (event observer, composer availability,
  // idiom) so that a test which stops at a failed assertion leaves none of them set. The toolbar
  // is released before the stack and screen it was built over.
  void TearDown() override {
    LinkClickController::setEventObserver({});
    MessageComposeViewController::setCanSendText(true);
    MailComposeViewController::setCanSendMail(true);
    setIdiom(DeviceIdiom::Phone);
    toolbar_.reset();
    stack_.reset();
    screen_.reset();
    TrackerDatabase::install(nullptr);
    ShellScreenTest::TearDown();
  }

  // The item is stored on the screen first so the hooks hand it back, then update rebuilds the
  // buttons for it. A null item is allowed and leaves only Share.
  void showItem(LumoPagesInfoPtr item) {
    screen_->item = std::move(item);
    toolbar_->update(screen_->item.get());
  }
  // "Title:icon:tag" of each button, spaces as "|".
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (const auto& item : toolbar_->toolbar()->items()) {
      out.push_back(item->isSpace() ? "|"
                                    : item->title() + ":" + item->image().name + ":" + std::to_string(item->tag()));
    }
    return out;
  }
  // Returns the first button with that title, or null when none exists. Callers dereference the
  // result directly, so the button must be present.
  std::shared_ptr<BarButtonItem> button(const std::string& title) const {
    for (const auto& item : toolbar_->toolbar()->items()) {
      if (item->title() == title) return item;
    }
    return nullptr;
  }
  // "ID|ACTION" rows of the magazine tracker table.
  static std::vector<std::string> trackerRows() {
    std::vector<std::string> rows;
    SqliteConnection db(TrackerDatabase::sharedTracker()->databasePath());
    SqliteStatement select(db, "SELECT LUMOPAGESID, ACTION FROM LUMOPAGES_TRACKER ORDER BY ID");
    while (select.step()) {
      rows.push_back(std::to_string(select.columnInt(0)) + "|" + std::string(select.columnText(1).value_or("")));
    }
    return rows;
  }
  // The screen presented last and still shown, if any.
  std::shared_ptr<ViewController> presented() const {
    std::shared_ptr<ViewController> top;
    for (auto screen = window()->rootViewController(); screen; screen = screen->presentedViewController()) top = screen;
    return top == window()->rootViewController() ? nullptr : top;
  }
  // Records a failure and returns null when the tap does not leave an AlertController on top;
  // callers then stop on ASSERT_TRUE(sheet).
  std::shared_ptr<AlertController> tapForChooser(const std::string& title) {
    EXPECT_TRUE(button(title)->tap());
    auto sheet = std::dynamic_pointer_cast<AlertController>(presented());
    EXPECT_TRUE(sheet);
    return sheet;
  }
  std::vector<std::string> entries(const AlertController& sheet) const {
    std::vector<std::string> out;
    for (const auto& entry : sheet.buttons()) out.push_back(entry.title);
    return out;
  }

  std::shared_ptr<ItemScreen> screen_;
  std::shared_ptr<NavigationController> stack_;
  std::shared_ptr<ItemActionToolbar> toolbar_;
};

TEST_F(ItemActionToolbarTest, ButtonsFollowTheItemsLinkKindsWithTheDevicesIcons) {
  using K = LumoPagesLinkKind;
  // One link of every kind gives one button per kind in a fixed order, with tags 100 to 106.
  // Spaces sit between the buttons and at both ends, and Share is always last.
  const auto all = itemWith({{K::Quillary, {"12"}}, {K::Phone, {"1"}}, {K::Sms, {"2"}}, {K::Email, {"a@b.c"}},
                             {K::Website, {"w.example"}}, {K::Coordinates, {"47.5,-52.7"}}});
  showItem(all);
  EXPECT_EQ(buttons(), (std::vector<std::string>{"|", "Quillary:quillary_24.png:100", "|", "Call:call-24.png:101", "|",
                                                 "Text:message_24.png:102", "|", "Email:email_24.png:103", "|",
                                                 "Web:web_24.png:104", "|", "Map:map-24.png:105", "|",
                                                 "Share:share_24.png:106", "|"}));
  for (const auto& item : toolbar_->toolbar()->items()) EXPECT_TRUE(item->isEnabled());

  // The pad idiom keeps the titles and tags and swaps only the icon names.
  setIdiom(DeviceIdiom::Pad);
  showItem(all);
  EXPECT_EQ(buttons(), (std::vector<std::string>{"|", "Quillary:quillary_48.png:100", "|", "Call:48-call.png:101", "|",
                                                 "Text:48-message.png:102", "|", "Email:48-email.png:103", "|",
                                                 "Web:48-web.png:104", "|", "Map:48-map.png:105", "|",
                                                 "Share:share-48.png:106", "|"}));
  setIdiom(DeviceIdiom::Phone);

  // With no links only Share remains. An Address link alone still gives the Map button, as
  // Coordinates does.
  showItem(itemWith({}));
  EXPECT_EQ(buttons(), (std::vector<std::string>{"|", "Share:share_24.png:106", "|"}));
  showItem(itemWith({{K::Address, {"1 Water St"}}}));
  EXPECT_EQ(buttons(), (std::vector<std::string>{"|", "Map:map-24.png:105", "|", "Share:share_24.png:106", "|"}));
  // With no item on the page only Share is offered, and sharing records nothing.
  showItem(nullptr);
  EXPECT_EQ(buttons(), (std::vector<std::string>{"|", "Share:share_24.png:106", "|"}));
  // With no item, act, addTracking and the Share tap must all leave the tracker empty, as checked
  // below.
  toolbar_->act(ItemActionToolbar::kCallTag);
  toolbar_->addTracking("view");
  ASSERT_TRUE(button("Share")->tap());
  auto sheet = std::dynamic_pointer_cast<ActivityViewController>(presented());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(std::get<std::string>(sheet->activityItems().at(0)), ItemActionToolbar::kSentThrough);
  EXPECT_TRUE(trackerRows().empty());
}

// Each chooser kind: the chooser's title and entries, then what choosing
// its only entry opens and records.
TEST_F(ItemActionToolbarTest, EachChooserKindHandsItsLinkOverAndRecordsIt) {
  using K = LumoPagesLinkKind;
  // Each case gives one item a single link and presses that chooser's only entry.
  struct Case {
    K kind;
    std::string link;
    std::string button;
    std::string chooserTitle;
    std::string action;
    std::string opened;  // the URL opened; empty when a composer is presented instead
  };
  const std::vector<Case> cases = {
      {K::Phone, "+1 (709) 555-0142", "Call", "Call Harbour Café", "dial", "tel:+1%20(709)%20555-0142"},
      {K::Phone, "555-0100 ext. 22", "Call", "Call Harbour Café", "dial", "tel:555-0100%20ext.%2022"},
      {K::Phone, "1-800-FLOWERS", "Call", "Call Harbour Café", "dial", "tel:1-800-FLOWERS"},
      {K::Phone, "12+34 & 5=6", "Call", "Call Harbour Café", "dial", "tel:12+34%20&%205=6"},
      {K::Website, "https://harbour.example/menu", "Web", "Visit Harbour Café Website", "web",
       "https://harbour.example/menu"},
      {K::Website, "harbour.example", "Web", "Visit Harbour Café Website", "web", "http://harbour.example"},
      {K::Website, "HTTPS://harbour.example", "Web", "Visit Harbour Café Website", "web", "HTTPS://harbour.example"},
      {K::Website, "httpbin.example", "Web", "Visit Harbour Café Website", "web", "http://httpbin.example"},
      {K::Address, "12 Water St #3, St. John's", "Map", "Map Harbour Café", "map",
       "https://maps.google.com/maps?q=12%20Water%20St%20%233,%20St.%20John's"},
      {K::Coordinates, "47.56,-52.71", "Map", "Map Harbour Café", "map",
       "https://maps.google.com/maps/place/47.56,-52.71"},
      {K::Email, "owner@harbour.example", "Email", "Email Harbour Café", "email", ""},
      {K::Sms, "7095550142", "Text", "Text Harbour Café", "sms", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // Snapshots are taken per case because each case adds exactly one tracker row and possibly one
    // opened URL.
    const auto rowsBefore = trackerRows();
    const size_t openedBefore = Application::shared().openedURLs().size();
    showItem(itemWith({{c.kind, {c.link}}}));
    auto sheet = tapForChooser(c.button);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->alertTitle(), c.chooserTitle);
    EXPECT_EQ(sheet->style(), AlertController::Style::ActionSheet);
    EXPECT_EQ(entries(*sheet), (std::vector<std::string>{"Label1: " + c.link, "Cancel"}));
    EXPECT_EQ(trackerRows(), rowsBefore);  // a chooser records nothing until an entry is chosen
    ASSERT_TRUE(sheet->press(0));
    auto rowsAfter = rowsBefore;
    rowsAfter.push_back("4711|" + c.action);
    EXPECT_EQ(trackerRows(), rowsAfter);
    const auto& opened = Application::shared().openedURLs();
    // URL cases end here; the rest checks that the composer case opened nothing and presented a
    // composer addressed to the link.
    if (!c.opened.empty()) {
      ASSERT_EQ(opened.size(), openedBefore + 1);
      EXPECT_EQ(opened.back(), c.opened);
      continue;
    }
    EXPECT_EQ(opened.size(), openedBefore);
    auto composer = std::dynamic_pointer_cast<ComposeViewController>(presented());
    ASSERT_TRUE(composer);
    if (auto mail = std::dynamic_pointer_cast<MailComposeViewController>(composer)) {
      EXPECT_EQ(mail->toRecipients(), std::vector<std::string>{c.link});
    } else {
      auto message = std::dynamic_pointer_cast<MessageComposeViewController>(composer);
      ASSERT_TRUE(message);
      EXPECT_EQ(message->recipients(), std::vector<std::string>{c.link});
    }
    EXPECT_TRUE(composer->attachments().empty());
    ASSERT_TRUE(composer->cancel());  // the toolbar dismisses it whatever the result
    EXPECT_EQ(presented(), nullptr);
  }
}

TEST_F(ItemActionToolbarTest, CancelRecordsNothingAndEntriesKeepTheirOwnLink) {
  showItem(itemWith({{LumoPagesLinkKind::Phone, {"111", "222", "333"}}}));
  auto sheet = tapForChooser("Call");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(entries(*sheet), (std::vector<std::string>{"Label1: 111", "Label2: 222", "Label3: 333", "Cancel"}));
  // Pressing Cancel records nothing.
  ASSERT_TRUE(sheet->press("Cancel"));
  EXPECT_TRUE(trackerRows().empty());

  sheet = tapForChooser("Call");
  ASSERT_TRUE(sheet);
  showItem(itemWith({}));  // the page moved on while the chooser was open
  // Entry 1 still dials "222" from the item the chooser was built over, even though the shown item
  // has since been replaced by one with no links.
  ASSERT_TRUE(sheet->press(1));
  EXPECT_EQ(Application::shared().openedURLs().back(), "tel:222");
}

// The composers take a chosen number or address as written, whole, as
// their one recipient: no address is built from it, so nothing in it can
// add a recipient, a field or a text.
TEST_F(ItemActionToolbarTest, AComposersOneRecipientIsTheLinkAsWritten) {
  using K = LumoPagesLinkKind;
  // These links hold characters that would add recipients, fields or a body if they were put into
  // a URL. The last one also holds a terminal escape sequence and a right-to-left override.
  const std::vector<std::pair<K, std::string>> table = {
      {K::Sms, "+1 (555) 010-0199"},    {K::Sms, "555-0100;ext=22"},  {K::Sms, "1-800-FLOWERS"},
      {K::Sms, "12+34"},                {K::Sms, "555?body=hi"},      {K::Sms, "call me"},
      {K::Email, "a&b@cafe.example"},   {K::Email, "a@b.c?bcc=x@y.z"}, {K::Email, "a@b.c,x@y.z"},
      {K::Email, "a@b.c&cc=x"},         {K::Email, "\"a,b\"@cafe.example"},
      {K::Sms, "555\x1B[2J\u202E0100"},  // shown escaped, as all outside text
  };
  for (const auto& [kind, link] : table) {
    SCOPED_TRACE(link);
    const auto rowsBefore = trackerRows().size();
    showItem(itemWith({{kind, {link}}}));
    auto sheet = tapForChooser(kind == K::Sms ? "Text" : "Email");
    ASSERT_TRUE(sheet && sheet->press(0));
    ASSERT_EQ(trackerRows().size(), rowsBefore + 1);
    EXPECT_EQ(trackerRows().back(), kind == K::Sms ? "4711|sms" : "4711|email");
    auto composer = std::dynamic_pointer_cast<ComposeViewController>(presented());
    if (!composer) {
      ADD_FAILURE() << "no composer";
      continue;
    }
    if (auto mail = std::dynamic_pointer_cast<MailComposeViewController>(composer)) {
      EXPECT_EQ(kind, K::Email);
      EXPECT_EQ(mail->toRecipients(), std::vector<std::string>{link});
    } else {
      EXPECT_EQ(kind, K::Sms);
      auto message = std::dynamic_pointer_cast<MessageComposeViewController>(composer);
      ASSERT_TRUE(message);
      EXPECT_EQ(message->recipients(), std::vector<std::string>{link});
    }
    // The rendered screen must not contain the raw ESC or U+202E characters; they must appear
    // escaped, as the "To:" line check below shows.
    const std::string shown = TextScreen(window()).render();
    EXPECT_EQ(shown.find('\x1B'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\u202E"), std::string::npos) << shown;
    if (link.find('\x1B') != std::string::npos) {
      EXPECT_NE(shown.find("To: 555\\x1B[2J\\u202E0100"), std::string::npos) << shown;
    }
    ASSERT_TRUE(composer->cancel());
  }
  // No composer case opened a URL.
  EXPECT_TRUE(Application::shared().openedURLs().empty());
}

// Without a mail account the address goes into a mailto: address, where a
// "?", "&" or "," would add header fields or recipients: such an address
// opens nothing, though the choice is recorded.
TEST_F(ItemActionToolbarTest, AMailtoAddressRefusesWhatWouldAddFieldsOrRecipients) {
  // With mail unavailable, the toolbar takes the mailto path instead of presenting a composer.
  MailComposeViewController::setCanSendMail(false);
  const std::vector<std::string> cases = {"a@b.c?bcc=x@y.z", "a@b.c,x@y.z", "a@b.c&cc=x", "a&b@cafe.example"};
  for (const auto& link : cases) {
    SCOPED_TRACE(link);
    showItem(itemWith({{LumoPagesLinkKind::Email, {link}}}));
    auto sheet = tapForChooser("Email");
    ASSERT_TRUE(sheet && sheet->press(0));
    // The list stays empty across every case, because each of these addresses is refused and
    // nothing is presented in its place.
    EXPECT_TRUE(Application::shared().openedURLs().empty());
    EXPECT_EQ(presented(), nullptr);
  }
  EXPECT_EQ(trackerRows(), std::vector<std::string>(cases.size(), "4711|email"));
}

// A number is dialled as written: only what may not stand in a URL is
// escaped (and "#", which would cut the rest off), so a dialler reads an
// extension or parameters. A text that forms no address opens nothing.
// Every choice is recorded as "dial" before the hand-off, whatever opens.
TEST_F(ItemActionToolbarTest, ANumberIsDialledAsWrittenAndEveryChoiceRecordsADial) {
  // Only characters that may not stand in a URL, plus "#", "%" and non-ASCII text as UTF-8, are
  // escaped. ";", "&", "?", "/" and ":" are kept. An empty or all-space number still forms a tel:
  // URL. Text starting with "//" forms none.
  const std::vector<std::pair<std::string, std::optional<std::string>>> table = {
      {"555-0100;ext=22", "tel:555-0100;ext=22"},
      {"+1 (555) 0100;ext=22", "tel:+1%20(555)%200100;ext=22"},
      {"555&x=1", "tel:555&x=1"},
      {"+1 (555) 010-0199", "tel:+1%20(555)%20010-0199"},
      {"+49 (0)30 1234", "tel:+49%20(0)30%201234"},
      {"555;postd=1", "tel:555;postd=1"},
      {"555?x=1", "tel:555?x=1"},
      {"555/1", "tel:555/1"},
      {"555:0100", "tel:555:0100"},
      {"*31#555", "tel:*31%23555"},
      {"100%", "tel:100%25"},
      {"555\u20130100", "tel:555%E2%80%930100"},  // an en dash
      {"\u0665\u0665\u0665", "tel:%D9%A5%D9%A5%D9%A5"},  // Arabic-Indic digits
      {"<555> \"{|}\\^`", "tel:%3C555%3E%20%22%7B%7C%7D%5C%5E%60"},
      {"555\n0100\x1B[2J", "tel:555%0A0100%1B%5B2J"},
      {"   ", "tel:%20%20%20"},
      {"", "tel:"},
      {"//", std::nullopt},  // an authority without a host: no address
      {"// /555", std::nullopt},
  };
  // The opener counts tracker rows at the moment of the hand-off. For case i that count must be i
  // + 1: the i earlier rows plus this case's own. For example, the third case (i = 2) expects 3.
  size_t rowsAtHandOff = 0;
  Application::shared().setURLOpener([&](const std::string&) {
    rowsAtHandOff = trackerRows().size();
    return true;
  });
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& [number, dialled] = table[i];
    SCOPED_TRACE(number);
    const size_t openedBefore = Application::shared().openedURLs().size();
    showItem(itemWith({{LumoPagesLinkKind::Phone, {number}}}));
    auto sheet = tapForChooser("Call");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(entries(*sheet), (std::vector<std::string>{"Label1: " + number, "Cancel"}));
    ASSERT_TRUE(sheet->press(0));
    const auto& opened = Application::shared().openedURLs();
    if (dialled) {
      ASSERT_EQ(opened.size(), openedBefore + 1);
      EXPECT_EQ(opened.back(), *dialled);
      EXPECT_EQ(rowsAtHandOff, i + 1);  // the choice was recorded before the call was handed over
    } else {
      EXPECT_EQ(opened.size(), openedBefore);
    }
    EXPECT_EQ(presented(), nullptr);
    // The static builder must give the same result the tap opened, or nullopt where nothing
    // opened.
    EXPECT_EQ(ItemActionToolbar::telURL(number), dialled);
  }
  Application::shared().setURLOpener({});
  EXPECT_EQ(trackerRows(), std::vector<std::string>(table.size(), "4711|dial"));
}

// Three choices of one item's numbers are three "dial" rows, each number
// dialled as written.
TEST_F(ItemActionToolbarTest, EachChoiceOfANumberIsOneDial) {
  // The third link "//" forms no URL, so three choices give two opened URLs but three "dial" rows.
  showItem(itemWith({{LumoPagesLinkKind::Phone, {"555-0100;ext=22", "555&x=1", "//"}}}));
  for (int entry = 0; entry < 3; ++entry) {
    auto sheet = tapForChooser("Call");
    ASSERT_TRUE(sheet && sheet->press(entry));
  }
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"tel:555-0100;ext=22", "tel:555&x=1"}));
  EXPECT_EQ(trackerRows(), (std::vector<std::string>{"4711|dial", "4711|dial", "4711|dial"}));
}

TEST_F(ItemActionToolbarTest, MailWithoutAMailAccountOpensAMailtoAddress) {
  MailComposeViewController::setCanSendMail(false);
  showItem(itemWith({{LumoPagesLinkKind::Email, {"o'brien+shop@harbour.example"}}}));
  auto sheet = tapForChooser("Email");
  ASSERT_TRUE(sheet && sheet->press(0));
  // The mailto address keeps the apostrophe and "+" as written.
  EXPECT_EQ(Application::shared().openedURLs().back(), "mailto:o'brien+shop@harbour.example");
  EXPECT_EQ(trackerRows(), (std::vector<std::string>{"4711|email"}));
}

TEST_F(ItemActionToolbarTest, TextingUnavailableNamesTheFirstNumberAndRecordsNothing) {
  // With texting unavailable, the Text button shows an alert instead of a chooser. The alert names
  // the item and only the first number with its label, and recording nothing is checked below.
  MessageComposeViewController::setCanSendText(false);
  showItem(itemWith({{LumoPagesLinkKind::Sms, {"111", "222"}}}));
  ASSERT_TRUE(button("Text")->tap());
  EXPECT_EQ(PresentedAlerts::textOf(PresentedAlerts::shown()),
            "Texting Unavailable|Texting feature not available on this device, cannot text Harbour Café at Label1: 111");
  ASSERT_TRUE(PresentedAlerts::press("OK"));
  EXPECT_TRUE(trackerRows().empty());
}

TEST_F(ItemActionToolbarTest, ComposersAttachTheScreensLoadedPicture) {
  // Text messages attach the picture as "public.data" and mail as "image/png". Both use the file
  // name "image.png" and the screen's exact bytes.
  screen_->attachment = Image{"1.jpg", {10, 10}, 1, {0x89, 'P', 'N', 'G'}};
  showItem(itemWith({{LumoPagesLinkKind::Sms, {"111"}}, {LumoPagesLinkKind::Email, {"a@b.c"}}}));
  for (const auto& [title, type] : {std::pair{"Text", "public.data"}, std::pair{"Email", "image/png"}}) {
    auto sheet = tapForChooser(title);
    ASSERT_TRUE(sheet && sheet->press(0));
    auto composer = std::dynamic_pointer_cast<ComposeViewController>(presented());
    ASSERT_TRUE(composer);
    ASSERT_EQ(composer->attachments().size(), 1u);
    EXPECT_EQ(composer->attachments()[0].type, type);
    EXPECT_EQ(composer->attachments()[0].fileName, "image.png");
    EXPECT_EQ(composer->attachments()[0].data, screen_->attachment->bytes);
    // Sending must leave nothing presented, because the next round's tapForChooser needs its
    // chooser to be the last presented screen.
    ASSERT_TRUE(composer->send());
  }
}

// The listing link's analytics event names the first listing by its signed id.
TEST_F(ItemActionToolbarTest, TheListingLinksEventNamesTheListingBySignedId) {
  std::vector<LinkClickController::LinkToSectionEvent> events;
  LinkClickController::setEventObserver([&](const auto& event) { events.push_back(event); });
  const struct Case {
    std::string link;
    std::string logged;
  } cases[] = {{"-4", "-4"}, {"812", "812"}, {"4294967295", "2147483647"}, {"-2147483648", "-2147483648"}};
  for (const auto& c : cases) {
    events.clear();
    showItem(itemWith({{LumoPagesLinkKind::Quillary, {c.link, "5"}}}));
    ASSERT_TRUE(button("Quillary")->tap());
    ASSERT_EQ(events.size(), 1u) << c.link;
    EXPECT_EQ(events[0].sectionName, "Quillary");
    EXPECT_EQ(events[0].sourceScreenName, "Lumo Pages");
    EXPECT_EQ(events[0].sourceListingId, "4711");
    EXPECT_EQ(events[0].sourceListingName, "Harbour Café");
    EXPECT_EQ(events[0].linkedId, c.logged) << c.link;
  }
}

// Every link is a listing id: its leading number (0 without one, the
// nearest 32-bit limit beyond it) with the bits of a signed 32-bit value.
// The detail screen says which of them it cannot show.
TEST_F(ItemActionToolbarTest, ListingButtonPushesTheDetailScreenOverEveryLinksId) {
  // The expected ids show the parse rules. "abc" gives 0, and "-4" keeps its bits as 4294967292.
  // "4294967295" is clamped to 2147483647. "77 Main" gives 77, and leading space or "+" are
  // skipped, so " 9" gives 9 and "+5" gives 5.
  showItem(itemWith({{LumoPagesLinkKind::Quillary, {"abc", "0", "-4", "4294967295", "812", "77 Main", " 9", "+5"}}}));
  ASSERT_TRUE(button("Quillary")->tap());
  // The recording services log each detail screen made, with the arguments it was made with. The
  // one made here must also be the screen pushed on top of the stack.
  const auto made = services().madeOf("DetailViewController");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments["listingIds"],
            (std::vector<uint32_t>{0, 0, 4294967292u, 2147483647u, 812, 77, 9, 5}));
  EXPECT_EQ(made[0].arguments["currentIndex"], 0);
  EXPECT_EQ(stack_->topViewController(), made[0].made);
  EXPECT_EQ(trackerRows(), (std::vector<std::string>{"4711|quillary"}));

  // Links that name no listing still open the detail screen and are recorded.
  showItem(itemWith({{LumoPagesLinkKind::Quillary, {"x"}}}));
  ASSERT_TRUE(button("Quillary")->tap());
  ASSERT_EQ(services().madeOf("DetailViewController").size(), 2u);
  EXPECT_EQ(services().madeOf("DetailViewController")[1].arguments["listingIds"], (std::vector<uint32_t>{0}));
  EXPECT_EQ(trackerRows().size(), 2u);
}

TEST_F(ItemActionToolbarTest, ShareRecordsOnTheTapAndOffersTheScreensItems) {
  auto item = itemWith({});
  showItem(item);
  // Sharing is recorded on the tap itself; cancelling the sheet afterwards adds no row.
  ASSERT_TRUE(button("Share")->tap());
  EXPECT_EQ(trackerRows(), (std::vector<std::string>{"4711|share"}));
  auto sheet = std::dynamic_pointer_cast<ActivityViewController>(presented());
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->activityItems().size(), 1u);
  // Share text is the title, four newlines, the info, two newlines, then kSentThrough.
  EXPECT_EQ(std::get<std::string>(sheet->activityItems()[0]),
            "Harbour Café\n\n\n\nFresh fish daily\n\nSent through Quillary Lumo Pages");
  ASSERT_TRUE(sheet->cancel());
  EXPECT_EQ(trackerRows().size(), 1u);

  setIdiom(DeviceIdiom::Pad);
  // On a pad, the share sheet is anchored as a popover on the Share button and the screen's view.
  ASSERT_TRUE(button("Share")->tap());
  sheet = std::dynamic_pointer_cast<ActivityViewController>(presented());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->popoverBarButtonItem(), button("Share"));
  EXPECT_EQ(sheet->popoverSourceView(), screen_->view());
  setIdiom(DeviceIdiom::Phone);
}

TEST_F(ItemActionToolbarTest, ViewDatesTheItemInTheViewedStore) {
  showItem(itemWith({}));
  // Before any tracking the item is absent from the viewed store, which looks it up by id and
  // section.
  EXPECT_FALSE(screen_->viewed.checkIfListingIsInLumoPagesDatabase(4711, screen_->section.get()));
  toolbar_->addTracking("view");
  toolbar_->addTracking("web");
  EXPECT_TRUE(screen_->viewed.checkIfListingIsInLumoPagesDatabase(4711, screen_->section.get()));
  // Both calls write tracker rows in call order.
  EXPECT_EQ(trackerRows(), (std::vector<std::string>{"4711|view", "4711|web"}));
}

// A map search carries the whole address as one query value, on the map
// host the configuration names.
TEST_F(ItemActionToolbarTest, AMapSearchSendsTheWholeAddressToTheConfiguredMapHost) {
  // Installs a map host for this test only. The Uninstall guard removes it again even when an
  // assertion ends the test early.
  WebSites::Hosts hosts;
  hosts.webMapHost = "maps.example";
  WebSites::install(std::make_shared<WebSites>(hosts));
  struct Uninstall {
    ~Uninstall() { WebSites::install(nullptr); }
  } uninstall;
  // In the query value, "&", "+", "=", "#" and space are escaped, so the address stays one value.
  // ",", ";", "/" and "?" are kept.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"Smith & Sons, 12 Main St #3", "Smith%20%26%20Sons,%2012%20Main%20St%20%233"},
      {"A+B Road", "A%2BB%20Road"},
      {"Unit=4; Pier/2?", "Unit%3D4;%20Pier/2?"},
  };
  for (const auto& [address, query] : table) {
    SCOPED_TRACE(address);
    showItem(itemWith({{LumoPagesLinkKind::Address, {address}}}));
    auto sheet = tapForChooser("Map");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->press(0));
    // Pending work runs before the opened URLs are read.
    drain();
    ASSERT_FALSE(Application::shared().openedURLs().empty());
    EXPECT_EQ(Application::shared().openedURLs().back(), "https://maps.example/maps?q=" + query);
  }
}

TEST(ItemActionToolbarLinks, PercentEscapeKeepsReservedCharacters) {
  // Unlike the map query, this path form keeps "?", "&", "=", "+" and other reserved characters.
  // It escapes "%", "#", space, control characters and unsafe ASCII, and writes non-ASCII text as
  // UTF-8 bytes, so "é" becomes "%C3%A9".
  const std::vector<std::pair<std::string, std::string>> table = {
      {"a b", "a%20b"},         {"x/y?z=1&w", "x/y?z=1&w"}, {"100%", "100%25"}, {"#4", "%234"},
      {"<\"{|}\\^`>", "%3C%22%7B%7C%7D%5C%5E%60%3E"},     {"Café", "Caf%C3%A9"}, {"a@b:c;d,e+f!$'()*", "a@b:c;d,e+f!$'()*"},
      {"\n\t", "%0A%09"},
  };
  for (const auto& [text, escaped] : table) {
    EXPECT_EQ(ItemActionToolbar::mapPlaceURL("m.example", text), "https://m.example/maps/place/" + escaped) << text;
  }
}

}  // namespace
}  // namespace kestrova::test
