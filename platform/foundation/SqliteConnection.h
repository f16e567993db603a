#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace kestrova {

// One connection to a store's SQLite file, open for one operation and closed
// when it goes. Opening creates an empty file when none exists.
class SqliteConnection {
 public:
  explicit SqliteConnection(const std::filesystem::path& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  // SQLite's result code of opening the file; SQLITE_OK when it is open.
  int openResult() const { return openResult_; }
  // Runs a statement without values; true when it succeeded.
  bool execute(const char* sql);
  // SQLite's text for the last error of this connection, or of opening it.
  std::string errorMessage() const;

 private:
  sqlite3* db_ = nullptr;
  int openResult_ = SQLITE_OK;
  std::string openError_;
};

}  // namespace kestrova
