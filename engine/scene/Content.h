#pragma once
// The game's content folder: the build order of scenes (scenes/build.json), scene files
// (scenes/NAME.json) and templates loaded by path (resources/PATH.json).
//
// Object entry (scene objects, template roots, children):
//   { "name": "Tank", "tag": "tank", "layer": "enemy", "active": true,
//     "position": [0, 0, 10], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Spinner", "Speed": 45, "Target": "Base/Turret" } ],
//     "children": [ ... ] }
// Template instance: { "template": "Bullets/BulletForEnemy", ...any of the keys above... } where
// "components" entries change the root's component of that type (or add one), "children" add
// children, and "override": { "Child/Path": { partial entry } } changes objects inside the copy.
// References are object paths from a root of the same file ("Base/Turret").
//
// Every error stops the load with ContentError "file:line: what is wrong".
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/ContentJson.h"

namespace rw {

class Content : public System, public SceneSource {
 public:
  explicit Content(World& world);

  // Reads the build order; throws ContentError.
  void open(const std::filesystem::path& root);
  const std::filesystem::path& root() const { return root_; }
  // The folder shipped with the build: $RW_CONTENT_DIR, else an installed game's (beside its
  // binary, share/rotorwing/content), else the source tree's content/.
  static std::filesystem::path defaultRoot();
  // Where assets named by content path are read: the folder `world`'s Content system opened,
  // else defaultRoot() (no world, or nothing opened yet).
  static std::filesystem::path rootOf(const World* world);
  // How errors name root/relative: "content/relative", or the real path when the folder is
  // the one RW_CONTENT_DIR chose (a player's own folder is not the shipped content/).
  static std::string displayName(const std::filesystem::path& root, const std::string& relative);

  // SceneSource
  int sceneCount() const override { return static_cast<int>(scenes_.size()); }
  std::string sceneName(int index) const override;
  int sceneIndex(std::string_view name) const override;
  void build(World& world, int index) override;

  // Keep each scene's parsed file for the rest of the run, so loading a scene again only builds
  // it. The headless simulator does (its missions load the mission scene twice); the desktop
  // game does not, since the menu's tree would cost memory for the whole session. Edits to a
  // scene file made during the run are not seen while on.
  void keepParsedScenes(bool keep);

  // A template by path ("Bullets/BulletForEnemy"), loaded once and kept for the run.
  // Throws ContentError on a bad or missing file.
  Object& loadTemplate(const std::string& path);
  // The same for game code: logs the error and returns null instead of throwing.
  Object* tryLoadTemplate(const std::string& path);

  // Scene-level blocks ("settings": { "render": {...} }) are handed to whoever registered them.
  using SettingsHandler = std::function<void(const Json& value, ReadContext& ctx)>;
  static void addSettingsHandler(std::string key, SettingsHandler handler);

  // Builds the objects of one parsed file under `parent` (null: scene roots or template roots).
  // Exposed for tests and tools.
  std::vector<Object*> buildObjects(const ContentDoc& doc, const Json& list, bool asTemplates);

 private:
  struct Pending;
  Object* buildEntry(const ContentDoc& doc, const Json& entry, Object* parent, bool asTemplate,
                     std::vector<Pending>& pending);
  void applyEntry(const ContentDoc& doc, const Json& entry, Object& o,
                  std::vector<Pending>& pending, bool isInstance);
  void applyPending(const ContentDoc& doc, std::vector<Pending>& pending,
                    const std::vector<Object*>& roots);

  World& world_;
  std::filesystem::path root_;
  std::vector<std::string> scenes_;
  std::map<std::string, Object*> templates_;
  bool keepScenes_ = false;
  std::map<int, std::shared_ptr<const ContentDoc>> scenesParsed_;
  std::vector<std::string> loading_;  // templates being loaded, to catch cycles
};

// Game-side shortcut: the current world's template by path, or null (logged).
Object* loadTemplate(const std::string& path);

}  // namespace rw
