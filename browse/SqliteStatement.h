#pragma once

#include "browse/SqliteConnection.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

// One prepared statement of a SqliteConnection. Values are bound in order,
// never formatted into the statement's text.
class SqliteStatement {
 public:
  using Value = std::variant<int64_t, std::string>;

  // REQUIRES: the connection is open and outlives the statement.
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
  int32_t columnInt(int column) const { return sqlite3_column_int(statement_, column); }
  int64_t columnInt64(int column) const { return sqlite3_column_int64(statement_, column); }
  double columnDouble(int column) const { return sqlite3_column_double(statement_, column); }

 private:
  bool bind(const std::vector<Value>& values);

  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace kestrova
