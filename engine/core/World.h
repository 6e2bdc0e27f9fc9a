#pragma once
// The World runs one game: the active scene's objects, the objects kept across scene loads, the
// template store, the frame clock, delayed calls and timed sequences, and the engine systems
// (physics, input, UI, audio) that register with it. One thread: everything here is called from
// the main loop, and hooks may call back into the World freely.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

namespace rw {

// An engine subsystem stepped by the World. Hooks run in frame order.
class System {
 public:
  virtual ~System() = default;
  virtual void beginFrame() {}                    // after input, before any step
  virtual void fixedStep(float dt) { (void)dt; }  // after the behaviours' fixed steps
  virtual void beforeOverlay() {}                 // overlay draw lists start empty here
  virtual void endFrame() {}                      // after destroys and scene loads
  virtual void sceneUnloaded() {}                 // the old scene's objects are gone
};

// Where scenes come from: the content loader implements it; tests can use their own.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual int sceneCount() const = 0;
  virtual std::string sceneName(int index) const = 0;
  virtual int sceneIndex(std::string_view name) const = 0;  // -1 when unknown
  // Builds the scene's objects into the world (between beginBuild and endBuild); throws
  // ContentError on a bad file.
  virtual void build(World& world, int index) = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the main loop runs; set by the constructor, cleared by the destructor.
  static World* current() { return current_; }

  // [SECTION] Frame
  // Runs one frame of unscaledDt seconds of real (or simulated) time.
  void frame(double unscaledDt);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // Draws of one purpose come from a stream of their own, all seeded from the run's seed: how
  // often effects or unit choices draw (which can hang on the frame rate) never moves the draws
  // that lay out the mission.
  enum class RandomStream { World, Units, Effects, Count };
  Random& random(RandomStream s = RandomStream::World) { return random_[static_cast<int>(s)]; }
  void reseedRandom(uint64_t seed);
  // Reports the application going to the background (true) or back (false) to every behaviour.
  void applicationPause(bool paused);
  void applicationQuit();

  template <class S>
  S& system() {
    // Components ask for their systems every frame: a slot per type, not a hash of its name.
    const size_t slot = systemSlot<S>();
    if (slot < systemBySlot_.size() && systemBySlot_[slot])
      return *static_cast<S*>(systemBySlot_[slot]);
    auto it = systems_.find(typeid(S));
    S* found = it != systems_.end() ? static_cast<S*>(it->second.get()) : nullptr;
    if (!found) {
      auto s = std::make_unique<S>(*this);
      found = s.get();
      systemOrder_.push_back(found);
      systems_.emplace(typeid(S), std::move(s));
    }
    S& ref = *found;
    if (!tearingDown_) {
      if (slot >= systemBySlot_.size()) systemBySlot_.resize(slot + 1, nullptr);
      systemBySlot_[slot] = &ref;
    }
    return ref;
  }
  template <class S>
  S* findSystem() const {
    const size_t slot = systemSlot<S>();
    if (slot < systemBySlot_.size() && systemBySlot_[slot])
      return static_cast<S*>(systemBySlot_[slot]);
    auto it = systems_.find(typeid(S));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }

  // [SECTION] Objects
  // A new, active, empty object in the active scene (under parent if given).
  Object* createObject(std::string name, Object* parent = nullptr);
  // An object of the template store: never created, updated or found; copied by instantiate().
  Object* createTemplate(std::string name, Object* parent = nullptr);
  // Deep copy: children, components and their described fields; references that point inside
  // the source are re-pointed to the copy's own objects. The copy's creation and enable hooks
  // run before this returns; its start hooks run later, after the caller has set fields.
  Object* instantiate(const Object& source, Object* parent = nullptr);
  Object* instantiate(const Object& source, Vec3 position, Quat rotation, Object* parent = nullptr);
  // A copy that stays in the template store (templates made of other templates).
  Object* copyTemplate(const Object& source, Object* parent = nullptr);
  // Removal at the end of this frame, or after delaySeconds of game time.
  void destroy(Object* object, float delaySeconds = 0);
  void destroy(Component* component, float delaySeconds = 0);
  // Moves a root object (or the root of its hierarchy) to the set kept across scene loads.
  void keepAcrossLoads(Object* object);

  // [SECTION] Finding. Only active objects, of the scene and of the kept set; never templates.
  Object* find(std::string_view nameOrPath) const;
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    std::vector<Component*> found;
    ofType(&typeid(T), &isA<T>, nullptr, true, found);
    return found.empty() ? nullptr : componentAs<T>(found.front());
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<Component*> found;
    ofType(&typeid(T), &isA<T>, nullptr, false, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(componentAs<T>(c));
    return out;
  }
  Component* findComponent(const TypeInfo& type) const;
  // Visits active objects depth-first, kept set first; stop by returning false.
  void forEachActive(const std::function<bool(Object&)>& fn) const;
  // Visits every live object of the scene and kept set, active or not.
  void forEachObject(const std::function<void(Object&)>& fn) const;
  // Scene roots (not the kept set), in order.
  const std::vector<Object*>& sceneRoots() const { return sceneRoots_; }
  const std::vector<Object*>& keptRoots() const { return keptRoots_; }
  // Resolves "Root/Child" among scene roots then kept roots, active or not. Null if missing.
  Object* objectAtPath(std::string_view path) const;

  // [SECTION] Scenes
  void setSceneSource(SceneSource* source) { sceneSource_ = source; }
  SceneSource* sceneSource() const { return sceneSource_; }
  // Requests a load at the end of the frame (a later request in the same frame wins).
  void loadScene(int buildIndex);
  bool loadScene(std::string_view name);  // false when the name is unknown
  void reloadScene() { loadScene(activeSceneIndex_); }
  // Loads at once; throws ContentError. For start-up and tests, never from inside a hook.
  void loadSceneNow(int buildIndex);
  int activeSceneIndex() const { return activeSceneIndex_; }
  const std::string& activeSceneName() const { return activeSceneName_; }
  // Called by scene builders: objects added between these run no hooks until endBuild, which
  // gives every new active object its creation and enable hooks, in hierarchy order.
  void beginBuild();
  void endBuild();

  // [SECTION] Delayed calls and sequences (also through Component's shortcuts).
  // owner may be null; a call with an owner is dropped when the owner is destroyed.
  TimerId schedule(Component* owner, float delaySeconds, float repeatSeconds,
                   std::function<void()> fn, std::string name = {}, bool unscaled = false);
  void cancelTimer(TimerId id);
  void cancelTimers(const Component* owner, std::string_view name);  // empty name: all of owner's
  bool hasTimer(const Component* owner, std::string_view name) const;
  SequenceId startSequence(Component* owner, Sequence sequence);
  void stopSequence(SequenceId id);
  void stopSequences(const Component* owner);
  size_t runningSequenceCount() const;

  // Engine-internal lifecycle entry points.
  void componentAdded(Component& c);
  void componentEnabledChanged(Component& c);
  void objectActiveChanged(Object& o, bool wasActiveInHierarchy);

 private:
  struct Timer {
    TimerId id;
    double due;
    double repeat;
    bool unscaled;
    HandleId owner;
    std::string name;
    std::function<void()> fn;
  };
  struct RunningSequence {
    SequenceId id;
    HandleId owner;
    Sequence::Handle root;
    bool dead = false;
  };
  enum Hook { kUpdate = 0, kFixed = 1, kLate = 2, kOverlay = 3 };
  friend class Object;
  friend class Tag;
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  // [SECTION] Tag index (every object, templates included; finds filter)
  void indexTag(Object& o);
  void unindexTag(Object& o);
  // The objects with this tag a find may return, in the order forEachActive meets them.
  // Cached until the structure changes.
  void tagged(std::string_view tag, bool firstOnly, std::vector<Object*>& out) const;
  void taggedNow(std::string_view tag, std::vector<Object*>& out) const;
  bool walkOrder(const Object& o, std::vector<uint32_t>& key) const;
  // Sorts objects or components as a scan of the scene meets them (objects it cannot reach are
  // dropped); placeOf breaks ties between items of one object.
  template <class T, class PlaceOf>
  void inWalkOrder(std::vector<T*>& items, PlaceOf placeOf) const;

  // [SECTION] Type index: live components by exact type (templates included; finds filter).
  // A find asks each exact type once whether it is a T and keeps the answer.
  using TypeTest = bool (*)(const void* arg, const Component* c);
  template <class T>
  static bool isA(const void*, const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
  // Bumped by every change that can alter what a find returns (objects made, destroyed,
  // (de)activated, moved in the hierarchy or retagged; components added or removed).
  void structureChanged() { ++structure_; }
  // Bumped by the changes among those that can reorder objects a find has met (a move in the
  // hierarchy, a keep across loads, an unload). Made objects go after their siblings and
  // destroyed ones leave the rest in order, so neither reorders.
  void orderChanged() { ++order_; }
  void indexComponent(Component& c);
  void unindexComponent(Component& c);
  // The active components that pass test, in the order a scan of forEachActive would meet them
  // (object by object, each object's components in its own order). key names the test's cache.
  void ofType(const void* key, TypeTest test, const void* arg, bool firstOnly,
              std::vector<Component*>& out) const;
  // Visits the live components of the types that pass test, bucket by bucket.
  template <class F>
  void ofTypeLive(const void* key, TypeTest test, const void* arg, F&& visit) const;
  static bool live(const Component& c);  // not destroyed, not a template's, active
  void ofTypeNow(const void* key, TypeTest test, const void* arg,
                 std::vector<Component*>& out) const;

  void forEachSystem(const std::function<void(System&)>& fn);
  template <class T>
  void destroyLater(T* target, float delay);
  Object* newObject(std::string name, Object* parent, bool asTemplate);
  void activateTree(Object& o);
  void deactivateTree(Object& o);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void queueStart(Component& c);
  void flushStarts();
  void addToLists(Component& c);
  void removeFromLists(Component& c);
  void runList(Hook hook);
  void compactList(Hook hook);
  void runTimers();
  void runSequences(bool endOfFrame);
  void sweepSequences();
  void processDestroys();
  void destroyNow(Object& o);
  void destroyNow(Component& c);
  void runDestroyHooks(Object& o);
  void releaseTree(Object& o);
  void releaseComponent(Component& c);
  void unloadScene();
  Object* copyTree(const Object& source, Object* parent, bool asTemplate, const Vec3* position,
                   const Quat* rotation);
  Object* cloneTree(const Object& src, Object* parent, std::unordered_map<uint32_t, HandleId>& map);
  std::vector<Object*>& rootListOf(const Object& o);

  static World* current_;

  Time time_;
  Random random_[static_cast<int>(RandomStream::Count)];
  int64_t gameFrames_ = 0;
  double gameClock_ = 0, realClock_ = 0;

  std::vector<Object*> sceneRoots_, keptRoots_, templateRoots_;
  std::vector<Component*> lists_[4];
  int tombstones_[4] = {0, 0, 0, 0};
  std::vector<HandleId> startQueue_;
  std::vector<HandleId> destroyQueue_;
  int building_ = 0;
  std::vector<Object*> builtRoots_;

  std::vector<Timer> timers_;
  TimerId nextTimer_ = 1;
  std::vector<RunningSequence> sequences_;
  SequenceId nextSequence_ = 1;
  int resuming_ = 0;

  SceneSource* sceneSource_ = nullptr;
  int activeSceneIndex_ = -1;
  std::string activeSceneName_;
  int pendingScene_ = -1;

  std::unordered_map<std::string, std::vector<Object*>, TagHash, std::equal_to<>> tagged_;
  mutable std::vector<uint32_t> scratchKey_;
  uint64_t structure_ = 1;
  uint64_t order_ = 1;
  struct FindCache {
    uint64_t structure = 0;
    uint64_t order = 0;
    std::vector<Object*> objects;
    std::vector<Component*> components;
    std::vector<HandleId> ids;  // of the answer's items: a pointer may be reused once they die
  };
  // After a structure change that reordered nothing: the cached answer without the items that
  // no longer pass, when that leaves exactly the `passing` items the index now offers (nothing
  // new passes). The answer keeps its order; false when it must be found again.
  template <class T, class Passes>
  static bool shrinkAnswer(FindCache& cache, std::vector<T*>& items, size_t passing, Passes passes);
  mutable std::unordered_map<std::string, FindCache, TagHash, std::equal_to<>> tagFinds_;
  mutable std::unordered_map<const void*, FindCache> typeFinds_;
  std::unordered_map<const TypeInfo*, uint32_t> bucketOf_;
  std::vector<std::vector<Component*>> buckets_;
  mutable std::unordered_map<const void*, std::vector<int8_t>> typeVerdicts_;  // per bucket
  std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
  static size_t nextSystemSlot();
  template <class S>
  static size_t systemSlot() {
    static const size_t slot = nextSystemSlot();
    return slot;
  }
  std::vector<System*> systemBySlot_;  // by systemSlot<S>(); empty while systems are torn down
  bool tearingDown_ = false;
  std::vector<System*> systemOrder_;
};

// Visits root and every descendant, active or not.
void visitTree(Object& root, const std::function<void(Object&)>& fn);

// The current world (see World::current()).
inline World& world() { return *World::current(); }
inline const Time& time() { return World::current()->time(); }

// For behaviours that must exist once across scene loads: the first one keeps itself, any later
// copy destroys its own object. Returns false for the copy, which should do nothing more.
template <class T>
bool keepSingleton(Weak<T>& instance, T* self) {
  if (instance && instance.get() != self) {
    self->world().destroy(&self->object());
    return false;
  }
  instance = self;
  self->world().keepAcrossLoads(&self->object());
  return true;
}

}  // namespace rw
