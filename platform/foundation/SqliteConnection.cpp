#include "platform/foundation/SqliteConnection.h"

namespace kestrova {

SqliteConnection::SqliteConnection(const std::filesystem::path& path) {
  openResult_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (openResult_ != SQLITE_OK) {
    // Without a handle (no memory for one) only the code is left to describe it.
    openError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(openResult_);
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

bool SqliteConnection::execute(const char* sql) {
  return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteConnection::errorMessage() const { return db_ ? sqlite3_errmsg(db_) : openError_; }

}  // namespace kestrova
