// kestrova-locdump FOLDER [--sort N] [--filter N]
// Opens FOLDER as a location and prints its header values, then every listing
// of its view (by default every record in record order) as one JSON object
// per line.
//
// kestrova-locdump FOLDER --search TEXT [--smart-replace]
// Prints the listings the word search finds for TEXT, in result order.
//
// kestrova-locdump --global TEXT
// Runs the global search over the installed locations ($KESTROVA_HOME) and
// prints one result row per line.

#include "engine/ContactsDBController.h"
#include "engine/DatabaseSearcher.h"
#include "engine/ListingDB.h"
#include "engine/SearchOperation.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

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

json resultOf(const kestrova::SearchResultData& row) {
  return {{"dbIndex", row.dbIndex},         {"recordIndex", row.recordIndex},     {"listingDbId", row.listingDbId},
          {"fullName", row.fullName},       {"phoneNumber", row.phoneNumber},     {"databaseName", row.databaseName},
          {"bold", row.boldIndicator},      {"italic", row.italicIndicator}};
}

int globalSearch(const std::string& text) {
  auto registry = std::make_shared<kestrova::ContactsDBController>();
  kestrova::SearchOperation search(text, 0, registry->getNumberDatabases() - 1, 1, registry);
  search.main();
  for (const auto& row : search.searchResults()) printLine(resultOf(row));
  return std::cout.good() ? 0 : 1;
}

int wordSearch(const std::shared_ptr<ListingDB>& db, const std::string& text, bool smartReplace) {
  std::vector<int64_t> positions(static_cast<size_t>(db->getNumRecords()), -1);
  const int32_t found = kestrova::DatabaseSearcher(db).seekMatchingNamesAndAddresses(text, smartReplace, positions);
  RecordClass listing;
  for (int32_t i = 0; i < found; ++i) {
    if (db->getRecord(positions[static_cast<size_t>(i)], listing)) printLine(listingOf(listing));
  }
  return std::cout.good() ? 0 : 1;
}

struct ViewChoice {
  int32_t sortOrder = 0;
  int32_t filter = 16;  // no filter
};

// The options after FOLDER: --sort N and --filter N, each at most once.
std::optional<ViewChoice> viewChoice(const std::vector<std::string>& args) {
  ViewChoice choice;
  for (size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string& text = args[i + 1];
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (args[i] == "--sort") {
      choice.sortOrder = value;
    } else if (args[i] == "--filter") {
      choice.filter = value;
    } else {
      return std::nullopt;
    }
  }
  return choice;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--global") return globalSearch(args[1]);
  const bool search = (args.size() == 3 || (args.size() == 4 && args[3] == "--smart-replace")) &&
                      args[1] == "--search";
  const auto view = search || args.empty() ? std::nullopt : viewChoice(args);
  if (!view && !search) {
    std::fprintf(stderr,
                 "usage: kestrova-locdump FOLDER [--sort N] [--filter N]\n"
                 "       kestrova-locdump FOLDER --search TEXT [--smart-replace]\n"
                 "       kestrova-locdump --global TEXT\n");
    return 2;
  }
  kestrova::Error error;
  std::shared_ptr<ListingDB> db = ListingDB::open(argv[1], &error);
  if (!db) {
    std::fprintf(stderr, "kestrova-locdump: cannot open location %s: %s (code %lld)\n", argv[1],
                 error.message.empty() ? "not a location" : error.message.c_str(),
                 static_cast<long long>(error.code));
    return 1;
  }
  if (search) return wordSearch(db, args[2], args.size() == 4);
  db->setSortFilterOrder(view->sortOrder, view->filter, 0);
  printLine({{"header", headerOf(*db)}});
  RecordClass listing;
  for (int64_t position = 0; position < db->getNumRecords(); ++position) {
    if (db->getRecord(position, listing)) printLine(listingOf(listing));
  }
  return std::cout.good() ? 0 : 1;
}
