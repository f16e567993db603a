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
#include "platform/foundation/Log.h"
#include "tools/ToolUsage.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

using kestrova::ListingDB;
using kestrova::RecordClass;
using nlohmann::json;

// Passed as the filter to setSortFilterOrder when no --filter is given.
constexpr int32_t kNoFilter = 16;

// Gathers the location's header values into one object; main prints it wrapped as {"header": ...}
// before any listing.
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
  // Only phone slots 0 and 1 are formatted, so "formattedPhones" always has two entries, with null
  // where getFormattedPhoneString yields nothing.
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

// Indent -1 gives one compact line per value. `replace` substitutes invalid UTF-8 instead of
// throwing, so one bad text field in a record does not stop the dump partway.
void printLine(const json& value) {
  std::cout << value.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

// One global search row as JSON; boldIndicator and italicIndicator are printed under the shorter
// keys "bold" and "italic".
json resultOf(const kestrova::SearchResultData& row) {
  return {{"dbIndex", row.dbIndex},         {"recordIndex", row.recordIndex},     {"listingDbId", row.listingDbId},
          {"fullName", row.fullName},       {"phoneNumber", row.phoneNumber},     {"databaseName", row.databaseName},
          {"bold", row.boldIndicator},      {"italic", row.italicIndicator}};
}

int globalSearch(const std::string& text) {
  auto registry = std::make_shared<kestrova::ContactsDBController>();
  // Searches the databases indexed from 0 through getNumberDatabases() - 1 of the installed
  // locations that the controller finds.
  kestrova::SearchOperation search(text, 0, registry->getNumberDatabases() - 1, 1, registry);
  search.main();
  // The rows are read only after main() has returned, in the order searchResults() holds them.
  for (const auto& row : search.searchResults()) printLine(resultOf(row));
  // Exit status 1 means writing to standard output failed, for example into a closed pipe.
  return std::cout.good() ? 0 : 1;
}

int wordSearch(const std::shared_ptr<ListingDB>& db, const std::string& text, bool smartReplace) {
  // One slot per record, each starting at -1. The searcher writes matching record positions at the
  // front and returns how many it wrote, so only the first `found` slots are read.
  std::vector<int64_t> positions(static_cast<size_t>(db->getNumRecords()), -1);
  const int32_t found = kestrova::DatabaseSearcher(db).seekMatchingNamesAndAddresses(text, smartReplace, positions);
  RecordClass listing;
  for (int32_t i = 0; i < found; ++i) {
    // A position whose record cannot be read is skipped without a message.
    if (db->getRecord(positions[static_cast<size_t>(i)], listing)) printLine(listingOf(listing));
  }
  return std::cout.good() ? 0 : 1;
}

const kestrova::tools::ToolUsage kUsage("kestrova-locdump",
                                        "usage: kestrova-locdump FOLDER [--sort N] [--filter N]\n"
                                        "       kestrova-locdump FOLDER --search TEXT [--smart-replace]\n"
                                        "       kestrova-locdump --global TEXT\n");

// What the command line asks for.
struct Request {
  // The one non-option argument; it is empty if none was given.
  std::string folder;
  // Set only by --global, which excludes every other argument.
  std::optional<std::string> global;
  std::optional<std::string> search;
  bool smartReplace = false;
  // Optional, so that an explicit value, even 0, still counts as given when the combinations are
  // checked.
  std::optional<int32_t> sortOrder;
  std::optional<int32_t> filter;
};

// from_chars rejects a leading '+' but accepts '-', so "-3" parses. "12x" fails because `end`
// stops before the 'x', and an out-of-range value fails through `error`.
bool parseNumber(const std::string& text, int32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The request, or the status to exit with after the usage was printed.
std::variant<Request, int> parseRequest(int argc, char** argv) {
  using kestrova::tools::ToolUsage;
  Request request;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // ToolUsage returns an int, so a help or mistake comes back as the exit status alternative of
    // the variant.
    if (ToolUsage::isHelp(option)) return kUsage.help();
    if (!ToolUsage::isOption(option)) {
      // A lone "-" is not an option (isOption needs two characters), so it is taken as FOLDER.
      if (!request.folder.empty()) return kUsage.mistake("more than one FOLDER: " + option);
      request.folder = option;
      continue;
    }
    // The only flag without a value, so it is handled before the value check below.
    if (option == "--smart-replace") {
      request.smartReplace = true;
      continue;
    }
    if (option != "--global" && option != "--search" && option != "--sort" && option != "--filter") {
      return kUsage.unknownOption(option);
    }
    // The next argument is taken as the value even if it looks like an option: "--search --sort"
    // searches for the text "--sort". Repeating an option keeps the last value.
    if (i + 1 >= argc) return kUsage.missingValue(option);
    const std::string value = argv[++i];
    if (option == "--global") {
      request.global = value;
    } else if (option == "--search") {
      request.search = value;
    } else {
      int32_t number = 0;
      // The conditional yields a reference to one of the two optionals, and the number is assigned
      // through it.
      if (!parseNumber(value, number)) return kUsage.badValue(option, value);
      (option == "--sort" ? request.sortOrder : request.filter) = number;
    }
  }
  // True when either option was given, whatever its value.
  const bool viewOptions = request.sortOrder || request.filter;
  if (request.global) {
    if (!request.folder.empty() || request.search || request.smartReplace || viewOptions) {
      return kUsage.mistake("--global takes no FOLDER and no other option");
    }
    return request;
  }
  // A --search without FOLDER also ends here, because FOLDER is checked before the search
  // combinations.
  if (request.folder.empty()) return kUsage.mistake("no FOLDER given");
  if (request.search && viewOptions) return kUsage.mistake("--search takes no --sort or --filter");
  if (request.smartReplace && !request.search) return kUsage.mistake("--smart-replace goes with --search");
  return request;
}

// The engine logs a file it cannot read both where it reads it and where the
// opening gives up; each distinct line is printed once.
std::set<std::string> loggedLines;
// The sink and wasLogged both lock this before touching loggedLines.
std::mutex loggedLinesMutex;

void logEachLineOnce() {
  // Lines are keyed by text alone, not level; insert reports false for a repeat, so only the first
  // occurrence is printed.
  kestrova::Log::setSink([](kestrova::LogLevel level, const std::string& line) {
    std::lock_guard lock(loggedLinesMutex);
    if (!loggedLines.insert(line).second) return;
    const auto name = kestrova::logLevelName(level);
    std::fprintf(stderr, "kestrova-locdump %.*s: %s\n", static_cast<int>(name.size()), name.data(), line.c_str());
  });
}

// Lets main leave out a reason the engine has already printed through the sink.
bool wasLogged(const std::string& line) {
  std::lock_guard lock(loggedLinesMutex);
  return loggedLines.contains(line);
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = parseRequest(argc, argv);
  // The usage and any mistake were already printed by parseRequest.
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Request& request = std::get<Request>(parsed);
  // Installed after parsing and before any engine call, so every line logged while opening or
  // searching passes through the sink.
  logEachLineOnce();
  if (request.global) return globalSearch(*request.global);
  kestrova::Error error;
  std::shared_ptr<ListingDB> db = ListingDB::open(request.folder, &error);
  if (!db) {
    // An empty error message falls back to "not a location".
    const std::string why = error.message.empty() ? "not a location" : error.message;
    // If "bad header" was already logged, this prints "cannot open location F (code 3)"; otherwise
    // it prints "cannot open location F: bad header (code 3)".
    std::fprintf(stderr, "kestrova-locdump: cannot open location %s%s%s (code %lld)\n", request.folder.c_str(),
                 wasLogged(why) ? "" : ": ", wasLogged(why) ? "" : why.c_str(), static_cast<long long>(error.code));
    return 1;
  }
  if (request.search) return wordSearch(db, *request.search, request.smartReplace);
  // Sort 0 and kNoFilter apply when the options are absent; the view is set before the header and
  // records are read.
  db->setSortFilterOrder(request.sortOrder.value_or(0), request.filter.value_or(kNoFilter), 0);
  printLine({{"header", headerOf(*db)}});
  RecordClass listing;
  // Walks view positions 0 through getNumRecords() - 1, one JSON line per readable record,
  // skipping any that getRecord cannot read.
  for (int64_t position = 0; position < db->getNumRecords(); ++position) {
    if (db->getRecord(position, listing)) printLine(listingOf(listing));
  }
  return std::cout.good() ? 0 : 1;
}
