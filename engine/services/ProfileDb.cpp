/*
 * Opens a SQLite connection on demand and hands it to short-lived prepared statements. Each Stmt
 * asks get() for the connection, which compares the settings store's folder with the open file and
 * reconnects when they differ. Failures are logged and come back as null or false.
 */
#include "engine/services/ProfileDb.h"

#include <sqlite3.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"

namespace rw {

ProfileDb::ProfileDb(std::string fileName, std::string schema, std::string logTag)
    : name_(std::move(fileName)), schema_(std::move(schema)), tag_(std::move(logTag)) {}

ProfileDb::~ProfileDb() { close(); }

sqlite3* ProfileDb::get() {
  std::filesystem::path want;
  std::filesystem::path store = prefs().file();
  if (!store.empty()) want = store.parent_path() / name_;
  // Two empty paths also match, so an in-memory database keeps its rows between calls.
  if (db_ && want == file_) return db_;
  close();
  file_ = want;
  const std::string name = want.empty() ? std::string(":memory:") : want.string();
  // SQLite usually sets the handle even when opening fails, so it supplies the message and must
  // still be closed.
  if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) {
    log::error("{}: cannot open {}: {}", tag_, name, db_ ? sqlite3_errmsg(db_) : "no memory");
    close();
    file_ = want;
    return nullptr;
  }
  sqlite3_busy_timeout(db_, 200);
  exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  // The schema meets existing tables on a reopened file, so its statements must be repeatable.
  if (!exec(schema_.c_str())) {
    close();
    return nullptr;
  }
  return db_;
}

bool ProfileDb::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    log::error("{}: {}", tag_, err ? err : "error");
    sqlite3_free(err);
    return false;
  }
  return true;
}

void ProfileDb::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// On failure `s` stays null; test the statement before using it.
Stmt::Stmt(ProfileDb& db, const char* sql) {
  sqlite3* c = db.get();
  if (!c) return;
  if (sqlite3_prepare_v2(c, sql, -1, &s, nullptr) != SQLITE_OK) {
    log::error("{}: {}", db.tag(), sqlite3_errmsg(c));
    s = nullptr;
  }
}

Stmt::~Stmt() { sqlite3_finalize(s); }

std::string Stmt::text(int col) const {
  // SQLite owns this text and may free it at the next step, hence the copy; NULL reads as "".
  const unsigned char* p = sqlite3_column_text(s, col);
  return p ? reinterpret_cast<const char*>(p) : "";
}

double unixNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace rw
