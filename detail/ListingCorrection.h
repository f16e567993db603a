#pragma once

#include "platform/net/HttpClient.h"

#include <cstdint>
#include <string>

namespace kestrova {

class RecordClass;

// A proposed correction of a listing, or a new listing, as the correction
// form sends it: the values the form's fields were filled with, what the
// user typed, the checks before sending, and the fields of the corrections
// request. A value the form builds from its fields at each submission.
struct ListingCorrection {
  static constexpr char kCorrection = 'c';
  static constexpr char kAddition = 'a';

  // The form's eleven listing fields.
  struct ListingFields {
    std::string lastName, firstName, spouseName, companyName, address, city, state, zip, neighborhood, phone, phone2;
    bool operator==(const ListingFields&) const = default;
  };
  // A location as the form names it.
  struct Location {
    std::string name, displayName, version, countryCode;
    bool operator==(const Location&) const = default;
  };
  // Who proposes it, so the directory can ask back.
  struct Submitter {
    std::string name, phone, email;
  };
  enum class Check { Ready, NothingToSend, RequiredFieldMissing };
  struct AlertText {
    std::string title;
    std::string message;
  };

  // The values a listing fills the fields with: its names, the street part
  // of its address, city, state, zip and neighbourhood, and its phones
  // formatted with their extensions. All empty without a listing.
  static ListingFields fieldsOf(const RecordClass* listing);

  // Nothing to send when the location, every listing field and the (empty)
  // comment are as given; else the last name and a phone or an address are required.
  Check check() const;
  // "name|version|record number|listing id" of the given location and listing.
  std::string listingKey() const;
  // The corrections request's fields, in the order they are sent.
  FormFields requestFields() const;

  // What the user is told after a check or a reply.
  AlertText refusal(Check check) const;
  AlertText sentAlert() const;
  static AlertText failedAlert();

  bool isAddition() const { return type != kCorrection; }

  char type = kAddition;
  int32_t recordNumber = -1;  // the listing's record number in its location; -1 for an addition
  int32_t listingId = 0;      // the listing's id; 0 for an addition
  Location given;             // where the listing is
  Location chosen;            // where the user says it belongs
  ListingFields old;          // as the fields were filled
  ListingFields typed;        // as the user left them
  std::string comment;
  Submitter submitter;
};

}  // namespace kestrova
