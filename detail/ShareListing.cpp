/*
 * Builds a listing's share texts from fields cached once at construction: the formatted address
 * and the first two phones with their type names. Every format starts with the contact name and
 * adds each non-empty line in one order (address, phone, alternate phone, e-mail, web site) before
 * a download note. The e-mail format escapes each value for HTML, and the Twitter format drops
 * lines from the end until the composer takes the text.
 */
#include "detail/ShareListing.h"

#include "detail/AddressFormatter.h"
#include "platform/services/SocialComposeViewController.h"
#include "platform/ui/HtmlTemplate.h"

namespace kestrova {
namespace {

// Copies text with `with` in place of each '\n'; for example "a\nb" with "<br>" gives "a<br>b".
std::string replacedNewlines(const std::string& text, const std::string& with) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

// HTML text of a listing value: escaped first, so a value cannot add markup.
std::string htmlLines(const std::string& text) { return replacedNewlines(HtmlTemplate::escape(text), "<br>"); }

// Splits at each '\n' and keeps empty pieces: "a\n\nb" gives "a", "", "b"; "a\n" gives "a" and "";
// and "" gives one empty string.
std::vector<std::string> splitAtNewlines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace

ShareListing::ShareListing(RecordClass listing, uint32_t listingId, std::string dbName, std::string dbDisplayName,
                           std::string dbVersion)
    : currentListing_(std::move(listing)),
      currentListingId_(listingId),
      databaseName_(std::move(dbName)),
      databaseDisplayName_(std::move(dbDisplayName)),
      databaseVersion_(std::move(dbVersion)) {
  // The message builders read these cached fields rather than the record, so the derivation
  // happens here once per object.
  initListingVariables();
}

void ShareListing::initListingVariables() {
  const RecordClass& r = currentListing_;
  fullAddress_ = AddressFormatter::getFormattedAddress(r, AddressFormatter::kWholeAddress);
  const auto& types = r.phoneTypes();
  // With no phone types the type name stays empty, so the phone line reads ": number".
  phoneType_ = types.empty() ? std::string() : types[0];
  // The first phone is formatted only when its stored number is non-zero; a formatter that answers
  // none leaves phone_ empty, which drops the phone line from every format.
  if (r.phoneNumbers()[0] != 0) phone_ = r.getFormattedPhoneString(0, true).value_or("");
  if (types.size() > 1) phoneAlternateType_ = types[1];
  // The alternate phone is kept only when it has a type name as well as a non-zero number;
  // otherwise it never shows.
  if (r.phoneNumbers()[1] != 0 && !phoneAlternateType_.empty()) {
    phoneAlternate_ = r.getFormattedPhoneString(1, true).value_or("");
  }
}

std::string ShareListing::getMessageText(int32_t channel) {
  switch (channel) {
    case kEmail: return getMessageEmail();
    case kTextMessage:
    case kWhatsApp: return getMessageTextMessage();
    case kTwitter: return getMessageTwitter();
    case kFacebook: return getMessageFacebook();
    default: return {};
  }
}

std::string ShareListing::getMessageContactName() const {
  const RecordClass& r = currentListing_;
  const std::string name = r.getListingDisplayName(RecordClass::kPersonAndSpouse, 1, true, false, 0);
  if (r.companyName().empty()) return name;
  const std::string company = r.getListingDisplayName(RecordClass::kCompany, 2, false, false, 0);
  // With a company, the result is the company alone when the person's name is empty, else both
  // joined by "\n " so the company falls on its own line; for example "Ann Lee\n Lee Bakery".
  return name.empty() ? company : name + "\n " + company;
}

std::string ShareListing::plainLines() const {
  std::string out;
  // Each line carries its own leading "\n", so the result appends directly after the contact name
  // and is empty when no field is set.
  if (!fullAddress_.empty()) out += "\n" + fullAddress_;
  if (!phone_.empty()) out += "\n" + phoneType_ + ": " + phone_;
  if (!phoneAlternateType_.empty() && !phoneAlternate_.empty()) {
    out += "\n" + phoneAlternateType_ + ": " + phoneAlternate_;
  }
  if (!currentListing_.email().empty()) out += "\nEmail: " + currentListing_.email();
  if (!currentListing_.webSite().empty()) out += "\nWebsite: " + currentListing_.webSite();
  return out;
}

std::string ShareListing::getMessageTextMessage() const {
  return getMessageContactName() + plainLines() + "\n\nDownload the Quillary Jewish directory app for your phone at " +
         siteAddress();
}

std::string ShareListing::getMessageFacebook() const {
  return getMessageContactName() + plainLines() +
         "\n\nFor more details and listings, download the Quillary app for your phone at " + siteAddress();
}

std::string ShareListing::getMessageEmail() const {
  // Each value goes through htmlLines, so its markup is escaped and its newlines become <br>; the
  // fixed labels are written as they are.
  std::string out = "<html><body>Sending you this listing from Quillary.<br><br>" + htmlLines(getMessageContactName());
  if (!fullAddress_.empty()) out += "<br>" + htmlLines(fullAddress_);
  if (!phone_.empty()) out += "<br>" + htmlLines(phoneType_) + ": " + htmlLines(phone_);
  if (!phoneAlternateType_.empty() && !phoneAlternate_.empty()) {
    out += "<br>" + htmlLines(phoneAlternateType_) + ": " + htmlLines(phoneAlternate_);
  }
  if (!currentListing_.email().empty()) out += "<br>Email: " + htmlLines(currentListing_.email());
  if (!currentListing_.webSite().empty()) out += "<br>Website: " + htmlLines(currentListing_.webSite());
  return out + "<br><br>For more details and listings, download the Quillary app for your phone!" +
         htmlDownloadLinksAndEnd();
}

std::vector<std::string> ShareListing::twitterEntries() const {
  std::vector<std::string> entries;
  const std::string name = getMessageContactName();
  if (!name.empty()) entries.push_back(name);
  if (!fullAddress_.empty()) {
    for (auto& line : splitAtNewlines(fullAddress_)) entries.push_back(std::move(line));
  }
  if (!phone_.empty()) entries.push_back(phoneType_ + ": " + phone_);
  if (!phoneAlternateType_.empty() && !phoneAlternate_.empty()) {
    entries.push_back(phoneAlternateType_ + ": " + phoneAlternate_);
  }
  if (!currentListing_.email().empty()) entries.push_back("Email: " + currentListing_.email());
  if (!currentListing_.webSite().empty()) entries.push_back("Website: " + currentListing_.webSite());
  // The download line is always last, so it is the first entry cut when Twitter refuses the text.
  entries.push_back("Download the Quillary Jewish directory app for your phone at " + siteAddress());
  return entries;
}

std::string ShareListing::getMessageTwitter() const {
  // The full list is tried first, then the last entry is dropped each round: the download line
  // goes first, then web site, e-mail and so on, so the name survives longest. An empty text comes
  // back when even the first entry alone is refused.
  auto entries = twitterEntries();
  SocialComposeViewController probe(SocialComposeViewController::kTwitter);
  while (!entries.empty()) {
    std::string text;
    // Entries are joined by "\n" with no leading separator, because the separator is skipped while
    // text is still empty.
    for (const auto& entry : entries) text += (text.empty() ? "" : "\n") + entry;
    if (probe.setInitialText(text)) return text;
    entries.pop_back();
  }
  return {};
}

}  // namespace kestrova
