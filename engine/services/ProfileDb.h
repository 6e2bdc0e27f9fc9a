#pragma once
// A SQLite database beside the settings store's file, for the local services' own records
// (analytics and achievements, the local store's purchase ledger). The connection follows the
// settings store: it reopens when the store moves to another folder and lives in memory while
// the store has no file. Internal to engine/services.
#include <filesystem>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace rw {

class ProfileDb {
 public:
  // `fileName` beside the store's file; `schema` runs at every open.
  ProfileDb(std::string fileName, std::string schema, std::string logTag);
  ~ProfileDb();
  ProfileDb(const ProfileDb&) = delete;
  ProfileDb& operator=(const ProfileDb&) = delete;

  // The connection for the settings store's current folder, opened on demand; null when it
  // cannot be opened (logged).
  sqlite3* get();
  const std::filesystem::path& file() const { return file_; }
  bool exec(const char* sql);
  const std::string& tag() const { return tag_; }

 private:
  void close();
  std::string name_, schema_, tag_;
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
};

// A prepared statement, finalised on scope exit.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(ProfileDb& db, const char* sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  explicit operator bool() const { return s != nullptr; }
  std::string text(int col) const;
};

double unixNow();

}  // namespace rw
