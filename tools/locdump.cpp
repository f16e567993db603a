// kestrova-locdump FOLDER
// Opens FOLDER as a location and prints its header values, then every listing
// as one JSON object per line.

#include "engine/ListingDB.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace {

using kestrova::ListingDB;
using kestrova::RecordClass;
using nlohmann::json;

json headerOf(const ListingDB& db) {
  return {{"name", db.getDatabaseName()},
          {"displayName", db.getDatabaseDisplayName()},
          {"countryCode", db.getDatabaseCountryCode()},
          {"countryName", db.getDatabaseCountryName()},
          {"countryDialingCode", db.getDatabaseCountryDialingCode()},
          {"versionCode", db.getDatabaseVersionCode()},
          {"versionYear", db.getDatabaseVersionYear()},
          {"releaseDate", db.getDatabaseDateString()},
          {"expirationDate", db.getDatabaseExpirationDateString()},
          {"whitePages", db.getWhitePageSupportFlag()},
          {"yellowPages", db.getYellowPageSupportFlag()},
          {"bluePages", db.getBluePageSupportFlag()},
          {"records", db.getMaxRecords()},
          {"smartReplaceLevel", db.getSmartReplaceLevel()}};
}

json listingOf(const RecordClass& r) {
  json phones = json::array();
  for (int phone = 0; phone < 2; ++phone) {
    auto formatted = r.getFormattedPhoneString(phone, true);
    phones.push_back(formatted ? json(*formatted) : json(nullptr));
  }
  return {{"record", r.recordId()},
          {"listingDbId", r.listingDbId()},
          {"category", r.category()},
          {"displayStyle", r.displayStyle()},
          {"databaseCountryDialingCode", r.databaseCountryDialingCode()},
          {"showTitle", r.showTitle()},
          {"companyName", r.companyName()},
          {"lastName", r.lastName()},
          {"firstName", r.firstName()},
          {"title", r.title()},
          {"suffix", r.suffix()},
          {"spouseName", r.spouseName()},
          {"spouseTitle", r.spouseTitle()},
          {"maidenName", r.maidenName()},
          {"buildingName", r.buildingName()},
          {"houseNumber", r.houseNumber()},
          {"streetName", r.streetName()},
          {"apartment", r.apartment()},
          {"neighborhood", r.neighborhood()},
          {"city", r.city()},
          {"state", r.state()},
          {"zip", r.zip()},
          {"countryCode", r.countryCode()},
          {"databaseCountryCode", r.databaseCountryCode()},
          {"memoText", r.memoText()},
          {"email", r.email()},
          {"webSite", r.webSite()},
          {"phoneNumbers", r.phoneNumbers()},
          {"phoneTypes", r.phoneTypes()},
          {"phoneExtensions", r.phoneExtensions()},
          {"yellowPagesCategories", r.yellowPagesCategories()},
          {"links", r.links()},
          {"linkTypes", r.linkTypes()},
          {"displayName", r.getListingDisplayName(RecordClass::kFullName, RecordClass::kListedTitles, true, true,
                                                  RecordClass::kWholeName)},
          {"formattedPhones", phones}};
}

void printLine(const json& value) {
  std::cout << value.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrova-locdump FOLDER\n");
    return 2;
  }
  kestrova::Error error;
  auto db = ListingDB::open(argv[1], &error);
  if (!db) {
    std::fprintf(stderr, "kestrova-locdump: cannot open location %s: %s (code %lld)\n", argv[1],
                 error.message.empty() ? "not a location" : error.message.c_str(),
                 static_cast<long long>(error.code));
    return 1;
  }
  printLine({{"header", headerOf(*db)}});
  RecordClass listing;
  for (int32_t n = 0; n < db->getMaxRecords(); ++n) {
    db->getActualRecord(n, listing);
    printLine(listingOf(listing));
  }
  return std::cout.good() ? 0 : 1;
}
