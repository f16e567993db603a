#include "feed/LumoPagesDatabase.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>

namespace kestrova {
namespace {

constexpr const char* kInvalidSection = "Invalid Lumo Pages section, cannot determine database";

struct Kind {
  const char* folder;
  const char* file;
  const char* table;
};
constexpr Kind kMagazineKind{"lumoPages", "LumoPagesUsage.db", "LUMOPAGES_USAGE"};
constexpr Kind kClassifiedsKind{"classifieds", "ClassifiedsUsage.db", "CLASSIFIEDS_USAGE"};
constexpr Kind kNotificationsKind{"notifications", "NotificationsUsage.db", "NOTIFICATIONS_USAGE"};

// One connection, open for one operation.
class Connection {
 public:
  explicit Connection(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  const char* errorText() const { return db_ ? sqlite3_errmsg(db_) : "no connection"; }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement whose values are bound, never formatted in.
class Statement {
 public:
  Statement(const Connection& connection, const std::string& sql) {
    if (connection.isOpen() &&
        sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool isPrepared() const { return statement_ != nullptr; }
  sqlite3_stmt* handle() const { return statement_; }
  Statement& bind(int index, int64_t value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& bind(int index, std::optional<double> value) {
    if (statement_) value ? sqlite3_bind_double(statement_, index, *value) : sqlite3_bind_null(statement_, index);
    return *this;
  }
  bool step(int expected) { return statement_ && sqlite3_step(statement_) == expected; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The date as the store keeps it: rounded to six decimals; none when negative.
std::optional<double> storedDate(double date) {
  if (!(date >= 0)) return std::nullopt;
  const std::string text = fmt::format("{:.6f}", date);
  double rounded = date;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded;
}

bool setUpKind(const Kind& kind, std::filesystem::path& path) {
  const auto folder = FileLocations::documents() / kind.folder;
  path = folder / kind.file;
  FileLocations::createFolder(folder);
  Connection connection(path);
  if (!connection.isOpen()) {
    Log::error("Failed to open/create {} database!", kind.table);
    return false;
  }
  const std::string create = fmt::format(
      "CREATE TABLE IF NOT EXISTS {} (ID INTEGER PRIMARY KEY, LISTING_ID INTEGER, VIEWED_DATE DOUBLE)", kind.table);
  if (sqlite3_exec(connection.handle(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log::error("Failed to create {} table!", kind.table);
    return false;
  }
  return true;
}

}  // namespace

LumoPagesDatabase::LumoPagesDatabase() {
  if (!setDatabase()) Log::error("Error getting path or creating database file for LumoPages!");
}

bool LumoPagesDatabase::setDatabase() {
  const bool magazine = setUpKind(kMagazineKind, lumoPagesDatabasePath_);
  const bool classifieds = setUpKind(kClassifiedsKind, classifiedsDatabasePath_);
  const bool notifications = setUpKind(kNotificationsKind, notificationsDatabasePath_);
  return magazine && classifieds && notifications;
}

std::optional<LumoPagesDatabase::Table> LumoPagesDatabase::setDatabaseNameAndPath(
    const LumoPagesSectionInfo* section) const {
  if (!section) return std::nullopt;
  switch (section->sectionType) {
    case LumoPagesSectionInfo::kNotifications: return Table{notificationsDatabasePath_, kNotificationsKind.table};
    case LumoPagesSectionInfo::kMagazine: return Table{lumoPagesDatabasePath_, kMagazineKind.table};
    case LumoPagesSectionInfo::kClassifieds: return Table{classifiedsDatabasePath_, kClassifiedsKind.table};
    default: return std::nullopt;
  }
}

bool LumoPagesDatabase::checkIfListingIsInLumoPagesDatabase(int32_t listingId, const LumoPagesSectionInfo* section) {
  const auto table = setDatabaseNameAndPath(section);
  if (!table) return false;
  Connection connection(table->path);
  Statement select(connection, fmt::format("SELECT * FROM {} WHERE LISTING_ID = ?", table->name));
  return select.bind(1, int64_t{listingId}).step(SQLITE_ROW);
}

bool LumoPagesDatabase::insertListingIntoLumoPagesDatabase(int32_t listingId, double viewedDate,
                                                           const LumoPagesSectionInfo* section) {
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return false;
  }
  const bool hasRow = checkIfListingIsInLumoPagesDatabase(listingId, section);
  Connection connection(table->path);
  if (!connection.isOpen()) return false;
  const auto date = storedDate(viewedDate);
  if (hasRow) {
    Statement update(connection, fmt::format("UPDATE {} SET VIEWED_DATE = ? WHERE LISTING_ID = ?", table->name));
    if (update.bind(1, date).bind(2, int64_t{listingId}).step(SQLITE_DONE)) return true;
    Log::error("Error updating viewed date for listing {} in {} database! {}", listingId, table->name,
               connection.errorText());
    return false;
  }
  Statement insert(connection, fmt::format("INSERT INTO {} (LISTING_ID, VIEWED_DATE) VALUES (?, ?)", table->name));
  if (insert.bind(1, int64_t{listingId}).bind(2, date).step(SQLITE_DONE)) return true;
  Log::error("Error inserting listing {} into {} table! {}", listingId, table->name, connection.errorText());
  return false;
}

double LumoPagesDatabase::getDateLumoPageListingViewed(int32_t listingId, const LumoPagesSectionInfo* section) {
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return kNeverViewed;
  }
  Connection connection(table->path);
  Statement select(connection, fmt::format("SELECT * FROM {} WHERE LISTING_ID = ?", table->name));
  if (!select.bind(1, int64_t{listingId}).step(SQLITE_ROW)) return kNeverViewed;
  return sqlite3_column_double(select.handle(), 2);
}

bool LumoPagesDatabase::deleteListingFromLumoPagesDatabase(int32_t listingId, const LumoPagesSectionInfo* section) {
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("Invalid Lumo Pages section, cannot determine database from which to delete listing {}", listingId);
    return false;
  }
  Connection connection(table->path);
  Statement remove(connection, fmt::format("DELETE FROM {} WHERE LISTING_ID = ?", table->name));
  if (!remove.isPrepared()) {
    Log::error("Error deleting listing {} from {} database! {}", listingId, table->name, connection.errorText());
    return false;
  }
  remove.bind(1, int64_t{listingId}).step(SQLITE_DONE);
  return true;
}

std::vector<int32_t> LumoPagesDatabase::getViewedLumoPagesList(const LumoPagesSectionInfo* section) {
  std::vector<int32_t> ids;
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return ids;
  }
  Connection connection(table->path);
  Statement select(connection, fmt::format("SELECT * FROM {} WHERE VIEWED_DATE IS NOT NULL", table->name));
  while (select.step(SQLITE_ROW)) ids.push_back(sqlite3_column_int(select.handle(), 1));
  return ids;
}

std::unordered_map<int32_t, double> LumoPagesDatabase::getViewedDates(const LumoPagesSectionInfo* section) {
  std::unordered_map<int32_t, double> dates;
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return dates;
  }
  Connection connection(table->path);
  // In row order, the first row of an id wins, as a lookup by id finds it.
  Statement select(connection, fmt::format("SELECT LISTING_ID, VIEWED_DATE FROM {} ORDER BY ID", table->name));
  while (select.step(SQLITE_ROW)) {
    dates.try_emplace(sqlite3_column_int(select.handle(), 0), sqlite3_column_double(select.handle(), 1));
  }
  return dates;
}

}  // namespace kestrova
