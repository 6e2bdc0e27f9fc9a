#pragma once
// Where tests find their own files and the game's content, and folders of their own.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/World.h"
#include "engine/scene/Content.h"

namespace rwtest {

// A committed file under tests/fixtures/ (scripts, tables, scenes).
// The source tree (defined in paths.cpp, the one test file compiled with its path).
std::filesystem::path sourceRoot();
std::string fixturePath(const std::string& name);

// The content folder the game itself opens (RW_CONTENT_DIR, else the source tree's), or an
// entry inside it.
inline std::filesystem::path contentPath(const std::string& entry = "") {
  const std::filesystem::path root = rw::Content::defaultRoot();
  return entry.empty() ? root : root / entry;
}

// Loads the shipped scene `name` (say "03Mission") into `w` from the game's content, as the
// game does, for tests that look at shipped content; the hand-off picks the level.
inline void loadShippedScene(rw::World& w, const std::string& name) {
  auto& content = w.system<rw::Content>();
  content.open(contentPath());
  w.setSceneSource(&content);
  w.loadSceneNow(content.sceneIndex(name));
}

namespace detail {
// A path under the temporary folder no other test process or earlier call uses.
inline std::filesystem::path scratch(const std::string& what) {
  static int serial = 0;
  return std::filesystem::temp_directory_path() /
         ("rw_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
}
}  // namespace detail

// A folder of its own for a test (a profile kept across runs, files a run reads), removed with
// the object.
class TempDir {
 public:
  explicit TempDir(const std::string& what = "dir") : path_(detail::scratch(what)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace rwtest
