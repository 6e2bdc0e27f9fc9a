// Analytics rows and achievements in analytics.db, beside the settings store's file. Each write
// is its own small transaction: events are rare (a few per mission) and must survive a kill.
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/services/LocalServices.h"
#include "engine/services/ProfileDb.h"
#include "engine/store/Prefs.h"

namespace rw {
namespace {

constexpr const char* kAnalyticsSchema =
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, t REAL NOT NULL,"
    " unix_time REAL NOT NULL, name TEXT NOT NULL, vals TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, progress REAL NOT NULL,"
    " unix_time REAL NOT NULL);";

// Constructed on first use and shared by the analytics and achievement code below.
ProfileDb& profileDb() {
  static ProfileDb db("analytics.db", kAnalyticsSchema, "analytics");
  return db;
}

}  // namespace

std::filesystem::path analyticsDbFile() {
  profileDb().get();
  return profileDb().file();
}

void LocalAnalytics::event(const std::string& name, const nlohmann::json& values) {
  sqlite3* db = profileDb().get();
  if (!db) return;
  Stmt st(profileDb(), "INSERT INTO events (t, unix_time, name, vals) VALUES (?, ?, ?, ?)");
  if (!st) return;
  // Event time is the world's unscaled clock, or 0 when no world is current; unix_time gives the
  // wall clock beside it.
  const double t = World::current() ? World::current()->time().unscaledTime() : 0;
  // Anything but an object is stored as {}, so a row always holds an object's text.
  const std::string vals = (values.is_object() ? values : nlohmann::json::object()).dump();
  sqlite3_bind_double(st.s, 1, t);
  sqlite3_bind_double(st.s, 2, unixNow());
  // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
  sqlite3_bind_text(st.s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, 4, vals.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_DONE)
    log::error("analytics: event '{}' not stored: {}", name, sqlite3_errmsg(db));
}

// Rows come back in insertion order, because id is an autoincrementing key. Without a database the
// list is empty.
std::vector<AnalyticsRow> LocalAnalytics::rows() const {
  std::vector<AnalyticsRow> out;
  sqlite3* db = profileDb().get();
  if (!db) return out;
  Stmt st(profileDb(), "SELECT id, t, unix_time, name, vals FROM events ORDER BY id");
  if (!st) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    AnalyticsRow r;
    r.id = sqlite3_column_int64(st.s, 0);
    r.t = sqlite3_column_double(st.s, 1);
    r.unixTime = sqlite3_column_double(st.s, 2);
    r.name = st.text(3);
    // Parsed with exceptions off: a damaged vals text yields a discarded value, replaced by {}
    // below, so one bad row does not lose the rest.
    r.values = nlohmann::json::parse(st.text(4), nullptr, false);
    if (r.values.is_discarded()) r.values = nlohmann::json::object();
    out.push_back(std::move(r));
  }
  return out;
}

// A missing preference counts as signed in.
bool LocalGames::signedIn() const { return prefs().getInt(kSignedInKey, 1) != 0; }

std::string LocalGames::localUser() const { return signedIn() ? kLocalUser : ""; }

// done runs exactly once on each path, before this returns. It gets false when signed out, when id
// is empty, or when the database or the statement fails.
void LocalGames::reportProgress(const std::string& id, double progress,
                                std::function<void(bool)> done) {
  bool ok = false;
  if (signedIn() && !id.empty()) {
    if (profileDb().get()) {
      // Progress never goes back: a lower report keeps the stored value.
      Stmt st(profileDb(),
              "INSERT INTO achievements (id, progress, unix_time) VALUES (?, ?, ?) ON CONFLICT(id)"
              " DO UPDATE SET progress = max(progress, excluded.progress),"
              " unix_time = excluded.unix_time");
      if (st) {
        sqlite3_bind_text(st.s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        // Clamped to 0..100 before SQL compares it: 130 is stored as 100. With 60 stored, a report
        // of 40 keeps 60, still moves unix_time forward and counts as success.
        sqlite3_bind_double(st.s, 2, std::clamp(progress, 0.0, 100.0));
        sqlite3_bind_double(st.s, 3, unixNow());
        ok = sqlite3_step(st.s) == SQLITE_DONE;
      }
    }
  }
  if (done) done(ok);
}

// Lists stored progress whether or not the player is signed in. Ids sort as text, so "a10" comes
// before "a2".
std::vector<AchievementRow> LocalGames::achievements() const {
  std::vector<AchievementRow> out;
  sqlite3* db = profileDb().get();
  if (!db) return out;
  Stmt st(profileDb(), "SELECT id, progress, unix_time FROM achievements ORDER BY id");
  if (!st) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.push_back({st.text(0), sqlite3_column_double(st.s, 1), sqlite3_column_double(st.s, 2)});
  return out;
}

}  // namespace rw
