#pragma once

#include "platform/foundation/SqliteConnection.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

// One prepared statement of a SqliteConnection. Values are bound in order,
// never formatted into the statement's text.
class SqliteStatement {
 public:
  // nullptr binds SQL NULL.
  using Value = std::variant<int64_t, std::string, double, std::nullptr_t>;

  // REQUIRES: the connection outlives the statement. A closed connection
  // gives a statement that is not prepared.
  SqliteStatement(const SqliteConnection& connection, const std::string& sql, const std::vector<Value>& values = {});
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // False when the text did not prepare or a value did not bind.
  bool isPrepared() const { return statement_ != nullptr; }
  // The next row; false at the end or on an error.
  bool step();
  // Runs a statement that yields no rows; true when it ran to completion.
  bool run();
  // True when the last step() or run() found no further row; false before
  // the first and after an error, so a read that stopped early shows.
  bool reachedEnd() const { return lastStep_ == SQLITE_DONE; }
  int32_t columnInt(int column) const { return sqlite3_column_int(statement_, column); }
  int64_t columnInt64(int column) const { return sqlite3_column_int64(statement_, column); }
  double columnDouble(int column) const { return sqlite3_column_double(statement_, column); }
  // The column's text, valid until the next step; none when it is NULL.
  std::optional<std::string_view> columnText(int column) const;

 private:
  bool bind(const std::vector<Value>& values);
  int advance();

  sqlite3_stmt* statement_ = nullptr;
  int lastStep_ = SQLITE_OK;
};

}  // namespace kestrova
