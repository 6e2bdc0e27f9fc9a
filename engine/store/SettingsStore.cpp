/*
 * Keeps typed settings in a map and mirrors changes into an SQLite table. open() runs a Loader
 * that checks the file and fills the map, retrying with a fresh file after damage or with a
 * read-only connection when writing fails. Getters use the map alone, while put() and deleteAll()
 * change the map first and then write inside one open transaction, which save() commits. A failed
 * write sets resync, which stops disk writes until save() rebuilds the table from the map.
 */
#include "engine/store/SettingsStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <set>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "the store holds 32-bit values");

// On-disk `kind` column; never renumber.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

constexpr const char* kStoreSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID";

// The primary key on `key` is what makes REPLACE keep one row per key, even when the new value has
// another kind.
constexpr const char* kPut =
    "INSERT OR REPLACE INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)";

// Short enough that a second instance holding the lock stalls a save() only briefly.
constexpr int kBusyTimeoutMs = 100;

// Extended result codes carry the primary code in their low byte. SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff gives 11, which is SQLITE_CORRUPT.
bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Steps `sql` to completion, handing each row to `onRow`. Returns the final SQLite code.
int run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (onRow) onRow(st);
  }
  sqlite3_finalize(st);
  // SQLITE_DONE becomes SQLITE_OK so that callers test for a single success code.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string columnText(sqlite3_stmt* st, int col) {
  // The text must be fetched before its byte count, which then refers to the UTF-8 form. Using the
  // count keeps embedded zero bytes, and a NULL column gives an empty string.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// Floats are compared by bits. With ==, a stored NaN would never equal itself and would be written
// again on each set, while 0.0 and -0.0 would count as equal and a change of sign would be lost.
bool sameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

// [SECTION] Connection

struct SettingsStore::Db {
  sqlite3* conn = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* clear = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  // Set once a write failed: the disk may miss writes (or SQLite rolled the transaction back),
  // so further writes stay in the cache and the next save() rewrites the table from it.
  bool resync = false;
  int lastError = SQLITE_OK;

  // Also handles a connection that was only partly set up, since finalizing or closing null does
  // nothing. Closing with a transaction still open discards it, so the store has to save first.
  ~Db() {
    for (sqlite3_stmt* st : {put, clear, begin, commit, rollback}) sqlite3_finalize(st);
    sqlite3_close_v2(conn);
  }

  bool prepare() {
    auto prep = [&](const char* sql, sqlite3_stmt** st) {
      return sqlite3_prepare_v3(conn, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
    };
    // BEGIN IMMEDIATE takes the write lock at once, so a file locked by another process shows up
    // here rather than at the first write inside the transaction.
    return prep(kPut, &put) && prep("DELETE FROM prefs", &clear) &&
           prep("BEGIN IMMEDIATE", &begin) && prep("COMMIT", &commit) &&
           prep("ROLLBACK", &rollback);
  }

  // Returns SQLITE_DONE on success, not SQLITE_OK. The reset makes the statement ready for its
  // next use, and the code is taken beforehand so the step's own result is the one reported.
  int step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc;
  }

  // Autocommit is off between BEGIN and the end of the transaction. Asking SQLite instead of
  // keeping a flag also notices a transaction it rolled back by itself.
  bool inTransaction() const { return !sqlite3_get_autocommit(conn); }

  // Only the first failure of a series is logged, because resync stays set until a later save()
  // succeeds.
  void fail(const char* what, int rc) {
    lastError = rc;
    if (!resync) {
      log::error("settings: {} failed ({}); keeping changes in memory until the next save", what,
                 sqlite3_errstr(rc));
    }
    resync = true;
  }

  bool ensureTransaction() {
    if (inTransaction()) return true;
    const int rc = step(begin);
    if (rc != SQLITE_DONE) {
      fail("starting a transaction", rc);
      return false;
    }
    return true;
  }

  // Binds the key, the kind and the one value column that fits the type. The other value columns
  // end up NULL because the bindings are cleared after each write. Text is bound without a copy,
  // so `key` and `v` must stay alive and unchanged until the step is done.
  bool write(const std::string& key, const Value& v) {
    sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&v)) {
      sqlite3_bind_int(put, 2, kKindInt);
      sqlite3_bind_int(put, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
      sqlite3_bind_int(put, 2, kKindFloat);
      // SQLite turns NaN into NULL anyway; loading reads a NULL float back as NaN.
      if (std::isnan(*f)) {
        sqlite3_bind_null(put, 4);
      } else {
        // Each float fits exactly in a double, so casting back on load returns the same value.
        sqlite3_bind_double(put, 4, *f);
      }
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_int(put, 2, kKindString);
      sqlite3_bind_text(put, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const int rc = step(put);
    sqlite3_clear_bindings(put);  // the bound buffers belong to the caller
    if (rc != SQLITE_DONE) {
      fail("writing a setting", rc);
      return false;
    }
    return true;
  }

  bool deleteAll() {
    const int rc = step(clear);
    if (rc != SQLITE_DONE) {
      fail("deleting all settings", rc);
      return false;
    }
    return true;
  }

  // The check matters after an error: SQLite may have ended the transaction already, and a
  // ROLLBACK would then fail.
  void rollbackIfOpen() {
    if (inTransaction()) step(rollback);
  }
};

// [SECTION] Opening

namespace {

// Damaged means the file's content is unusable, and open() moves it aside. Failed covers the other
// errors, such as a lock or missing permission, and leaves the file where it is.
enum class Outcome { Ok, Damaged, Failed };

// Write: the normal store. ReadOnly: reads what is saved, WAL included, where -shm can be made
// or already exists. Immutable: the last resort for a folder nothing can be created in; sees
// the main file only (a clean exit leaves everything there).
enum class Access { Write, ReadOnly, Immutable };

std::string readOnlyUri(const fs::path& file, Access access) {
  std::string uri = "file:";
  for (const char c : file.string()) {
    // These characters have a meaning in a URI, so they are percent-encoded. '#' is 0x23: the high
    // half gives '2', the low half '3', and the result is "%23". An unescaped '?' would cut the
    // path short and start the parameters.
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto u = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 15];
    } else {
      uri += c;
    }
  }
  return uri + (access == Access::Immutable ? "?immutable=1" : "?mode=ro");
}

}  // namespace

// Nested in the store so it may name the cached value type.
struct SettingsStore::Loader {
  using Values = std::unordered_map<std::string, Value>;

  // Starts as Failed and is set by each way out of open(). A Loader serves one attempt; a retry
  // assigns a new one, so no reason or connection carries over.
  Outcome outcome = Outcome::Failed;
  std::string why;
  std::unique_ptr<Db> db;

  Outcome fail(int rc, const char* what) {
    return reject(isDamage(rc) ? Outcome::Damaged : Outcome::Failed,
                  std::string(what) + ": " + sqlite3_errstr(rc));
  }
  // Dropping the connection here closes the file before the caller renames it or opens it again.
  Outcome reject(Outcome o, std::string reason) {
    why = std::move(reason);
    db.reset();
    return outcome = o;
  }

  // Reads one row into (key, value); false for a row this build can't interpret.
  static bool decodeRow(sqlite3_stmt* st, std::string& key, Value& out) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) return false;
    key = columnText(st, 0);
    switch (sqlite3_column_int(st, 1)) {
      case kKindInt: {
        if (sqlite3_column_type(st, 2) != SQLITE_INTEGER) return false;
        // Read as 64 bits so that a value outside the int range is noticed. 2147483648 would not
        // survive the cast, so its row is rejected instead.
        const sqlite3_int64 i = sqlite3_column_int64(st, 2);
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
          return false;
        out = static_cast<int>(i);
        return true;
      }
      case kKindFloat: {
        // An integer is accepted too and converted, while text or a blob makes the row unreadable.
        const int t = sqlite3_column_type(st, 3);
        if (t == SQLITE_NULL) {
          out = std::numeric_limits<float>::quiet_NaN();
        } else if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) {
          out = static_cast<float>(sqlite3_column_double(st, 3));
        } else {
          return false;
        }
        return true;
      }
      case kKindString: {
        const int t = sqlite3_column_type(st, 4);
        if (t != SQLITE_TEXT && t != SQLITE_BLOB) return false;
        out = columnText(st, 4);
        return true;
      }
      default:
        return false;
    }
  }

  // Opens `file`, checks it and loads every row into `values`. The read-only forms never
  // write, so they work in a folder where SQLite can't create its -wal and -shm files.
  Outcome open(const fs::path& file, Values& values, Access access = Access::Write) {
    db = std::make_unique<Db>();
    // A reference into `db`, so that even a handle SQLite hands back from a failed open is closed
    // by ~Db. It dangles once fail() or reject() has run, which is why their result is returned at
    // once.
    sqlite3*& conn = db->conn;
    const bool write = access == Access::Write;
    int rc = write ? sqlite3_open_v2(
                         file.c_str(), &conn,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
                   : sqlite3_open_v2(readOnlyUri(file, access).c_str(), &conn,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                     nullptr);
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(conn, 1);
    sqlite3_busy_timeout(conn, kBusyTimeoutMs);
    // SQLite quietly opens an unwritable file read-only; switching its journal would then fail.
    if (write && sqlite3_db_readonly(conn, "main") == 1) return fail(SQLITE_READONLY, "open");

    if (write) {
      std::string mode;
      rc =
          run(conn, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) { mode = columnText(st, 0); });
      if (rc != SQLITE_OK) return fail(rc, "journal mode");
      if (mode != "wal")
        log::warn("settings: {} uses journal mode '{}', not wal", file.string(), mode);
      rc = run(conn, "PRAGMA synchronous=NORMAL");
      if (rc != SQLITE_OK) return fail(rc, "synchronous");
    }

    // A sound file answers with the single row "ok"; otherwise the rows describe problems, and the
    // first one becomes the reason. This runs before the table is created, so a damaged file is
    // not written to by that step.
    std::vector<std::string> check;
    rc = run(conn, "PRAGMA quick_check",
             [&](sqlite3_stmt* st) { check.push_back(columnText(st, 0)); });
    if (rc != SQLITE_OK) return fail(rc, "quick_check");
    if (check != std::vector<std::string>{"ok"}) {
      return reject(Outcome::Damaged,
                    "quick_check: " + (check.empty() ? std::string("no answer") : check.front()));
    }

    if (write) {
      rc = run(conn, kStoreSchema);
      if (rc != SQLITE_OK) return fail(rc, "create table");
    } else {
      // A read-only connection can't create the table, so its absence is looked up and counts as a
      // valid store without values.
      bool hasTable = false;
      rc = run(conn, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
               [&](sqlite3_stmt*) { hasTable = true; });
      if (rc != SQLITE_OK) return fail(rc, "read schema");
      if (!hasTable) return outcome = Outcome::Ok;  // saved nothing yet
    }

    // A table of another layout can't be written safely: treat it as damage rather than guess.
    std::set<std::string> columns;
    // `pk` is nonzero for a column of the primary key, and adding the bool counts such columns.
    // Both tests are needed: a key made of `key` and `kind` together would pass the first but
    // allow two rows for one key. Comparing sets leaves the column order free.
    bool keyIsPrimary = false;
    int primaryColumns = 0;
    rc = run(conn, "SELECT name, pk FROM pragma_table_info('prefs')", [&](sqlite3_stmt* st) {
      const std::string name = columnText(st, 0);
      const bool pk = sqlite3_column_int(st, 1) != 0;
      columns.insert(name);
      primaryColumns += pk;
      keyIsPrimary |= name == "key" && pk;
    });
    if (rc != SQLITE_OK) return fail(rc, "read table layout");
    if (columns != std::set<std::string>{"key", "kind", "ival", "fval", "sval"} || !keyIsPrimary ||
        primaryColumns != 1) {
      return reject(Outcome::Damaged, "prefs table has an unexpected layout");
    }

    // Unreadable rows don't fail the load. They stay in the table until their key is written, all
    // settings are deleted, or a resync rebuilds the table from the map, which doesn't contain
    // them.
    int skipped = 0;
    rc = run(conn, "SELECT key, kind, ival, fval, sval FROM prefs", [&](sqlite3_stmt* st) {
      std::string key;
      Value value;
      if (decodeRow(st, key, value)) {
        values.insert_or_assign(std::move(key), std::move(value));
      } else {
        ++skipped;
      }
    });
    if (rc != SQLITE_OK) return fail(rc, "load");
    if (skipped) log::warn("settings: ignored {} unreadable rows in {}", skipped, file.string());

    // Comes last because the statements only compile once the table exists. Read-only connections
    // skip it, as open() doesn't keep them.
    if (write && !db->prepare()) return fail(sqlite3_extended_errcode(conn), "prepare");
    return outcome = Outcome::Ok;
  }
};

namespace {

// Renames `file` and its WAL siblings to `<file>.bad-<unix time>[.n]`. False if the file stays.
bool moveAside(const fs::path& file) {
  // At time 1000 the name is prefs.db.bad-1000; if that exists, prefs.db.bad-1000.2 is tried, then
  // .3, so an earlier rescued file is not overwritten.
  const std::string base = file.string() + ".bad-" + std::to_string(std::time(nullptr));
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "." + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    log::error("settings: could not move {} aside: {}", file.string(), ec.message());
    return false;
  }
  // SQLite finds these files by the database's name, so they must follow it: left behind, they
  // would lie beside the fresh database. A failed rename here doesn't change the result.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const fs::path sibling = file.string() + suffix;
    if (fs::exists(sibling, ec)) fs::rename(sibling, target + suffix, ec);
  }
  log::warn("settings: moved damaged store to {}; starting a fresh one", target);
  return true;
}

}  // namespace

// Defined here because the unique_ptr member needs the complete Db type.
SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() { save(); }

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& folder) {
  std::unique_ptr<SettingsStore> store(new SettingsStore());
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    log::error("settings: cannot create {} ({}); settings last for this session only",
               folder.string(), ec.message());
    return store;
  }
  const fs::path file = folder / "prefs.db";

  Loader loader;
  // Damage gets one retry on a fresh file. If the old file can't be moved, the outcome stays
  // Damaged and the store ends up in memory only.
  if (loader.open(file, store->values_) == Outcome::Damaged) {
    log::warn("settings: {} is not a usable store ({})", file.string(), loader.why);
    // The failed attempt may have loaded some rows already.
    store->values_.clear();
    if (moveAside(file)) {
      loader = Loader{};
      loader.open(file, store->values_);
    }
  }
  // An unwritable folder or file: keep what was saved so the game reads its settings.
  std::error_code existsError;
  if (loader.outcome == Outcome::Failed && fs::exists(file, existsError)) {
    // Kept apart because the attempts below replace the loader, and the log should name the reason
    // writing failed.
    const std::string writeWhy = loader.why;
    for (const Access access : {Access::ReadOnly, Access::Immutable}) {
      store->values_.clear();
      loader = Loader{};
      if (loader.open(file, store->values_, access) == Outcome::Ok) break;
    }
    if (loader.outcome == Outcome::Ok) {
      log::error("settings: {} can't be written ({}); changes last for this session only",
                 file.string(), writeWhy);
      // The read-only connection is not handed over. With db_ null, writes stay in the map and
      // save() returns at once.
      return store;
    }
  }
  if (loader.outcome != Outcome::Ok) {
    log::error("settings: cannot use {} ({}); settings last for this session only", file.string(),
               loader.why.empty() ? std::string("see above") : loader.why);
    store->values_.clear();
    return store;
  }

  // db_ and file_ are set together, so file() is non-empty only for a store that writes to disk.
  store->db_ = std::move(loader.db);
  store->file_ = file;
  return store;
}

fs::path SettingsStore::defaultFolder() {
  // Per the XDG base-directory rules a relative XDG_DATA_HOME is invalid and ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "rotorwing";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // Without a usable HOME the password database is asked, and the current directory is the last
    // resort.
    const passwd* pw = getpwuid(getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : ".";
  }
  return fs::path(home) / ".local" / "share" / "rotorwing";
}

// [SECTION] Reads

int SettingsStore::getInt(const std::string& key, int def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  // get_if gives null for another type, so values are never converted: an int read through
  // getFloat() returns `def`.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float SettingsStore::getFloat(const std::string& key, float def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

bool SettingsStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

SettingsStore::Kind SettingsStore::kindOf(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return Kind::None;
  // The cases follow the order of the types in Value; reordering the variant would change what
  // they mean.
  switch (it->second.index()) {
    case 0:
      return Kind::Int;
    case 1:
      return Kind::Float;
    default:
      return Kind::String;
  }
}

// [SECTION] Writes

void SettingsStore::setInt(const std::string& key, int value) { put(key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { put(key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) { put(key, value); }

void SettingsStore::put(const std::string& key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(key, std::move(value)).first;
  } else {
    if (sameValue(it->second, value)) return;
    it->second = std::move(value);
  }
  // The first write opens the transaction and leaves it open for later ones until save(). The map
  // is already updated, so a failure here loses nothing: it sets resync and save() writes the
  // value later.
  if (db_ && !db_->resync && db_->ensureTransaction()) db_->write(key, it->second);
}

void SettingsStore::deleteAll() {
  values_.clear();
  if (db_ && !db_->resync && db_->ensureTransaction()) db_->deleteAll();
}

void SettingsStore::save() {
  if (!db_) return;
  Db& db = *db_;
  if (db.resync) {
    // Rebuild the table from the cache in one transaction; commit only a complete copy.
    db.rollbackIfOpen();
    // Stops at the first failure, so deleting and refilling happen in the same transaction or not
    // at all.
    bool ok = db.ensureTransaction() && db.deleteAll();
    for (auto it = values_.begin(); ok && it != values_.end(); ++it) {
      ok = db.write(it->first, it->second);
    }
    if (!ok) {
      // Brings back the last committed table. resync stays set, so the next save() starts the
      // rebuild again.
      db.rollbackIfOpen();
      log::error("settings: save failed ({}); will retry on the next save",
                 sqlite3_errstr(db.lastError));
      return;
    }
  }
  // Nothing is pending. After a rebuild a transaction is open even for an empty map, so the commit
  // still runs and resync is cleared.
  if (!db.inTransaction()) return;
  const int rc = db.step(db.commit);
  if (rc != SQLITE_DONE) {
    // Frees the write lock but drops the pending writes, which now exist only in the map; hence
    // the resync.
    db.rollbackIfOpen();
    log::error("settings: save failed ({}); will retry on the next save", sqlite3_errstr(rc));
    db.resync = true;
    return;
  }
  if (db.resync) log::info("settings: saved again after earlier errors");
  db.resync = false;
}

}  // namespace rw
