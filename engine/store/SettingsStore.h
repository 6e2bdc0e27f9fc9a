#pragma once
// Persistent typed settings: 32-bit ints, floats and strings by case-sensitive key, kept in
// `<folder>/prefs.db` (SQLite, WAL journal).
//
// Contract:
// - Single-threaded: create, use and destroy a store on one thread (the main loop).
// - Reads are served from a cache loaded at open and never touch the disk, so reading a key
//   every frame is fine. Reading a key that is missing or holds another type returns `def`.
// - Writes go to the cache at once and into one open transaction on disk; save() commits it.
//   A process killed at any moment loses at most the writes since the last save(), never a saved
//   value and never the file. (synchronous=NORMAL: a power cut may also drop the last few saves,
//   still without damaging the file.) Writing the value a key already holds costs nothing.
// - The destructor calls save(): a clean shutdown keeps everything written.
// - Nothing here throws for disk trouble. A damaged prefs.db is moved aside to
//   `prefs.db.bad-<unix time>` (with its -wal/-shm files) and a fresh one is started. A saved file
//   that can be read but not written (a read-only folder or file) still gives its values. If it
//   can't be written, or the folder or file can't be used at all, the store runs in memory only:
//   values written are kept for the session and lost at exit, and file() is empty. Disk errors
//   while writing are logged; the cache stays authoritative and the next save() rewrites the whole
//   table from it.
// - While writes are pending (between the first write and save()) the store holds SQLite's write
//   lock on the file: other writers of the same file wait until save().
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

namespace rw {

class SettingsStore {
 public:
  enum class Kind { None, Int, Float, String };

  // Creates `folder` if needed. Never returns null and never throws for a bad or unusable file.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& folder);

  // `$XDG_DATA_HOME/rotorwing` when that is set to an absolute path, else
  // `$HOME/.local/share/rotorwing`.
  static std::filesystem::path defaultFolder();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0.f) const;
  std::string getString(const std::string& key, const std::string& def = "") const;

  // Writing a key that holds another type replaces it.
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);

  bool hasKey(const std::string& key) const;
  Kind kindOf(const std::string& key) const;

  // Removes every key; like any write, made durable by the next save().
  void deleteAll();
  // Commits the writes since the last save. Cheap when nothing is pending.
  void save();

  // The database file, or an empty path when the store runs in memory only.
  std::filesystem::path file() const { return file_; }

 private:
  using Value = std::variant<int, float, std::string>;
  struct Db;
  struct Loader;

  SettingsStore();
  void put(const std::string& key, Value value);

  std::unordered_map<std::string, Value> values_;
  std::unique_ptr<Db> db_;  // null when in memory only
  std::filesystem::path file_;
};

}  // namespace rw
