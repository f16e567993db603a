#pragma once

#include "platform/ui/Label.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

class RecordClass;

// The texts the detail screen shows for one listing, built from its record
// and from what the user may see of it. A plain value, rebuilt for every
// record; the screen's rows and cells read it.
struct DetailDisplayTexts {
  // What decides the texts besides the record.
  struct Inputs {
    bool registeredListing = true;
    bool phonesVisible = true;  // registered, or the location shows this user unregistered numbers
    bool phoneWhatsApp[2] = {false, false};
    bool loggedIn = false;
    bool numbersOnlyIfLoggedIn = false;
    bool diallingOnlyIfLoggedIn = false;
    // The registration page for unregistered listings, without the listing id.
    std::string registrationPageBase;
  };

  std::string fullName;
  std::string spouseName;
  std::string phoneType;
  std::string phoneNumber;
  bool phoneWhatsAppIndicator = false;
  std::string phoneAlternateType;
  std::string phoneAlternateNumber;
  bool phoneAlternateWhatsAppIndicator = false;
  std::string fullAddress;
  std::string neighborhood;
  std::string website;
  std::string websiteDisplayString;
  std::string memo;
  // The memo as shown: its text and the links inside it.
  std::string memoAttributedText;
  std::vector<LabelLink> memoLinks;
  std::string firebaseTrackingListingName;

  static DetailDisplayTexts make(const RecordClass& record, const Inputs& inputs);

  static std::string spouseText(const RecordClass& record);
  // The address to open and the text to show for a web-site text: the first
  // anchor element's target and text, else the whole text for both.
  static std::pair<std::string, std::string> websiteParts(const std::string& webSite);
  // Trimmed of white space and line ends, every literal "\r" removed.
  static std::string memoText(const std::string& memoText);
  static std::string unregisteredMessage(bool loggedIn, bool numbersOnlyIfLoggedIn, bool diallingOnlyIfLoggedIn);
  static std::string upperCased(const std::string& text);
};

}  // namespace kestrova
