#pragma once
// Shared plumbing of the render assets loaded by content path (materials, models).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Reflection.h"
#include "engine/scene/ContentJson.h"

namespace rw::assets {

// Reads described fields out of a standalone asset file. Asset files hold no object references.
class DocContext : public ReadContext {
 public:
  explicit DocContext(const ContentDoc& doc) : doc_(doc) { line = lineOf(doc.root); }
  Object* resolve(const std::string& path) override {
    contentFail(doc_, line, "object reference \"" + path + "\" is not allowed in an asset file");
  }
  [[noreturn]] void fail(const std::string& message) override { contentFail(doc_, line, message); }

 private:
  const ContentDoc& doc_;
};

// Asset path checks shared by the loaders: non-empty, relative, no "..".
bool validAssetPath(const std::string& path);

void logError(const std::string& message);

// Loaded assets by file, kept for the run. A file that failed keeps its error: load() throws it
// again, find() logs it once and returns null. Main thread only.
template <class T>
class AssetCache {
 public:
  template <class F>
  std::shared_ptr<const T> load(const std::string& key, F&& loader) {
    Entry& e = entry(key, loader);
    if (e.error) throw *e.error;
    return e.value;
  }
  template <class F>
  std::shared_ptr<const T> find(const std::string& key, F&& loader) {
    Entry& e = entry(key, loader);
    if (e.error && !e.logged) {
      e.logged = true;
      logError(e.error->what());
    }
    return e.value;
  }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    std::shared_ptr<const T> value;
    std::optional<ContentError> error;
    bool logged = false;
  };
  template <class F>
  Entry& entry(const std::string& key, F& loader) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      Entry e;
      try {
        e.value = std::make_shared<const T>(loader());
      } catch (const ContentError& err) {
        e.error = err;
      }
      it = entries_.emplace(key, std::move(e)).first;
    }
    return it->second;
  }
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace rw::assets
