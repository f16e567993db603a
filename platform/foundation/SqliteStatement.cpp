/*
 * Prepares one SQL statement on an open connection and binds values to its parameters by position.
 * A closed connection or a failed prepare or bind leaves the statement null. advance then reports
 * SQLITE_MISUSE, so step and run both return false. The statement is finalised when the object
 * goes.
 */
#include "platform/foundation/SqliteStatement.h"

#include <type_traits>

namespace kestrova {

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const std::string& sql,
                                 const std::vector<Value>& values) {
  if (!connection.isOpen()) return;
  // -1 reads the SQL up to its terminating NUL. Empty SQL prepares to a null statement, and bind
  // then refuses it.
  if (sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK || !bind(values)) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

bool SqliteStatement::bind(const std::vector<Value>& values) {
  if (!statement_) return false;
  for (size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1, so values[0] binds ?1.
    const int index = static_cast<int>(i) + 1;
    const int result = std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, int64_t>) {
            return sqlite3_bind_int64(statement_, index, value);
          } else if constexpr (std::is_same_v<T, std::string>) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go once bound. The
            // explicit length keeps embedded NULs.
            return sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                     SQLITE_TRANSIENT);
          } else if constexpr (std::is_same_v<T, double>) {
            return sqlite3_bind_double(statement_, index, value);
          } else {
            // Every other alternative of Value binds NULL.
            return sqlite3_bind_null(statement_, index);
          }
        },
        values[i]);
    // Stops at the first value SQLite refuses.
    if (result != SQLITE_OK) return false;
  }
  return true;
}

int SqliteStatement::advance() {
  lastStep_ = statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
  return lastStep_;
}

// True while a row is ready; false at the end of the results or on an error.
bool SqliteStatement::step() { return advance() == SQLITE_ROW; }

bool SqliteStatement::run() { return advance() == SQLITE_DONE; }

std::optional<std::string_view> SqliteStatement::columnText(int column) const {
  // The text first, then its length, as SQLite asks.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Null for a NULL column.
  if (!text) return std::nullopt;
  // The length comes from sqlite3_column_bytes and excludes the terminating NUL.
  return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

}  // namespace kestrova
