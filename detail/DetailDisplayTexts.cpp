/*
 * Turns a record and the screen's inputs into the strings the detail screen shows: name, spouse,
 * phones, address, neighborhood, website, memo and a tracking name. make runs the helpers in a
 * fixed order, and each helper fills its own fields of one DetailDisplayTexts. Text that needs
 * Unicode handling is converted from UTF-8 to an ICU UnicodeString and back.
 */
#include "detail/DetailDisplayTexts.h"

#include "detail/AddressFormatter.h"
#include "engine/RecordClass.h"
#include "platform/foundation/Log.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace kestrova {
namespace {

// Group 2 captures the href value and group 4 the link text. The lazy groups match only the first
// anchor, and the two quote groups do not have to be the same quote character.
constexpr const char* kAnchorPattern = "<a[^>]+href=(\"|')(.*?)(\"|')[^>]*>(.*?)</a>";
constexpr const char* kRegisterInvitation = "\n\nIf you own this business, click here to register so that customers can contact you.";
constexpr int32_t kResidential = 3;

// ICU replaces ill-formed UTF-8 with U+FFFD instead of failing.
icu::UnicodeString unicode(const std::string& text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The compiled anchor pattern, shared: matchers are made per use.
const icu::RegexPattern* anchorPattern() {
  // The pattern is compiled once by a function-local static. When compilation fails the static
  // stays null, and websiteParts falls back to the raw text.
  static const std::unique_ptr<icu::RegexPattern> pattern = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicode(kAnchorPattern), 0, parseError, status));
    if (U_FAILURE(status)) {
      Log::error("{}", u_errorName(status));
      return std::unique_ptr<icu::RegexPattern>();
    }
    return compiled;
  }();
  return pattern.get();
}

void fillPhones(const RecordClass& record, const DetailDisplayTexts::Inputs& inputs, DetailDisplayTexts& texts) {
  // When phones are hidden, every phone field keeps its default.
  if (!inputs.phonesVisible) return;
  const auto& types = record.phoneTypes();
  // A number of zero means no phone. A missing or empty type shows as "Home".
  if (record.phoneNumbers()[0] != 0) {
    texts.phoneType = types.empty() || types[0].empty() ? "Home" : types[0];
    // An empty string when formatting gives no value.
    texts.phoneNumber = record.getFormattedPhoneString(0, true).value_or("");
    texts.phoneWhatsAppIndicator = inputs.phoneWhatsApp[0];
  }
  // The second phone is shown only when it also has a type entry.
  if (record.phoneNumbers()[1] != 0 && types.size() > 1) {
    texts.phoneAlternateNumber = record.getFormattedPhoneString(1, true).value_or("");
    texts.phoneAlternateType = types[1];
    texts.phoneAlternateWhatsAppIndicator = inputs.phoneWhatsApp[1];
  }
}

void fillMemo(const RecordClass& record, const DetailDisplayTexts::Inputs& inputs, DetailDisplayTexts& texts) {
  // A memo of its own is shown as is, with no links.
  if (!record.memoText().empty()) {
    texts.memo = DetailDisplayTexts::memoText(record.memoText());
    texts.memoAttributedText = texts.memo;
    return;
  }
  // A registered listing with no memo gets no memo text.
  if (inputs.registeredListing) return;
  const std::string message = DetailDisplayTexts::unregisteredMessage(inputs.loggedIn, inputs.numbersOnlyIfLoggedIn,
                                                                      inputs.diallingOnlyIfLoggedIn);
  texts.memo = message + kRegisterInvitation;
  texts.memoAttributedText = texts.memo;
  // The link covers the "click here" words of the invitation and points at the registration base
  // followed by the listing id.
  texts.memoLinks.push_back(
      LabelLink{"click here", inputs.registrationPageBase + std::to_string(record.listingDbId())});
}

}  // namespace

std::string DetailDisplayTexts::upperCased(const std::string& text) {
  icu::UnicodeString value = unicode(text);
  // Root-locale full case mapping, so one character may become several, for example "ß" becomes
  // "SS".
  value.toUpper(icu::Locale::getRoot());
  return utf8(value);
}

std::string DetailDisplayTexts::spouseText(const RecordClass& record) {
  std::string spouse;
  if (!record.spouseName().empty()) {
    // The spouse title is used only together with a spouse name.
    if (!record.spouseTitle().empty()) spouse = record.spouseTitle() + " ";
    spouse += record.spouseName();
  }
  // The maiden name stands alone or follows in parentheses. Example: "Mrs", "Ann" and "Lee" give
  // "Mrs Ann (Lee)".
  if (!record.maidenName().empty()) spouse += spouse.empty() ? record.maidenName() : " (" + record.maidenName() + ")";
  return spouse;
}

std::pair<std::string, std::string> DetailDisplayTexts::websiteParts(const std::string& webSite) {
  const icu::RegexPattern* pattern = anchorPattern();
  // With no pattern, or no anchor in the text, the whole string serves as both the target and the
  // displayed text.
  if (!pattern) return {webSite, webSite};
  const icu::UnicodeString text = unicode(webSite);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  // find may set an error while returning, so status is checked again after it.
  if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) return {webSite, webSite};
  const icu::UnicodeString target = matcher->group(2, status);
  const icu::UnicodeString shown = matcher->group(4, status);
  // One check covers both group calls, because ICU calls do nothing once status already holds a
  // failure.
  if (U_FAILURE(status)) return {webSite, webSite};
  return {utf8(target), utf8(shown)};
}

// Trims Unicode white space from both ends, one code point at a time, then removes every literal
// backslash-r pair. Example: "  a\\rb " becomes "ab". Real carriage returns are kept.
std::string DetailDisplayTexts::memoText(const std::string& memoText) {
  icu::UnicodeString text = unicode(memoText);
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
  while (end > start && u_isUWhiteSpace(text.char32At(text.moveIndex32(end, -1)))) end = text.moveIndex32(end, -1);
  std::string trimmed = utf8(text.tempSubStringBetween(start, end));
  std::string out;
  out.reserve(trimmed.size());
  for (size_t i = 0; i < trimmed.size(); ++i) {
    // Both characters of the pair are skipped.
    if (trimmed[i] == '\\' && i + 1 < trimmed.size() && trimmed[i + 1] == 'r') {
      ++i;
      continue;
    }
    out += trimmed[i];
  }
  return out;
}

std::string DetailDisplayTexts::unregisteredMessage(bool loggedIn, bool numbersOnlyIfLoggedIn,
                                                    bool diallingOnlyIfLoggedIn) {
  const std::string title = "Unregistered Listing!";
  // For a logged-in user the dialing note takes precedence over the phone-number note.
  if (loggedIn) {
    if (diallingOnlyIfLoggedIn) return title + "\n\nDialing & other features are enabled for users logged in to Quillary.";
    if (numbersOnlyIfLoggedIn) return title + "\n\nPhone numbers are displayed for users logged in to Quillary.";
    return title;
  }
  // When logged out, the message depends on which restrictions are set: both, numbers only,
  // dialing only, or neither, which gives the bare title.
  if (numbersOnlyIfLoggedIn && diallingOnlyIfLoggedIn) {
    return title +
           "\n\nDialing & other features are disabled.\nLogin to Quillary to enable these features and to display "
           "phone numbers!";
  }
  if (numbersOnlyIfLoggedIn) return title + "\n\nLogin to Quillary to display phone numbers!";
  if (diallingOnlyIfLoggedIn) {
    return title + "\n\nDialing & other features are disabled.\nLogin to Quillary to enable these features!";
  }
  return title;
}

DetailDisplayTexts DetailDisplayTexts::make(const RecordClass& record, const Inputs& inputs) {
  DetailDisplayTexts texts;
  // The person's name is tried first.
  texts.fullName = record.getListingDisplayName(RecordClass::kPerson, RecordClass::kAllTitles, false, false,
                                                RecordClass::kWholeName);
  // A business listed under its company alone has no person's name: the
  // header names the company rather than nothing.
  if (texts.fullName.empty()) {
    texts.fullName = record.getListingDisplayName(RecordClass::kCompany, RecordClass::kAllTitles, false, false,
                                                  RecordClass::kWholeName);
  }
  texts.spouseName = spouseText(record);
  fillPhones(record, inputs, texts);
  // Empty when the record has no address fields.
  texts.fullAddress = AddressFormatter::getFormattedAddress(record, AddressFormatter::kWholeAddress);
  texts.neighborhood = record.neighborhood();
  // Without a website both website fields keep their defaults.
  if (!record.webSite().empty()) std::tie(texts.website, texts.websiteDisplayString) = websiteParts(record.webSite());
  fillMemo(record, inputs, texts);
  // Residential listings get a fixed tracking label. Other listings use the person-and-spouse name
  // with its listed titles.
  texts.firebaseTrackingListingName =
      record.category() == kResidential
          ? "Residential"
          : record.getListingDisplayName(RecordClass::kPersonAndSpouse, RecordClass::kListedTitles, false, true,
                                         RecordClass::kWholeName);
  return texts;
}

}  // namespace kestrova
