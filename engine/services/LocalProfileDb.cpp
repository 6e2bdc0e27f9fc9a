// Analytics rows and achievements in analytics.db, beside the settings store's file. Each write
// is its own small transaction: events are rare (a few per mission) and must survive a kill.
#include <sqlite3.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/services/LocalServices.h"
#include "engine/store/Prefs.h"

namespace rw {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, t REAL NOT NULL,"
    " unix_time REAL NOT NULL, name TEXT NOT NULL, vals TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, progress REAL NOT NULL,"
    " unix_time REAL NOT NULL);";

class ProfileDb {
 public:
  ~ProfileDb() { close(); }

  // The connection for the settings store's current folder, opened (or reopened) on demand.
  sqlite3* get() {
    std::filesystem::path want;
    std::filesystem::path store = prefs().file();
    if (!store.empty()) want = store.parent_path() / "analytics.db";
    if (db_ && want == file_) return db_;
    close();
    file_ = want;
    const std::string name = want.empty() ? std::string(":memory:") : want.string();
    if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) {
      log::error("analytics: cannot open {}: {}", name, db_ ? sqlite3_errmsg(db_) : "no memory");
      close();
      file_ = want;
      return nullptr;
    }
    sqlite3_busy_timeout(db_, 200);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    if (!exec(kSchema)) {
      close();
      return nullptr;
    }
    return db_;
  }
  const std::filesystem::path& file() const { return file_; }

  bool exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      log::error("analytics: {}", err ? err : "error");
      sqlite3_free(err);
      return false;
    }
    return true;
  }

 private:
  void close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
};

ProfileDb& profileDb() {
  static ProfileDb db;
  return db;
}

double unixNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      log::error("analytics: {}", sqlite3_errmsg(db));
      s = nullptr;
    }
  }
  ~Stmt() { sqlite3_finalize(s); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  explicit operator bool() const { return s != nullptr; }
  std::string text(int col) const {
    const unsigned char* p = sqlite3_column_text(s, col);
    return p ? reinterpret_cast<const char*>(p) : "";
  }
};

}  // namespace

std::filesystem::path analyticsDbFile() {
  profileDb().get();
  return profileDb().file();
}

void LocalAnalytics::event(const std::string& name, const nlohmann::json& values) {
  sqlite3* db = profileDb().get();
  if (!db) return;
  Stmt st(db, "INSERT INTO events (t, unix_time, name, vals) VALUES (?, ?, ?, ?)");
  if (!st) return;
  const double t = World::current() ? World::current()->time().unscaledTime() : 0;
  const std::string vals = (values.is_object() ? values : nlohmann::json::object()).dump();
  sqlite3_bind_double(st.s, 1, t);
  sqlite3_bind_double(st.s, 2, unixNow());
  sqlite3_bind_text(st.s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, 4, vals.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_DONE)
    log::error("analytics: event '{}' not stored: {}", name, sqlite3_errmsg(db));
}

std::vector<AnalyticsRow> LocalAnalytics::rows() const {
  std::vector<AnalyticsRow> out;
  sqlite3* db = profileDb().get();
  if (!db) return out;
  Stmt st(db, "SELECT id, t, unix_time, name, vals FROM events ORDER BY id");
  if (!st) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    AnalyticsRow r;
    r.id = sqlite3_column_int64(st.s, 0);
    r.t = sqlite3_column_double(st.s, 1);
    r.unixTime = sqlite3_column_double(st.s, 2);
    r.name = st.text(3);
    r.values = nlohmann::json::parse(st.text(4), nullptr, false);
    if (r.values.is_discarded()) r.values = nlohmann::json::object();
    out.push_back(std::move(r));
  }
  return out;
}

bool LocalGames::signedIn() const { return prefs().getInt(kSignedInKey, 1) != 0; }

std::string LocalGames::localUser() const { return signedIn() ? kLocalUser : ""; }

void LocalGames::reportProgress(const std::string& id, double progress,
                                std::function<void(bool)> done) {
  bool ok = false;
  if (signedIn() && !id.empty()) {
    if (sqlite3* db = profileDb().get()) {
      // Progress never goes back: a lower report keeps the stored value.
      Stmt st(db,
              "INSERT INTO achievements (id, progress, unix_time) VALUES (?, ?, ?) ON CONFLICT(id)"
              " DO UPDATE SET progress = max(progress, excluded.progress),"
              " unix_time = excluded.unix_time");
      if (st) {
        sqlite3_bind_text(st.s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st.s, 2, std::clamp(progress, 0.0, 100.0));
        sqlite3_bind_double(st.s, 3, unixNow());
        ok = sqlite3_step(st.s) == SQLITE_DONE;
      }
    }
  }
  if (done) done(ok);
}

std::vector<AchievementRow> LocalGames::achievements() const {
  std::vector<AchievementRow> out;
  sqlite3* db = profileDb().get();
  if (!db) return out;
  Stmt st(db, "SELECT id, progress, unix_time FROM achievements ORDER BY id");
  if (!st) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.push_back({st.text(0), sqlite3_column_double(st.s, 1), sqlite3_column_double(st.s, 2)});
  return out;
}

}  // namespace rw
