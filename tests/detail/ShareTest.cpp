/*
 * Tests the listing and application share features. The fixture builds one sample record and wraps
 * it in a ShareListing. The tests check the text each channel gets, how the Twitter text is
 * trimmed to a composer length limit, how the WhatsApp URL is encoded, which channels the action
 * sheet offers for given device capabilities, and that choosing a channel presents the matching
 * composer. Each test starts from a root view controller shown in SetUp, and presented() reads
 * whatever that root currently presents. Composer availability and the URL opener are set through
 * static setters, so they must be set before shareInfo() or shareApp() builds the sheet.
 */
#include "detail/Share.h"

#include "detail/DetailScreenFactory.h"
#include "detail/ShareApp.h"
#include "detail/ShareListing.h"
#include "engine/RecordClass.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/ShellScreenTest.h"

namespace kestrova {
namespace {

// Sample record whose company name holds &, < and >. This lets the HTML email be checked for
// escaping while the plain-text channels keep those characters unchanged. Its two phone numbers
// line up by index with its two phone types.
RecordClass annAdams() {
  RecordClass r;
  r.setFirstName("Ann");
  r.setLastName("Adams");
  r.setCompanyName("Adams & <Sons>");
  r.setHouseNumber("12");
  r.setStreetName("Main St");
  r.setCity("Springfield");
  r.setState("IL");
  r.setZip("62701");
  r.setCountryCode("US");
  r.phoneNumbers() = {2175550101, 2175550102};
  r.phoneTypes() = {"Office", "Cell"};
  r.setEmail("ann@example.com");
  r.setWebSite("www.ann.example");
  return r;
}

class ShareTest : public test::ShellScreenTest {
 protected:
  // Every test begins with a plain root controller in the window, so presented() always has a root
  // to ask.
  void SetUp() override {
    ShellScreenTest::SetUp();
    show(std::make_shared<ViewController>("Root"));
  }
  // Returns null when no root exists or nothing is presented over it; tests use this to confirm
  // that a composer was dismissed.
  std::shared_ptr<ViewController> presented() {
    auto root = delegate().viewController();
    return root ? root->presentedViewController() : nullptr;
  }
  // Chooses a channel of the shown sheet, as a person would.
  bool choose(const std::string& title) {
    // Returns false when no alert is shown or when press reports failure, so
    // ASSERT_TRUE(choose(...)) also checks that the channel was offered.
    auto sheet = test::PresentedAlerts::shown();
    return sheet && sheet->press(title);
  }

  // The expected texts end with this address rather than with a literal.
  const std::string site = Share::siteAddress();
  std::shared_ptr<ShareListing> share = std::make_shared<ShareListing>(annAdams(), 7, "alpha", "Alpha", "100");
};

TEST_F(ShareTest, AListingInItsFourFormats) {
  // Phone formatting comes from the record itself, so the expectations reuse it instead of
  // hard-coding a format; index 0 is the Office number and index 1 the Cell number.
  const std::string office = *annAdams().getFormattedPhoneString(0, true);
  const std::string cell = *annAdams().getFormattedPhoneString(1, true);
  // The street line keeps a trailing space after the street name, and city, state and zip form the
  // second line; the country code does not appear.
  EXPECT_EQ(share->fullAddress(), "12 Main St \nSpringfield, IL 62701");
  // A person with a company gives the name, a newline, then the company after a leading space.
  EXPECT_EQ(share->getMessageContactName(), "Ann Adams\n Adams & <Sons>");
  const std::string lines = "\n12 Main St \nSpringfield, IL 62701\nOffice: " + office + "\nCell: " + cell +
                            "\nEmail: ann@example.com\nWebsite: www.ann.example";
  // The text body is the contact name, the address lines and the labelled contact lines, then a
  // blank line and the download sentence ending in the site address.
  EXPECT_EQ(share->getMessageText(Share::kTextMessage),
            "Ann Adams\n Adams & <Sons>" + lines + "\n\nDownload the Quillary Jewish directory app for your phone at " + site);
  // WhatsApp sends exactly the text-message body.
  EXPECT_EQ(share->getMessageText(Share::kWhatsApp), share->getMessageText(Share::kTextMessage));
  // Facebook shares the same body with a different closing sentence.
  EXPECT_EQ(share->getMessageText(Share::kFacebook),
            "Ann Adams\n Adams & <Sons>" + lines +
                "\n\nFor more details and listings, download the Quillary app for your phone at " + site);
  // The HTML escapes every value before its line breaks become <br>.
  EXPECT_EQ(share->getMessageText(Share::kEmail),
            "<html><body>Sending you this listing from Quillary.<br><br>Ann Adams<br> Adams &amp; &lt;Sons&gt;"
            "<br>12 Main St <br>Springfield, IL 62701<br>Office: " + office + "<br>Cell: " + cell +
            "<br>Email: ann@example.com<br>Website: www.ann.example"
            "<br><br>For more details and listings, download the Quillary app for your phone!" +
                Share::htmlDownloadLinksAndEnd());
  // The Twitter entries hold the same pieces one per element, with the address split into its two
  // lines and the text-message closing line last; getMessageTwitter joins a prefix of these
  // entries.
  EXPECT_EQ(share->twitterEntries(),
            (std::vector<std::string>{"Ann Adams\n Adams & <Sons>", "12 Main St ", "Springfield, IL 62701",
                                      "Office: " + office, "Cell: " + cell, "Email: ann@example.com",
                                      "Website: www.ann.example",
                                      "Download the Quillary Jewish directory app for your phone at " + site}));
  EXPECT_EQ(share->getMessageSubject(Share::kEmail), "Listing Info from Quillary");
  // An unknown channel number yields an empty text rather than a failure.
  EXPECT_EQ(share->getMessageText(9), "");
}

TEST_F(ShareTest, NamesAndBareListings) {
  // A record with only a company and a street has no person name, phones, email or web site, so
  // only the name and the address appear.
  RecordClass company;
  company.setCompanyName("Harbor Pizza");
  company.setHouseNumber("5");
  company.setStreetName("Elm");
  ShareListing bare(company, 1, "", "", "");
  // With no first or last name, the company stands alone, without the leading newline and space.
  EXPECT_EQ(bare.getMessageContactName(), "Harbor Pizza");
  EXPECT_EQ(bare.getMessageTextMessage(),
            "Harbor Pizza\n" + bare.fullAddress() + "\n\nDownload the Quillary Jewish directory app for your phone at " + site);
  // An alternate phone without its type is left out, and so is its number.
  RecordClass person = annAdams();
  person.setCompanyName("");
  person.phoneTypes() = {"Office"};
  ShareListing one(person, 1, "", "", "");
  // Two numbers but only one type: the second number has no type, so no alternate phone is kept.
  EXPECT_TRUE(one.phoneAlternate().empty());
  // With no company, the contact name is just the first and last name, with nothing after them.
  EXPECT_EQ(one.getMessageContactName(), "Ann Adams");
}

TEST_F(ShareTest, TheTwitterTextLosesLinesFromTheEndUntilTheComposerTakesIt) {
  const auto entries = share->twitterEntries();
  std::string joined;
  std::vector<std::string> prefixes;  // the text of the first 1, 2, ... entries
  for (const auto& entry : entries) {
    // Entries are joined with single newlines, so prefixes[k] is the text of the first k+1
    // entries.
    joined += (joined.empty() ? "" : "\n") + entry;
    prefixes.push_back(joined);
  }
  // With no limit set, the whole joined text is used.
  SocialComposeViewController::setTextLimit(SocialComposeViewController::kTwitter, std::nullopt);
  EXPECT_EQ(share->getMessageTwitter(), prefixes.back());
  // A limit one larger than a prefix admits that prefix but not the next one, which adds a newline
  // and an entry. With the eight entries above, the loop checks keeping seven entries down to one;
  // at keep 1 only the contact name remains.
  for (size_t keep = prefixes.size() - 1; keep > 0; --keep) {
    SocialComposeViewController::setTextLimit(SocialComposeViewController::kTwitter, prefixes[keep - 1].size() + 1);
    EXPECT_EQ(share->getMessageTwitter(), prefixes[keep - 1]) << keep;
  }
  // A limit of 3 is shorter than even the first entry, so nothing is kept.
  SocialComposeViewController::setTextLimit(SocialComposeViewController::kTwitter, 3);
  EXPECT_EQ(share->getMessageTwitter(), "");
}

TEST_F(ShareTest, WhatsAppGetsTheTextWithOnlyUnreservedCharactersLeftAsTheyAre) {
  // Letters, digits and - . _ ~ pass through unchanged. Space, newline, every reserved sign and %
  // are percent-encoded, and ü becomes its two UTF-8 bytes.
  EXPECT_EQ(Share::whatsAppURL("Ann & Al #1\nü-._~!*'();:@=+$,/?%[]"),
            "whatsapp://send?text=Ann%20%26%20Al%20%231%0A%C3%BC-._~%21%2A%27%28%29%3B%3A%40%3D%2B%24%2C%2F%3F%25%5B%5D");
  Application::shared().setURLOpener([](const std::string& url) { return url.rfind("whatsapp://", 0) == 0; });
  share->shareInfo();
  ASSERT_TRUE(choose("WhatsApp"));
  ASSERT_FALSE(Application::shared().openedURLs().empty());
  // The URL carries the text-message body, so the company's & < > appear percent-encoded, not
  // HTML-escaped.
  EXPECT_EQ(Application::shared().openedURLs().back(), Share::whatsAppURL(share->getMessageTextMessage()));
  EXPECT_NE(Application::shared().openedURLs().back().find("Adams%20%26%20%3CSons%3E"), std::string::npos);
}

TEST_F(ShareTest, TheSheetOffersWhatTheDeviceSupports) {
  // With mail, text and both social services switched off, and WhatsApp not reported, no channel
  // is left and an error alert is shown instead of the sheet.
  MailComposeViewController::setCanSendMail(false);
  MessageComposeViewController::setCanSendText(false);
  SocialComposeViewController::setAvailable(SocialComposeViewController::kTwitter, false);
  SocialComposeViewController::setAvailable(SocialComposeViewController::kFacebook, false);
  share->shareInfo();
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            "Error|Cannot share listing.\nNo share methods available.");
  // Dismisses the error so that the next alert shown is the share sheet.
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));

  // Only WhatsApp installed.
  Application::shared().setURLOpener([](const std::string& url) { return url == Share::kWhatsAppProbe; });
  share->shareInfo();
  auto sheet = test::PresentedAlerts::shown();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Share Methods");
  EXPECT_EQ(sheet->style(), AlertController::Style::ActionSheet);
  std::vector<std::string> titles;
  for (const auto& button : sheet->buttons()) titles.push_back(button.title);
  // Cancel follows the offered channels; unavailable channels are left off the sheet.
  EXPECT_EQ(titles, (std::vector<std::string>{"WhatsApp", "Cancel"}));
  // The probe opens, the share address does not.
  ASSERT_TRUE(choose("WhatsApp"));
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            "WhatsApp Not Available|Unable to share via WhatsApp");
  EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(ShareTest, EachChannelHandsItsTextToItsComposer) {
  // All four composer channels are offered here. Each block reopens the sheet because choosing a
  // channel closes it.
  share->shareInfo();
  ASSERT_TRUE(choose("Text Message"));
  auto message = std::dynamic_pointer_cast<MessageComposeViewController>(presented());
  ASSERT_TRUE(message);
  EXPECT_EQ(message->body(), share->getMessageTextMessage());
  // Draws the window to confirm the composer is on screen showing the body, not merely holding it.
  const std::string drawn = ScreenDriver(window()).draw();
  EXPECT_NE(drawn.find("Download the Quillary Jewish directory app"), std::string::npos) << drawn;
  // Sending dismisses the composer, so the next block starts with nothing presented.
  ASSERT_TRUE(message->send());
  EXPECT_FALSE(presented());

  share->shareInfo();
  ASSERT_TRUE(choose("Email"));
  auto mail = std::dynamic_pointer_cast<MailComposeViewController>(presented());
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->subject(), "Listing Info from Quillary");
  EXPECT_TRUE(mail->isHTML());
  EXPECT_EQ(mail->messageBody(), share->getMessageEmail());
  ASSERT_TRUE(mail->cancel());
  EXPECT_FALSE(presented());

  // Twitter receives the trimmed text and Facebook receives its own closing sentence.
  for (const std::string service : {"Twitter", "Facebook"}) {
    share->shareInfo();
    ASSERT_TRUE(choose(service));
    auto social = std::dynamic_pointer_cast<SocialComposeViewController>(presented());
    ASSERT_TRUE(social) << service;
    EXPECT_EQ(social->initialText(),
              service == "Twitter" ? share->getMessageTwitter() : share->getMessageFacebook());
    ASSERT_TRUE(social->send());
    EXPECT_FALSE(presented()) << service;
  }
  share->shareInfo();
  ASSERT_TRUE(choose("Cancel"));
  EXPECT_FALSE(presented());
}

TEST_F(ShareTest, TheApplicationsOwnShareSheetFromTheMenu) {
  // ShareApp shares the application itself, so its texts depend on no record.
  ShareApp app;
  EXPECT_EQ(app.getMessageSubject(Share::kTwitter), "Download the Quillary App");
  EXPECT_EQ(app.getMessageText(Share::kTextMessage),
            "The Quillary app is your local Jewish directory at your fingertips!  Download Quillary at " + site);
  EXPECT_EQ(app.getMessageText(Share::kWhatsApp), app.getMessageText(Share::kTextMessage));
  // The Facebook text uses a different opening sentence and ends with the download line.
  EXPECT_EQ(app.getMessageText(Share::kFacebook).rfind("The Quillary app is your local directory", 0), 0u);
  EXPECT_NE(app.getMessageText(Share::kFacebook).find("too!\n\nDownload Quillary at " + site), std::string::npos);
  // The email channel returns the static email body, which includes an app store badge image.
  EXPECT_EQ(app.getMessageText(Share::kEmail), ShareApp::getMessageEmail());
  EXPECT_NE(ShareApp::getMessageEmail().find("alt=\"Get it on Google Play\""), std::string::npos);
  EXPECT_EQ(app.getMessageText(5), "");

  // The menu's share entry reaches it through the detail seam.
  DetailScreenFactory factory;
  // shareApp() presents the sheet at once; the returned object is held in kept while the sheet is
  // used.
  auto kept = factory.shareApp();
  ASSERT_TRUE(kept);
  ASSERT_TRUE(choose("Text Message"));
  auto message = std::dynamic_pointer_cast<MessageComposeViewController>(presented());
  ASSERT_TRUE(message);
  EXPECT_EQ(message->body(), app.getMessageText(Share::kTextMessage));
  // Capabilities are switched off while the text composer is still up. After it is cancelled, the
  // next shareApp call finds no channel and shows the app-specific error.
  MailComposeViewController::setCanSendMail(false);
  MessageComposeViewController::setCanSendText(false);
  SocialComposeViewController::setAvailable(SocialComposeViewController::kTwitter, false);
  SocialComposeViewController::setAvailable(SocialComposeViewController::kFacebook, false);
  message->cancel();
  kept = factory.shareApp();
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            "Error|Cannot share Quillary app.\nNo share methods available.");
}

}  // namespace
}  // namespace kestrova
