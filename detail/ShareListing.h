#pragma once

#include "detail/Share.h"
#include "engine/RecordClass.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

// Shares one listing: its name, address, phones, e-mail and web site in
// four formats (text message and WhatsApp, Facebook, e-mail HTML, Twitter
// lines cut to what the composer accepts).
class ShareListing : public Share {
 public:
  // `listingId` is the record's number in its location; it and the
  // location's facts are kept but used by no text.
  ShareListing(RecordClass listing, uint32_t listingId, std::string dbName, std::string dbDisplayName,
               std::string dbVersion);

  std::string getMessageSubject(int32_t channel) override { return "Listing Info from Quillary"; }
  std::string getMessageText(int32_t channel) override;
  std::string getNoSharingMethodsErrorText() override { return "Cannot share listing.\nNo share methods available."; }

  std::string getMessageEmail() const;
  std::string getMessageTextMessage() const;
  std::string getMessageFacebook() const;
  // The Twitter lines, dropped from the end until a Twitter composer
  // accepts them; empty when none is accepted.
  std::string getMessageTwitter() const;
  std::vector<std::string> twitterEntries() const;
  std::string getMessageContactName() const;

  const RecordClass& currentListing() const { return currentListing_; }
  uint32_t currentListingId() const { return currentListingId_; }
  const std::string& databaseName() const { return databaseName_; }
  const std::string& databaseDisplayName() const { return databaseDisplayName_; }
  const std::string& databaseVersion() const { return databaseVersion_; }
  const std::string& fullAddress() const { return fullAddress_; }
  const std::string& phone() const { return phone_; }
  const std::string& phoneAlternate() const { return phoneAlternate_; }

 private:
  void initListingVariables();
  // The plain-text lines after the name: "\n" before each (the text message
  // and Facebook formats).
  std::string plainLines() const;

  RecordClass currentListing_;
  uint32_t currentListingId_;
  std::string databaseName_;
  std::string databaseDisplayName_;
  std::string databaseVersion_;
  std::string fullAddress_;
  std::string phoneType_;
  std::string phone_;
  std::string phoneAlternateType_;
  std::string phoneAlternate_;
};

}  // namespace kestrova
