/*
 * Turns a correction form's state into checks, the request's field list and alert texts. fieldsOf
 * reads a listing into the form's fields, and check decides whether anything may be sent.
 * requestFields sends the typed and old values side by side with the chosen and given locations.
 * The alert methods pick their wording by isAddition.
 */
#include "detail/ListingCorrection.h"

#include "ads/AdServerFields.h"
#include "detail/AddressFormatter.h"
#include "engine/RecordClass.h"
#include "platform/foundation/Device.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

std::string correctionAddress(const ListingCorrection::ListingFields& fields) {
  // Joined with single spaces, so an empty part leaves a doubled space rather than being dropped.
  return fmt::format("{} {} {} {}", fields.address, fields.city, fields.state, fields.zip);
}

std::string formattedPhone(const RecordClass& listing, int phone) {
  // A stored phone of 0 means none and gives an empty field; a phone that does not format also
  // gives an empty field.
  if (listing.phoneNumbers()[static_cast<size_t>(phone)] == 0) return {};
  return listing.getFormattedPhoneString(phone, true).value_or("");
}

}  // namespace

ListingCorrection::ListingFields ListingCorrection::fieldsOf(const RecordClass* listing) {
  ListingFields fields;
  // A null listing, as for an addition, leaves all eleven fields empty.
  if (!listing) return fields;
  fields.firstName = listing->firstName();
  fields.lastName = listing->lastName();
  fields.spouseName = listing->spouseName();
  fields.companyName = listing->companyName();
  fields.address = AddressFormatter::getFormattedAddress(*listing, AddressFormatter::kStreetPart);
  fields.city = listing->city();
  fields.state = listing->state();
  fields.zip = listing->zip();
  fields.neighborhood = listing->neighborhood();
  fields.phone = formattedPhone(*listing, 0);
  fields.phone2 = formattedPhone(*listing, 1);
  return fields;
}

ListingCorrection::Check ListingCorrection::check() const {
  // Compares only the location's name, so a change of display name or version alone still counts
  // as nothing to send.
  if (chosen.name == given.name && typed == old && comment.empty()) return Check::NothingToSend;
  // Example: a last name with a phone and no address is ready; a last name alone is missing a
  // required field.
  if (typed.lastName.empty() || (typed.phone.empty() && typed.address.empty())) return Check::RequiredFieldMissing;
  return Check::Ready;
}

std::string ListingCorrection::listingKey() const {
  // Example: name "x", version "3", record 12 and id 45 give "x|3|12|45"; an addition with the
  // defaults gives "x|3|-1|0".
  return fmt::format("{}|{}|{}|{}", given.name, given.version, recordNumber, listingId);
}

FormFields ListingCorrection::requestFields() const {
  const DeviceInfo device = Device::current();
  // The locations are sent by display name, while listingID carries the given location's name
  // through listingKey.
  return {{"uuid", AdServerFields::advertisingIdentifier()},
          {"app_name", device.displayName},
          {"app_version", device.shortVersion},
          {"os", "iphone"},
          {"osversion", device.systemVersion},
          {"databaseName", chosen.displayName},
          {"listingID", listingKey()},
          {"lastName", typed.lastName},
          {"firstName", typed.firstName},
          {"spouseName", typed.spouseName},
          {"companyName", typed.companyName},
          {"address", correctionAddress(typed)},
          {"neighborhood", typed.neighborhood},
          {"phone", typed.phone},
          {"phone2", typed.phone2},
          {"comment", comment},
          {"databaseName_old", given.displayName},
          {"lastName_old", old.lastName},
          {"firstName_old", old.firstName},
          {"spouseName_old", old.spouseName},
          {"companyName_old", old.companyName},
          {"address_old", correctionAddress(old)},
          {"phone_old", old.phone},
          {"phone2_old", old.phone2},
          {"userName", submitter.name},
          {"userPhone", submitter.phone},
          {"userEmail", submitter.email}};
}

ListingCorrection::AlertText ListingCorrection::refusal(Check check) const {
  // Any type other than kCorrection counts as an addition, so the title and wording follow that.
  const std::string title = isAddition() ? "New Listing" : "Listing Correction";
  if (check == Check::NothingToSend) {
    return {title, isAddition() ? "Listing fields not completed, cannot submit new listing."
                                : "No changes made to listing, nothing to submit."};
  }
  // Reached for RequiredFieldMissing and also for Ready, since only NothingToSend has its own
  // text.
  return {title, isAddition() ? "Last Name and Phone or Address are required fields for a new listing"
                              : "Last name and Phone or Address are required fields for a corrected listing"};
}

ListingCorrection::AlertText ListingCorrection::sentAlert() const {
  return {"", isAddition() ? "Listing information sent.\nNew listing will be included in the next release."
                           : "Listing information sent.\nCorrection will be incorporated in the next release."};
}

ListingCorrection::AlertText ListingCorrection::failedAlert() {
  return {"", "Failed to send data.\nPlease try again later."};
}

}  // namespace kestrova
