/*
 * Checks SettingsStore against real folders on disk: typed values and defaults, what survives
 * reopening, recovery from damaged files, places that can't be written, and processes killed in
 * the middle of work. The usual path is to open a store on the test's own folder, write, close it
 * by ending its scope or by `reset()`, then open another that has to read the values back. An
 * empty `file()` is the sign that a store runs in memory. SQLite is used directly to prepare odd
 * tables or hold a lock, and forked children do the work that ends in a kill or needs fewer
 * rights.
 */
#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "tests/params.h"

namespace fs = std::filesystem;
using rw::SettingsStore;
using Kind = SettingsStore::Kind;

namespace {

void writeBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a database file directly, for layouts the store itself never writes.
void rawSql(const fs::path& file, const char* sql) {
  fs::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper alone; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// A saved store several pages long, holding "kept" = 1.
void saveSample(const fs::path& dir) {
  // There is no save() call: the store writes when `s` is destroyed on return, so callers get a
  // closed, complete file to damage.
  auto s = SettingsStore::open(dir);
  s->setInt("kept", 1);
  // 200 values of 200 bytes make 40,000 bytes, so cutting the file in half later removes real
  // data.
  for (int i = 0; i < 200; ++i) s->setString("pad" + std::to_string(i), std::string(200, 'p'));
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    // The process id keeps test programs running side by side apart, and the serial number does
    // the same for the tests within one process.
    dir_ = fs::temp_directory_path() /
           ("rw_store_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    // Clears what an earlier process with the same id may have left. The folder is not created
    // here, so open() or a helper has to do it.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<SettingsStore> open() { return SettingsStore::open(dir_); }
  fs::path dbFile() const { return dir_ / "prefs.db"; }

  std::vector<fs::path> movedAside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("prefs.db.bad-", 0) == 0) out.push_back(e.path());
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(StoreTest, TypedReadsDefaultsAndTypeReplacement) {
  auto s = open();
  EXPECT_EQ(s->getInt("missing", 7), 7);
  EXPECT_EQ(s->getFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(s->getString("missing", "d"), "d");
  EXPECT_EQ(s->getInt("missing"), 0);
  EXPECT_EQ(s->getString("missing"), "");
  EXPECT_FALSE(s->hasKey("missing"));
  EXPECT_EQ(s->kindOf("missing"), Kind::None);

  s->setInt("i", 5);
  s->setFloat("f", 1.25f);
  s->setString("s", "text");
  EXPECT_EQ(s->getInt("i", 9), 5);
  EXPECT_EQ(s->getFloat("f", 9), 1.25f);
  EXPECT_EQ(s->getString("s", "x"), "text");

  // A key of another type answers with the caller's default, never a conversion.
  EXPECT_EQ(s->getFloat("i", -1.f), -1.f);
  EXPECT_EQ(s->getString("i", "def"), "def");
  EXPECT_EQ(s->getInt("f", -1), -1);
  EXPECT_EQ(s->getString("f", "def"), "def");
  EXPECT_EQ(s->getInt("s", -1), -1);
  EXPECT_EQ(s->getFloat("s", -1.f), -1.f);

  // Writing another type replaces the value, on disk too.
  s->setString("i", "now text");
  s->setInt("f", 3);
  s->setFloat("s", 0.5f);
  s->save();
  // The first store is destroyed before the second opens; a plain assignment would run open()
  // while the old one was still there.
  s.reset();
  s = open();
  EXPECT_EQ(s->kindOf("i"), Kind::String);
  EXPECT_EQ(s->kindOf("f"), Kind::Int);
  EXPECT_EQ(s->kindOf("s"), Kind::Float);
  EXPECT_EQ(s->getString("i"), "now text");
  EXPECT_EQ(s->getInt("i", -1), -1);
  EXPECT_EQ(s->getInt("f"), 3);
  EXPECT_EQ(s->getFloat("s"), 0.5f);
}

TEST_F(StoreTest, ExtremeValuesAndAwkwardTextSurviveReopen) {
  const std::vector<int> ints = {0, -1, 1, INT_MIN, INT_MAX};
  const std::vector<float> floats = {0.1f,
                                     -123456.789f,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     FLT_MIN,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  // The quotes and the SQL text would break a statement built by pasting values in; the last entry
  // is longer than the largest SQLite page, 65,536 bytes.
  const std::vector<std::string> texts = {"",
                                          "it's \"quoted\"",
                                          "'); DROP TABLE prefs; --",
                                          "\xc3\xa9t\xc3\xa9 \xe2\x9c\x88 \xf0\x9f\x9a\x81",
                                          "line\nbreak\ttab\\",
                                          std::string(100000, 'x')};
  {
    auto s = open();
    for (size_t i = 0; i < ints.size(); ++i) s->setInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) s->setFloat("float" + std::to_string(i), floats[i]);
    // NaN is unequal to itself, so it stays out of the list and is checked with isnan.
    s->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    // Awkward text as both keys and values.
    for (size_t i = 0; i < texts.size(); ++i) {
      s->setString("text" + std::to_string(i), texts[i]);
      s->setInt(texts[i], static_cast<int>(i));
    }
    s->save();
  }
  auto s = open();
  for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s->getInt("int" + std::to_string(i)), ints[i]);
  for (size_t i = 0; i < floats.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(s->getFloat("float" + std::to_string(i))),
              std::bit_cast<uint32_t>(floats[i]))
        << floats[i];
  }
  EXPECT_EQ(s->kindOf("nan"), Kind::Float);
  EXPECT_TRUE(std::isnan(s->getFloat("nan")));
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(s->getString("text" + std::to_string(i)), texts[i]);
    // The default -1 tells a lost key from the valid index 0.
    EXPECT_EQ(s->getInt(texts[i], -1), static_cast<int>(i)) << texts[i].substr(0, 40);
  }
}

TEST_F(StoreTest, KeysAreCaseSensitive) {
  // Two keys differ in the case of one letter and some are prefixes of others, so a lookup that
  // folds case or matches by prefix finds the wrong number.
  const std::vector<std::pair<std::string, int>> keys = {
      {"Controller", 1}, {"control", 2}, {"controllerType", 3}, {"controller", 4}};
  {
    auto s = open();
    for (const auto& [k, v] : keys) s->setInt(k, v);
    for (const auto& [k, v] : keys) EXPECT_EQ(s->getInt(k), v) << k;
    s->setString("controller", "touch");
    EXPECT_EQ(s->getInt("Controller"), 1);
    EXPECT_FALSE(s->hasKey("CONTROLLER"));
    s->save();
  }
  auto s = open();
  EXPECT_EQ(s->getInt("Controller"), 1);
  EXPECT_EQ(s->getInt("control"), 2);
  EXPECT_EQ(s->getInt("controllerType"), 3);
  EXPECT_EQ(s->getString("controller"), "touch");
  EXPECT_FALSE(s->hasKey("CONTROLLER"));
}

TEST_F(StoreTest, DeleteAllThenSaveIsPersisted) {
  {
    auto s = open();
    s->setInt("a", 1);
    s->setString("b", "two");
    s->save();
    // The deletion has to reach the disk with the next save, together with the later write of `c`;
    // otherwise `a` and `b` would return on reopening.
    s->deleteAll();
    EXPECT_FALSE(s->hasKey("a"));
    EXPECT_FALSE(s->hasKey("b"));
    s->setFloat("c", 3.f);
    s->save();
  }
  auto s = open();
  EXPECT_FALSE(s->hasKey("a"));
  EXPECT_FALSE(s->hasKey("b"));
  EXPECT_EQ(s->getFloat("c"), 3.f);
  EXPECT_EQ(s->file(), dbFile());
}

TEST_F(StoreTest, CleanShutdownKeepsUnsavedWrites) {
  open()->setInt("late", 42);  // destroyed at once, without save()
  EXPECT_EQ(open()->getInt("late"), 42);
}

// Each case leaves something in the store's folder before the store opens it.
struct Damage {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture; all they are given is the
  // folder.
  void (*apply)(const fs::path& dir);
  bool movedAside;  // the store must set prefs.db aside and start empty
  bool keptSaved;   // "kept" = 1 must still be readable
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class StoreRecoveryTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoreRecoveryTest, OpensAndWorksAfterDamage) {
  const Damage& d = GetParam();
  d.apply(dir_);
  // Taken before the store opens, so each case must leave a prefs.db behind. The file set aside
  // must have this same size, which shows that it was kept whole.
  const uintmax_t damagedSize = fs::file_size(dbFile());
  {
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->file(), dbFile()) << "fell back to memory instead of starting fresh";
    const auto aside = movedAside();
    ASSERT_EQ(aside.size(), d.movedAside ? 1u : 0u);
    if (d.movedAside) {
      EXPECT_EQ(fs::file_size(aside[0]), damagedSize);
    }
    EXPECT_EQ(s->getInt("kept"), d.keptSaved ? 1 : 0);
    for (const char* odd : {"future", "big", "nostr"}) EXPECT_FALSE(s->hasKey(odd)) << odd;
    s->setInt("fresh", 9);
    s->save();
  }
  // The second open shows that the replacement file works: the new value is there and nothing more
  // is set aside.
  auto s = open();
  EXPECT_EQ(s->getInt("fresh"), 9);
  EXPECT_EQ(s->getInt("kept"), d.keptSaved ? 1 : 0);
  EXPECT_EQ(movedAside().size(), d.movedAside ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Store, StoreRecoveryTest,
    ::testing::Values(
        Damage{"garbage",
               [](const fs::path& dir) {
                 writeBytes(dir / "prefs.db", std::string(5000, 'Z') + "not a database");
               },
               true, false},
        Damage{"header_then_garbage",
               [](const fs::path& dir) {
                 // The length 16 is needed to keep the closing zero byte of SQLite's file
                 // signature; 15 characters come before it.
                 std::string bytes("SQLite format 3\0", 16);
                 for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 131) & 0xff);
                 writeBytes(dir / "prefs.db", bytes);
               },
               true, false},
        Damage{"truncated",
               [](const fs::path& dir) {
                 saveSample(dir);
                 // The start of the file stays intact, and the extra 100 bytes put the cut inside
                 // a page, not on a boundary.
                 fs::resize_file(dir / "prefs.db", fs::file_size(dir / "prefs.db") / 2 + 100);
               },
               true, false},
        Damage{"other_table_layout",
               [](const fs::path& dir) {
                 // A valid database whose `prefs` table has other columns: the store sets it aside
                 // and does not convert it, so `kept` is lost here.
                 rawSql(
                     dir / "prefs.db",
                     "CREATE TABLE prefs(name TEXT, value); INSERT INTO prefs VALUES('kept', 1)");
               },
               true, false},
        Damage{"empty_file_is_a_new_store",
               [](const fs::path& dir) { writeBytes(dir / "prefs.db", ""); }, false, false},
        Damage{"unreadable_rows_are_skipped",
               [](const fs::path& dir) {
                 saveSample(dir);
                 // Three rows the store can't use, among good ones: `future` has 9 in its second
                 // column, `big` holds 99999999999, above INT_MAX (2147483647), and `nostr` has
                 // NULL in each value column. `kept` must still load.
                 rawSql(dir / "prefs.db",
                        "INSERT INTO prefs VALUES('future', 9, 1, NULL, NULL);"
                        "INSERT INTO prefs VALUES('big', 1, 99999999999, NULL, NULL);"
                        "INSERT INTO prefs VALUES('nostr', 3, NULL, NULL, NULL)");
               },
               false, true},
        Damage{"garbage_wal_beside_good_file",
               [](const fs::path& dir) {
                 saveSample(dir);
                 // Written after saveSample has closed its store, since SQLite looks at a -wal
                 // file when the database is next opened; one without a valid header has to be
                 // ignored.
                 writeBytes(dir / "prefs.db-wal", std::string(4096, 'w'));
               },
               false, true}),
    rwtest::ByName());

TEST_F(StoreTest, UnusableLocationRunsInMemory) {
  writeBytes(dir_ / "plain_file", "x");
  const std::vector<fs::path> folders = {
      dir_ / "plain_file" / "sub",  // the folder can't be created
      dir_ / "dbdir",               // prefs.db is a directory: can't be opened, must not be moved
  };
  fs::create_directories(dir_ / "dbdir" / "prefs.db");
  for (const fs::path& folder : folders) {
    auto s = SettingsStore::open(folder);
    ASSERT_TRUE(s) << folder;
    EXPECT_TRUE(s->file().empty()) << folder;
    s->setInt("a", 3);
    s->setString("b", "kept for the session");
    s->save();
    EXPECT_EQ(s->getInt("a"), 3);
    EXPECT_EQ(s->getString("b"), "kept for the session");
    s->deleteAll();
    EXPECT_FALSE(s->hasKey("a"));
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "dbdir" / "prefs.db"));
}

// Permission bits don't stop root, so under root the store opens in a child that has dropped
// to an unprivileged user: a read-only folder then really is one.
struct ReadOnlyCase {
  const char* name;
  fs::perms folder, file;
  bool userOwnsFolder;  // the folder itself is writable to the user; only prefs.db is not
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class StoreReadOnlyTest : public StoreTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(StoreReadOnlyTest, SavedValuesStayReadable) {
  const ReadOnlyCase& c = GetParam();
  {
    auto s = open();
    s->setInt("dollor", 5000);
    s->setString("name", "pilot");
  }
  const bool root = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (root && c.userOwnsFolder) {
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(dbFile(), c.file);
  fs::permissions(dir_, c.folder);

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    // The group goes first, because after setuid the process may no longer change it. Status 3
    // makes the parent skip the test.
    if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
    auto s = SettingsStore::open(dir_);
    s->setInt("written", 1);
    s->save();
    const std::string report = std::to_string(s->getInt("dollor")) + " " + s->getString("name") +
                               " " + (s->file().empty() ? "memory" : "file");
    // Closes the store first, so that anything it would write on destruction is in place before
    // the second open looks for it.
    s.reset();
    const bool reopened = SettingsStore::open(dir_)->hasKey("written");
    const std::string line = report + (reopened ? " kept" : " dropped");
    // _exit keeps the child out of TearDown, which would delete the folder while the parent still
    // needs it.
    _exit(write(out[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 4);
  }
  close(out[1]);
  char buf[256] = {};
  const ssize_t n = read(out[0], buf, sizeof buf - 1);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // An ordinary user can't remove files from a folder without write permission, so TearDown
  // depends on this.
  fs::permissions(dir_, fs::perms::owner_all);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "5000 pilot memory dropped");
  EXPECT_EQ(open()->getInt("dollor"), 5000) << "the saved file must come through untouched";
}

constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kReadOnlyFolder =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// In the second case the file is writable, but SQLite can't create its journal or -wal file beside
// it. In the third the folder mode is 0755 and it is the file that blocks writing.
INSTANTIATE_TEST_SUITE_P(
    Store, StoreReadOnlyTest,
    ::testing::Values(ReadOnlyCase{"read_only_folder_and_file", kReadOnlyFolder, kReadOnly, false},
                      ReadOnlyCase{"read_only_folder_writable_file", kReadOnlyFolder,
                                   fs::perms::all, false},
                      ReadOnlyCase{"read_only_file_in_own_folder",
                                   kReadOnlyFolder | fs::perms::owner_write, kReadOnly, true}),
    rwtest::ByName());

TEST_F(StoreTest, WritesBlockedByAnotherWriterLandAtALaterSave) {
  auto s = open();
  s->setInt("a", 1);
  s->save();

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dbFile().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would put that off until the first
  // write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  s->setInt("a", 3);  // can't take the write lock: kept in memory
  s->setInt("b", 2);
  s->setString("c", "x");
  EXPECT_EQ(s->getInt("a"), 3);
  s->save();  // still locked: must not commit a partial table
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(open()->getInt("a"), 1);

  s->save();
  // `s` is still open, so the values come from the save() above and not from its destructor.
  auto reader = open();
  EXPECT_EQ(reader->getInt("a"), 3);
  EXPECT_EQ(reader->getInt("b"), 2);
  EXPECT_EQ(reader->getString("c"), "x");
}

TEST(StoreFolderTest, DefaultFolderFollowsXdg) {
  // Copies the value, as setenv may invalidate the pointer from getenv, and keeps unset apart from
  // empty.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");

  setenv("HOME", "/home/pilot", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  // EXPECT, not ASSERT, so that a failed check still reaches the restore calls.
  EXPECT_EQ(SettingsStore::defaultFolder(), fs::path("/data/xdg/rotorwing"));
  // An empty or relative XDG_DATA_HOME counts as unset, and the path under HOME is used.
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(SettingsStore::defaultFolder(), fs::path("/home/pilot/.local/share/rotorwing"));
  setenv("XDG_DATA_HOME", "relative/dir", 1);
  EXPECT_EQ(SettingsStore::defaultFolder(), fs::path("/home/pilot/.local/share/rotorwing"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SettingsStore::defaultFolder(), fs::path("/home/pilot/.local/share/rotorwing"));

  auto restore = [](const char* name, const std::optional<std::string>& v) {
    v ? setenv(name, v->c_str(), 1) : unsetenv(name);
  };
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

// [SECTION] Killed processes. Children use only the store and write(), then die or _exit.

using StoreCrashTest = StoreTest;

TEST_F(StoreCrashTest, KillDropsOnlyUnsavedWrites) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto s = SettingsStore::open(dir_);
    s->setInt("a", 1);
    s->setString("s", "saved");
    s->save();
    s->deleteAll();
    s->setInt("a", 2);
    s->setInt("b", 5);
    // SIGKILL can't be handled, so no destructor runs, and the deletion and the writes after it
    // stay unsaved.
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  auto s = open();
  EXPECT_EQ(s->getInt("a"), 1);
  EXPECT_EQ(s->getString("s"), "saved");
  EXPECT_FALSE(s->hasKey("b"));
  EXPECT_TRUE(movedAside().empty());
}

TEST_F(StoreCrashTest, KillAtRandomMomentsNeverLosesASave) {
  // The fixed seed repeats the delays, 0.2 to 8 ms; where the kill lands still depends on
  // scheduling.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayUs(200, 8000);
  int floor = 0;  // highest value known to be saved
  int reportedSaves = 0;
  for (int round = 0; round < 30; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto s = SettingsStore::open(dir_);
      int n = s->getInt("counter");
      for (;;) {
        ++n;
        s->setInt("counter", n);
        // Varying sizes so saves touch different pages and the WAL gets checkpointed.
        s->setString("note" + std::to_string(n % 7),
                     std::string(static_cast<size_t>(n % 900), 'n'));
        s->save();
        // Reports after save() has returned, so the parent may treat each number it reads as
        // saved.
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(2);
      }
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone and its file locks are released before the store is
    // opened again.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited on its own: " << status;

    std::optional<int> last;
    int v = 0;
    // Numbers still in the pipe outlive the child; the loop ends at end of file because the parent
    // closed its write end. `last` stays empty when no save was reported.
    while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) {
      last = v;
      ++reportedSaves;
    }
    close(fds[0]);

    auto s = open();
    ASSERT_EQ(s->file(), dbFile());
    const int counter = s->getInt("counter");
    // For example, with floor 40 and a last report of 43, the counter must be 43 or 44; with no
    // report it must be 40 or 41.
    const int saved = last ? std::max(*last, floor) : floor;
    // The child may have committed one more save than it got to report.
    EXPECT_GE(counter, saved) << "round " << round;
    EXPECT_LE(counter, saved + 1) << "round " << round;
    floor = counter;
    ASSERT_TRUE(movedAside().empty()) << "round " << round;
  }
  // Guards against a pass in which each child died before it could report a save.
  EXPECT_GT(reportedSaves, 0);
}

}  // namespace
