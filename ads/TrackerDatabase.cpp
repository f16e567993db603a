/*
 * Records app, listing, feed and advert tracking events in one SQLite file, tracking.db in a
 * tracking folder under the documents folder, and uploads each table to the tracker endpoint.
 * Every operation opens its own connection to databasePath_, which setDatabase sets when create
 * builds the instance that sharedTracker hands out. Advert events are first summed in memory by
 * saveData and written as rows by insertAdvertDataIntoDatabase. An export turns a table into XML
 * along with its row IDs, posts it gzip-and-Base64 compressed when that works, and deletes exactly
 * those IDs once the post succeeds, so rows recorded in the meantime wait for the next upload.
 */
#include "ads/TrackerDatabase.h"

#include "ads/GZipBase64Compress.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

namespace kestrova {
namespace {

// Stored for an absent text in inserts, and written for a NULL text column in the upload XML.
constexpr const char* kAbsentText = "(null)";
constexpr size_t kDeleteBatch = 500;  // well under SQLite's limit on bound values

// Indices into tables(); their order must match the array's entries, and kTableCount sizes the
// array.
enum TableIndex : size_t { kQuillary, kView, kBanner, kPopup, kLumoPages, kClassifieds, kNotifications, kTableCount };

enum class ColumnKind { Integer, Text };

struct Column {
  const char* name;     // in the table
  const char* element;  // in the upload XML
  ColumnKind kind;
};

// Everything fixed about one table: how it is made, read and uploaded.
struct TableFormat {
  const char* name;
  const char* create;
  // Selected in this order and read back by the same index; convertTableToXML takes index 0 as the
  // row ID to delete.
  std::vector<Column> columns;  // the ID first
  const char* root;             // the XML document's element
  const char* rowIndent;        // the advert tables' rows begin with one blank
  const char* conversionError;  // nullptr: nothing is logged
  const char* uploadFailure;    // nullptr: nothing is logged
};

// Shared by the three feed tables, whose schemas differ only in name.
const std::vector<Column>& feedColumns() {
  static const std::vector<Column> columns = {{"ID", "_id", ColumnKind::Integer},
                                              {"LUMOPAGESID", "lumopages_id", ColumnKind::Integer},
                                              {"TIME", "time", ColumnKind::Integer},
                                              {"ACTION", "action", ColumnKind::Text}};
  return columns;
}

const std::array<TableFormat, kTableCount>& tables() {
  // Only the listed columns are selected and uploaded, so a column that is in a CREATE text but
  // not listed here, such as LISTING_PHONE of the advert tables, stays out of the XML. The advert
  // tables carry no log messages, so their conversion and upload failures pass without a log.
  static const std::array<TableFormat, kTableCount> formats = {{
      {"QUILLARY_TRACKER",
       "CREATE TABLE IF NOT EXISTS QUILLARY_TRACKER (ID INTEGER PRIMARY KEY AUTOINCREMENT, TIME INTEGER NOT NULL, "
       "ACTION TEXT, DATABASE_NAME TEXT)",
       {{"ID", "_id", ColumnKind::Integer},
        {"TIME", "time", ColumnKind::Integer},
        {"ACTION", "action", ColumnKind::Text},
        {"DATABASE_NAME", "db_name", ColumnKind::Text}},
       "quillary_tracker", "", "Error converting QUILLARY_TRACKER table to XML",
       "Failure posting QUILLARY_TRACKER database to server!"},
      {"VIEW_TRACKER",
       "CREATE TABLE IF NOT EXISTS VIEW_TRACKER (ID INTEGER PRIMARY KEY AUTOINCREMENT, LISTING_CODE TEXT NOT NULL, "
       "LISTING_PHONE TEXT, CATEGORY INTEGER, TIME INTEGER NOT NULL, ACTION TEXT)",
       {{"ID", "_id", ColumnKind::Integer},
        {"LISTING_CODE", "listing_code", ColumnKind::Text},
        {"LISTING_PHONE", "listing_phone", ColumnKind::Text},
        {"CATEGORY", "listing_category", ColumnKind::Integer},
        {"TIME", "time", ColumnKind::Integer},
        {"ACTION", "action", ColumnKind::Text}},
       "view_tracker", "", "Error converting VIEW_TRACKER table to XML",
       "Failure posting listing tracker database to server!"},
      {"BANNER_TRACKER",
       "CREATE TABLE IF NOT EXISTS BANNER_TRACKER (ID INTEGER PRIMARY KEY AUTOINCREMENT, LISTING_CODE TEXT NOT NULL, "
       "LISTING_PHONE TEXT, COUNT_SHOWN INTEGER, COUNT_CLICK INTEGER, COUNT_OTHER_1 INTEGER, COUNT_OTHER_2 INTEGER, "
       "COUNT_OTHER_3 INTEGER)",
       {{"ID", "_id", ColumnKind::Integer},
        {"LISTING_CODE", "listing_code", ColumnKind::Text},
        {"COUNT_SHOWN", "count_shown", ColumnKind::Integer},
        {"COUNT_CLICK", "count_click", ColumnKind::Integer},
        {"COUNT_OTHER_1", "count_other_1", ColumnKind::Integer},
        {"COUNT_OTHER_2", "count_other_2", ColumnKind::Integer},
        {"COUNT_OTHER_3", "count_other_3", ColumnKind::Integer}},
       "banner_tracker", " ", nullptr, nullptr},
      {"POPUP_TRACKER",
       "CREATE TABLE IF NOT EXISTS POPUP_TRACKER (ID INTEGER PRIMARY KEY AUTOINCREMENT, AD_ID TEXT NOT NULL, "
       "LISTING_PHONE TEXT, COUNT_SHOWN INTEGER, COUNT_CLICK INTEGER, COUNT_DISMISSED INTEGER, COUNT_OTHER_1 INTEGER, "
       "COUNT_OTHER_2 INTEGER, COUNT_OTHER_3 INTEGER)",
       {{"ID", "_id", ColumnKind::Integer},
        {"AD_ID", "ad_id", ColumnKind::Text},
        {"COUNT_SHOWN", "count_shown", ColumnKind::Integer},
        {"COUNT_CLICK", "count_click", ColumnKind::Integer},
        {"COUNT_DISMISSED", "count_dismissed", ColumnKind::Integer},
        {"COUNT_OTHER_1", "count_other_1", ColumnKind::Integer},
        {"COUNT_OTHER_2", "count_other_2", ColumnKind::Integer},
        {"COUNT_OTHER_3", "count_other_3", ColumnKind::Integer}},
       "popup_tracker", " ", nullptr, nullptr},
      {"LUMOPAGES_TRACKER",
       "CREATE TABLE IF NOT EXISTS LUMOPAGES_TRACKER (ID INTEGER PRIMARY KEY AUTOINCREMENT, LUMOPAGESID INTEGER NOT "
       "NULL, TIME INTEGER NOT NULL, ACTION TEXT)",
       feedColumns(), "lumopages_tracker", "", "Error converting LUMOPAGES_TRACKER table to XML",
       "Failure posting LumoPages tracker database to server!"},
      {"CLASSIFIEDS_TRACKER",
       "CREATE TABLE IF NOT EXISTS CLASSIFIEDS_TRACKER (ID INTEGER PRIMARY KEY AUTOINCREMENT, LUMOPAGESID INTEGER NOT "
       "NULL, TIME INTEGER NOT NULL, ACTION TEXT)",
       feedColumns(), "classifieds_tracker", "", "Error converting CLASSIFIEDS_TRACKER table to XML",
       "Failure posting Classifieds tracker database to server!"},
      {"NOTIFICATIONS_TRACKER",
       "CREATE TABLE IF NOT EXISTS NOTIFICATIONS_TRACKER (ID INTEGER PRIMARY KEY AUTOINCREMENT, LUMOPAGESID INTEGER "
       "NOT NULL, TIME INTEGER NOT NULL, ACTION TEXT)",
       feedColumns(), "notifications_tracker", "", "Error converting NOTIFICATIONS_TRACKER table to XML",
       "Failure posting Notifications tracker database to server!"},
  }};
  return formats;
}

// Only 'b' and 'p' name advert tables; the callers turn away every other type.
std::optional<size_t> advertTable(char advertType) {
  if (advertType == 'b') return kBanner;
  if (advertType == 'p') return kPopup;
  return std::nullopt;
}

std::string textOrAbsent(const TrackerDatabase::Text& text) { return text ? *text : kAbsentText; }

int64_t currentSeconds() { return static_cast<int64_t>(Clock::current()); }

// One insert of one row, with its own connection.
bool insertRow(const std::filesystem::path& path, const std::string& sql,
               const std::vector<SqliteStatement::Value>& values) {
  SqliteConnection connection(path);
  // Returning true keeps the callers from logging; the row is then not stored, and since each
  // insert opens its own connection, no handle is held between events.
  if (!connection.isOpen()) return true;  // nothing to report: the file is unavailable
  return SqliteStatement(connection, sql, values).run();
}

// Each of the five XML-special characters becomes its entity and every other byte is copied as it
// is, so "a<b" becomes "a&lt;b".
void escapeInto(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

// Writes one row as <row><element>value</element>...</row> and a newline; in the advert tables the
// row starts with one blank, as in " <row><_id>7</_id>...</row>".
void appendRow(std::string& xml, const TableFormat& format, const SqliteStatement& row) {
  xml += format.rowIndent;
  xml += "<row>";
  for (size_t i = 0; i < format.columns.size(); ++i) {
    const Column& column = format.columns[i];
    xml += '<';
    xml += column.element;
    xml += '>';
    const int index = static_cast<int>(i);
    if (column.kind == ColumnKind::Integer) {
      xml += std::to_string(row.columnInt(index));
    } else {
      // A NULL text column is written as "(null)", the same text the inserts store for an absent
      // value.
      escapeInto(xml, row.columnText(index).value_or(kAbsentText));
    }
    xml += "</";
    xml += column.element;
    xml += '>';
  }
  xml += "</row>\n";
}

// For QUILLARY_TRACKER this gives "SELECT ID, TIME, ACTION, DATABASE_NAME FROM QUILLARY_TRACKER
// ORDER BY ID".
std::string selectStatement(const TableFormat& format) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < format.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += format.columns[i].name;
  }
  return sql + " FROM " + format.name + " ORDER BY ID";
}

// placeholders(3) is "?, ?, ?"; a count of zero gives an empty text.
std::string placeholders(size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ", ?";
  return list;
}

std::mutex& trackerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Holds the shared instance; every read and write of it goes through trackerMutex.
std::shared_ptr<TrackerDatabase>& installedTracker() {
  static std::shared_ptr<TrackerDatabase> tracker;
  return tracker;
}

}  // namespace

std::shared_ptr<TrackerDatabase> TrackerDatabase::sharedTracker() {
  std::lock_guard lock(trackerMutex());
  // Made on first use under the lock, so concurrent first calls share one instance; after
  // install(nullptr) the next call makes a new one.
  if (!installedTracker()) installedTracker() = create();
  return installedTracker();
}

void TrackerDatabase::install(std::shared_ptr<TrackerDatabase> tracker) {
  std::lock_guard lock(trackerMutex());
  // Holders of the previous instance keep it alive until they let go of it.
  installedTracker() = std::move(tracker);
}

std::shared_ptr<TrackerDatabase> TrackerDatabase::create() {
  std::shared_ptr<TrackerDatabase> tracker(new TrackerDatabase());
  // Owned by a shared_ptr from the start, which exportTable's shared_from_this needs; the instance
  // is returned whatever setDatabase reports.
  tracker->setDatabase();
  return tracker;
}

bool TrackerDatabase::setDatabase() {
  const auto folder = FileLocations::documents() / "tracking";
  // The path is set before the folder is made, so it is in place even when setup fails.
  databasePath_ = folder / "tracking.db";
  if (!FileLocations::createFolder(folder)) return false;
  SqliteConnection connection(databasePath_);
  if (!connection.isOpen()) return false;
  bool created = true;
  // execute runs before the && so every CREATE is tried even after one fails; the result is true
  // only when all succeed.
  for (const auto& table : tables()) created = connection.execute(table.create) && created;
  return created;
}

void TrackerDatabase::insertQuillaryDataIntoDatabase(const Text& action, const Text& dbName) {
  if (!insertRow(databasePath_, "INSERT INTO QUILLARY_TRACKER(TIME, ACTION, DATABASE_NAME) VALUES (?, ?, ?)",
                 {currentSeconds(), textOrAbsent(action), textOrAbsent(dbName)})) {
    Log::error("Error inserting entry into QUILLARY_TRACKER database!");
  }
}

void TrackerDatabase::insertListingDataIntoDatabase(const Text& listingCode, const Text& phone, int32_t category,
                                                    const Text& action) {
  if (!insertRow(databasePath_,
                 "INSERT INTO VIEW_TRACKER(LISTING_CODE, LISTING_PHONE, CATEGORY, TIME, ACTION) VALUES (?, ?, ?, ?, ?)",
                 {textOrAbsent(listingCode), textOrAbsent(phone), int64_t{category}, currentSeconds(),
                  textOrAbsent(action)})) {
    Log::error("Error inserting entry into database!");
  }
}

void TrackerDatabase::insertLumoPagesDataIntoDatabase(int32_t lumoPagesId, const Text& action, int32_t sectionType) {
  // Section types 1, 2 and 3 map to the LumoPages, Classifieds and Notifications tables; e.g. 2
  // selects CLASSIFIEDS_TRACKER.
  static constexpr size_t kBySectionType[] = {kLumoPages, kClassifieds, kNotifications};
  if (sectionType < 1 || sectionType > 3) {
    Log::error("Error inserting entry into database for record {}, action {}, cannot determine database", lumoPagesId,
               textOrAbsent(action));
    return;
  }
  const TableFormat& table = tables()[kBySectionType[sectionType - 1]];
  if (!insertRow(databasePath_, std::string("INSERT INTO ") + table.name + "(LUMOPAGESID, TIME, ACTION) VALUES (?, ?, ?)",
                 {int64_t{lumoPagesId}, currentSeconds(), textOrAbsent(action)})) {
    Log::error("Error inserting entry into {} database for record {}, action {}", table.name, lumoPagesId,
               textOrAbsent(action));
  }
}

void TrackerDatabase::saveData(const std::string& advertId, int32_t shownIncrement, int32_t clickedIncrement,
                               int32_t dismissedIncrement, char advertType) {
  const auto table = advertTable(advertType);
  // An unknown advert type is dropped without a log.
  if (!table) return;
  auto& counters = *table == kBanner ? bannerTrackingData_ : popupTrackingData_;
  // operator[] makes a default entry for a new advert ID before the increments are passed to it;
  // nothing reaches the database until insertAdvertDataIntoDatabase.
  counters[advertId].add(shownIncrement, clickedIncrement, dismissedIncrement);
}

void TrackerDatabase::insertAdvertDataIntoDatabase(char advertType) {
  const auto table = advertTable(advertType);
  if (!table) {
    Log::error("Error inserting entries into database, cannot determine database for advert type {}", advertType);
    return;
  }
  constexpr const char* kInsertBanner =
      "INSERT INTO BANNER_TRACKER(LISTING_CODE, COUNT_SHOWN, COUNT_CLICK) VALUES (?, ?, ?)";
  constexpr const char* kInsertPopup =
      "INSERT INTO POPUP_TRACKER(AD_ID, COUNT_SHOWN, COUNT_CLICK, COUNT_DISMISSED) VALUES (?, ?, ?, ?)";
  auto& counters = *table == kBanner ? bannerTrackingData_ : popupTrackingData_;
  // Nothing to write, so no connection is opened.
  if (counters.empty()) return;
  SqliteConnection connection(databasePath_);
  // When the file cannot be opened or the transaction begun, every counter stays in memory.
  if (!connection.isOpen() || !connection.execute("BEGIN")) return;
  std::vector<std::string> written;
  for (const auto& [advertId, tracker] : counters) {
    // Banner rows store no dismissed count; only pop-up rows have COUNT_DISMISSED.
    const bool inserted =
        *table == kBanner
            ? SqliteStatement(connection, kInsertBanner,
                              {advertId, int64_t{tracker.shownCount}, int64_t{tracker.clickedCount}})
                  .run()
            : SqliteStatement(connection, kInsertPopup,
                              {advertId, int64_t{tracker.shownCount}, int64_t{tracker.clickedCount},
                               int64_t{tracker.dimissedCount}})
                  .run();
    // An ID whose insert failed is left out of written, so its counters stay for the next write.
    if (inserted) written.push_back(advertId);
  }
  if (!connection.execute("COMMIT")) {
    // Nothing reached the file: every counter stays for the next write.
    connection.execute("ROLLBACK");
    return;
  }
  // Erasing only after the commit means counters leave memory only once their rows are in the
  // file.
  for (const auto& advertId : written) counters.erase(advertId);
}

// Returns an empty object unless the table was read to its end and held rows; then xmlString holds
// the whole document and rowsToDelete the IDs in ID order.
nlohmann::json TrackerDatabase::convertTableToXML(size_t index) {
  const TableFormat& format = tables()[index];
  nlohmann::json result = nlohmann::json::object();
  SqliteConnection connection(databasePath_);
  SqliteStatement statement(connection, selectStatement(format));
  if (!statement.isPrepared()) {
    if (format.conversionError) Log::error("{}", format.conversionError);
    return result;
  }
  std::string xml;
  auto rows = nlohmann::json::array();
  while (statement.step()) {
    // The XML declaration and root element are written with the first row, so an empty table
    // yields no document; a full one reads like <?xml
    // ...?><view_tracker><row>...</row>\n</view_tracker>.
    if (rows.empty()) xml = std::string(R"(<?xml version="1.0" encoding="utf-8"?><)") + format.root + ">";
    appendRow(xml, format, statement);
    // Column 0 is the ID in every format, so these are the primary keys of exactly the rows in
    // this document.
    rows.push_back(statement.columnInt64(0));
  }
  if (!statement.reachedEnd()) {
    // A table that cannot be read to its end is not sent in part.
    if (format.conversionError) Log::error("{}", format.conversionError);
    return result;
  }
  if (rows.empty()) return result;
  xml += std::string("</") + format.root + ">";
  result["xmlString"] = std::move(xml);
  result["rowsToDelete"] = std::move(rows);
  return result;
}

nlohmann::json TrackerDatabase::convertQuillaryTrackerDataToXML() { return convertTableToXML(kQuillary); }
nlohmann::json TrackerDatabase::convertListingTrackerDataToXML() { return convertTableToXML(kView); }
nlohmann::json TrackerDatabase::convertLumoPagesTrackerDataToXML() { return convertTableToXML(kLumoPages); }
nlohmann::json TrackerDatabase::convertClassifiedsTrackerDataToXML() { return convertTableToXML(kClassifieds); }
nlohmann::json TrackerDatabase::convertNotificationsTrackerDataToXML() { return convertTableToXML(kNotifications); }

// Reads only rows already in the table; unlike exportAdvertTrackerDatabaseToServer, it does not
// flush the in-memory counters first.
nlohmann::json TrackerDatabase::convertAdvertTrackerDataToXML(char advertType) {
  const auto table = advertTable(advertType);
  return table ? convertTableToXML(*table) : nlohmann::json::object();
}

void TrackerDatabase::exportQuillaryTrackerDatabaseToServer() { exportTable(kQuillary); }
void TrackerDatabase::exportListingTrackerDatabaseToServer() { exportTable(kView); }
void TrackerDatabase::exportLumoPagesTrackerDatabaseToServer() { exportTable(kLumoPages); }
void TrackerDatabase::exportClassifiedsTrackerDatabaseToServer() { exportTable(kClassifieds); }
void TrackerDatabase::exportNotificationsTrackerDatabaseToServer() { exportTable(kNotifications); }

void TrackerDatabase::exportAdvertTrackerDatabaseToServer(char advertType) {
  const auto table = advertTable(advertType);
  if (!table) return;
  // The counters are flushed first so the upload includes everything recorded so far.
  insertAdvertDataIntoDatabase(advertType);
  exportTable(*table);
}

void TrackerDatabase::exportTable(size_t index) {
  const nlohmann::json converted = convertTableToXML(index);
  // An empty, unreadable or unprepared table has no xmlString, and nothing is posted.
  if (!converted.contains("xmlString")) return;
  const std::string& xml = converted["xmlString"].get_ref<const std::string&>();
  // When compression fails the plain XML is sent with an empty compression field.
  const auto compressed = GZipBase64Compress::gzipBase64Data(xml);

  DeviceInfo device = Device::current();
  std::string uuid = device.advertisingIdentifier;
  // The advertising identifier is sent in upper case; each byte goes to toupper as unsigned char
  // so no negative char is passed.
  std::transform(uuid.begin(), uuid.end(), uuid.begin(), [](unsigned char c) { return std::toupper(c); });
  const FormFields fields = {
      {"uuid", uuid},
      {"app_name", device.displayName},
      {"app_version", device.shortVersion},
      {"os", "iphone"},
      {"osversion", device.systemVersion},
      {"compression", compressed ? "gzip-base64" : ""},
      {"xml", compressed ? *compressed : xml},
  };
  // The IDs captured now are the ones deleted on success, so rows inserted while the post is under
  // way stay for the next export.
  const auto rows = converted["rowsToDelete"].get<std::vector<int64_t>>();
  const TableFormat& format = tables()[index];
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::TrackerEndpoint).url("/api/tracker/"));
  HttpCallbacks callbacks;
  // The callback holds a shared_ptr to the instance, keeping it alive until the response arrives.
  callbacks.success = [self = shared_from_this(), name = std::string(format.name), rows](const HttpResponse&) {
    self->deleteTrackerRowsFromDatabase(name, rows);
  };
  // On failure the rows stay in the table and go out with the next export; the advert tables log
  // nothing.
  callbacks.failure = [failure = format.uploadFailure](const HttpResponse&, const Error&) {
    if (failure) Log::error("{}", failure);
  };
  client.postForm("android", fields, std::move(callbacks));
}

bool TrackerDatabase::deleteTrackerRowsFromDatabase(const std::string& tableName,
                                                    const std::vector<int64_t>& trackerRowsToDelete) {
  const auto& formats = tables();
  // The name must be one of the known tables before it is pasted into SQL; any other name is
  // refused and logged.
  const auto table = std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return tableName == f.name; });
  if (table == formats.end()) {
    Log::error("Cannot delete tracker rows from the unknown table {}", tableName);
    return false;
  }
  // An empty list succeeds without opening the file.
  if (trackerRowsToDelete.empty()) return true;
  SqliteConnection connection(databasePath_);
  if (!connection.isOpen() || !connection.execute("BEGIN")) return false;
  bool prepared = true;
  for (size_t start = 0; start < trackerRowsToDelete.size() && prepared; start += kDeleteBatch) {
    // Batches of at most kDeleteBatch IDs; e.g. 1200 IDs are deleted as 500, 500 and 200.
    const size_t count = std::min(kDeleteBatch, trackerRowsToDelete.size() - start);
    const std::vector<SqliteStatement::Value> ids(trackerRowsToDelete.begin() + static_cast<ptrdiff_t>(start),
                                                  trackerRowsToDelete.begin() + static_cast<ptrdiff_t>(start + count));
    SqliteStatement statement(connection,
                              std::string("DELETE FROM ") + table->name + " WHERE ID IN (" + placeholders(count) + ")",
                              ids);
    prepared = statement.isPrepared();
    if (!prepared) break;
    // Only a batch that fails to prepare stops the loop, and the rollback below then undoes the
    // earlier batches.
    statement.run();
  }
  // Either every batch is committed or the rollback leaves every row in place.
  if (!prepared || !connection.execute("COMMIT")) {
    connection.execute("ROLLBACK");
    return false;
  }
  return true;
}

}  // namespace kestrova
