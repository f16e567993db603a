/*
 * Wraps one sqlite3 prepared statement. The constructor prepares the text and binds the values; if
 * either fails the statement is finalized and set to null, after which isPrepared is false and
 * step and run both return false.
 */
#include "browse/SqliteStatement.h"

namespace kestrova {

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const std::string& sql,
                                 const std::vector<Value>& values) {
  // A length of -1 makes sqlite read the text up to its terminating NUL.
  if (sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK || !bind(values)) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

// sqlite3_finalize on a null statement does nothing, so a failed statement is released without a
// check.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

bool SqliteStatement::bind(const std::vector<Value>& values) {
  if (!statement_) return false;
  for (size_t i = 0; i < values.size(); ++i) {
    // Sqlite parameters count from 1: the first value binds to ?1.
    const int index = static_cast<int>(i) + 1;
    const int result = std::holds_alternative<int64_t>(values[i])
                           ? sqlite3_bind_int64(statement_, index, std::get<int64_t>(values[i]))
                           : sqlite3_bind_text(statement_, index, std::get<std::string>(values[i]).data(),
                                               static_cast<int>(std::get<std::string>(values[i]).size()),
                                               SQLITE_TRANSIENT);
    if (result != SQLITE_OK) return false;
  }
  return true;
}

// The end of the rows and an error both give false.
bool SqliteStatement::step() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }

// A statement that yields a row returns false here.
bool SqliteStatement::run() { return statement_ && sqlite3_step(statement_) == SQLITE_DONE; }

}  // namespace kestrova
