/*
 * Runs the game world's frame loop and owns the objects, components, timers and sequences that
 * live in it. A frame advances the clocks, flushes starts, takes fixed steps, runs the update,
 * late and overlay hooks with timers and sequences between them, then carries out queued destroys
 * and a pending scene load. Objects and components refer to each other by handle, so queued work
 * can check that its target still exists. Lists that hooks may change in mid-pass are marked or
 * copied first and compacted later. Finds are answered from caches, which are checked against
 * structure and order counters.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace rw {

// The latest world constructed or stepped: the constructor and frame() both set it. A world's
// destructor clears it only when it still points to that world.
World* World::current_ = nullptr;

// Depth-first with an explicit stack, parent before children, but siblings come last to first,
// unlike forEachActive. Children are read after fn returns, so fn may change the list of the
// object it was given.
void visitTree(Object& root, const std::function<void(Object&)>& fn) {
  std::vector<Object*> stack{&root};
  while (!stack.empty()) {
    Object* x = stack.back();
    stack.pop_back();
    fn(*x);
    for (Object* k : x->children()) stack.push_back(k);
  }
}

namespace {
constexpr int kMaxFixedStepsPerFrame = 8;  // a stalled frame never snowballs into more
// The mask for one hook in a component's missing_ set: hook 2 gives 1 << 2 = 4. A set bit keeps
// the component out of that hook's list.
constexpr uint8_t hookBit(int h) { return static_cast<uint8_t>(1u << h); }

// A cached find's answer: all of it, or its first.
template <class T>
void answer(const std::vector<T*>& all, bool firstOnly, std::vector<T*>& out) {
  out.clear();
  if (!firstOnly)
    out = all;
  else if (!all.empty())
    out.push_back(all.front());
}
}  // namespace

// The fixed seed of 1 makes the random streams start the same way in each run until reseedRandom
// is called with another.
World::World() {
  current_ = this;
  reseedRandom(1);
}

void World::reseedRandom(uint64_t seed) {
  // The world's stream keeps the plain seed; the others step away from it by a large odd constant.
  for (int i = 0; i < static_cast<int>(RandomStream::Count); ++i)
    random_[i].reseed(seed + 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(i));
}

World::~World() {
  // Scene objects first, then the kept set, then templates; hooks still see a whole world.
  for (auto* list : {&sceneRoots_, &keptRoots_}) {
    // Walks a copy, because a hook may create, move or keep roots and so change the list itself.
    auto roots = *list;
    for (Object* r : roots) runDestroyHooks(*r);
  }
  // Memory is freed only after the hooks of both sets have run, so a hook can still reach objects
  // in other trees. Templates are released here without hooks.
  for (auto* list : {&sceneRoots_, &keptRoots_, &templateRoots_}) {
    for (Object* r : *list) {
      releaseTree(*r);
      delete r;
    }
    list->clear();
  }
  for (auto& s : sequences_)
    if (s.root) s.root.destroy();
  sequences_.clear();
  // A system's destructor may still ask for another: the map answers, as it always did.
  tearingDown_ = true;
  systemBySlot_.clear();
  systems_.clear();
  if (current_ == this) current_ = nullptr;
}

// The counter is static, so it is shared between worlds and a number is not handed out twice.
size_t World::nextSystemSlot() {
  static size_t next = 0;
  return next++;
}

// [SECTION] Frame

void World::forEachSystem(const std::function<void(System&)>& fn) {
  // By index: a hook may create a system (the first widget makes the UI system).
  for (size_t i = 0; i < systemOrder_.size(); ++i) fn(*systemOrder_[i]);
}

// The order of phases is a contract with the hooks: starts come before the first update of a
// component, timers and sequences run between update and late, and destroyed objects stay in
// memory until the overlay hooks and end-of-frame sequences are done. A negative step counts as
// zero, so the clocks do not run backwards.
void World::frame(double unscaledDt) {
  current_ = this;
  if (unscaledDt < 0) unscaledDt = 0;
  const double scaled = unscaledDt * time_.timeScale_;
  time_.unscaledDeltaTime_ = static_cast<float>(unscaledDt);
  time_.deltaTime_ = static_cast<float>(scaled);
  time_.unscaledTime_ += unscaledDt;
  time_.time_ += scaled;
  // Running sequences hold pointers to these two copies and to gameFrames_, so they must be
  // current before any hook or wait reads them.
  realClock_ = time_.unscaledTime_;
  gameClock_ = time_.time_;
  ++time_.frameCount_;
  // Counts only frames that advance game time, which is what makes a nextFrame() wait hold while
  // the time scale is 0.
  if (scaled > 0) ++gameFrames_;

  forEachSystem([&](System& s) { s.beginFrame(); });
  flushStarts();

  time_.fixedAccumulator_ += scaled;
  int steps = 0;
  // Spends the saved-up game time in whole steps. With 0.05 s saved, two steps run and about 0.01
  // s is left for the next frame. The small tolerance keeps a sum that rounds just under a step
  // from losing it.
  while (time_.fixedAccumulator_ >= Time::kFixedStep - 1e-9 && steps < kMaxFixedStepsPerFrame) {
    time_.fixedAccumulator_ -= Time::kFixedStep;
    time_.fixedTime_ += Time::kFixedStep;
    // An earlier step may have created components; starting them here lets them join the fixed
    // list for this step.
    flushStarts();
    time_.inFixedStep_ = true;
    runList(kFixed);
    forEachSystem([&](System& s) { s.fixedStep(Time::kFixedStep); });
    time_.inFixedStep_ = false;
    ++steps;
  }
  // Drops the backlog of a long stall. After a 1 s frame, eight steps use 0.16 s and the remaining
  // 0.84 s is cut to one step, so the next frame does not have to run the rest.
  if (steps == kMaxFixedStepsPerFrame && time_.fixedAccumulator_ > Time::kFixedStep)
    time_.fixedAccumulator_ = Time::kFixedStep;

  flushStarts();
  runList(kUpdate);
  runTimers();
  runSequences(false);
  runList(kLate);
  forEachSystem([&](System& s) { s.beforeOverlay(); });
  runList(kOverlay);
  runSequences(true);

  // The one point in the frame where queued objects are freed. It precedes the scene load, so the
  // old scene's pending destroys are settled first.
  processDestroys();
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    // Cleared before loading, so a hook run by the load can request another scene for the next
    // frame.
    pendingScene_ = -1;
    try {
      loadSceneNow(index);
    } catch (const std::exception& e) {
      log::error("scene {} failed to load: {}", index, e.what());
    }
  }
  sweepSequences();
  forEachSystem([&](System& s) { s.endFrame(); });
}

void World::applicationPause(bool paused) {
  forEachActive([&](Object& o) {
    // By index, since a hook may add a component and move the vector's storage.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.created_ && !c.destroyed_) c.onApplicationPause(paused);
    }
    return true;
  });
}

void World::applicationQuit() {
  forEachActive([&](Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.created_ && !c.destroyed_) c.onApplicationQuit();
    }
    return true;
  });
}

// [SECTION] Hook lists

void World::addToLists(Component& c) {
  // Safe to repeat: a hook that already has a slot is skipped, so a component is listed at most
  // once per hook.
  for (int h = 0; h < 4; ++h) {
    if ((c.missing_ & hookBit(h)) || c.slot_[h] >= 0) continue;
    c.slot_[h] = static_cast<int32_t>(lists_[h].size());
    lists_[h].push_back(&c);
  }
}

// Leaves a null in place of the entry instead of erasing it. runList may be walking this list, and
// erasing would shift entries under its index; compactList closes the gaps later.
void World::removeFromLists(Component& c) {
  for (int h = 0; h < 4; ++h) {
    if (c.slot_[h] < 0) continue;
    lists_[h][c.slot_[h]] = nullptr;
    c.slot_[h] = -1;
    ++tombstones_[h];
  }
}

void World::runList(Hook hook) {
  auto& list = lists_[hook];
  const uint8_t bit = hookBit(hook);
  const size_t n = list.size();  // components listed during the pass run from the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    switch (hook) {
      case kUpdate:
        c->onUpdate();
        break;
      case kFixed:
        c->onFixedUpdate();
        break;
      case kLate:
        c->onLateUpdate();
        break;
      case kOverlay:
        c->onOverlay();
        break;
    }
    // The bit may become set during the call itself, and the component then leaves the list. The
    // second test covers a hook that disabled its own component: that entry is already null and
    // must not be counted as a tombstone again.
    if ((c->missing_ & bit) && list[i] == c) {
      list[i] = nullptr;
      c->slot_[hook] = -1;
      ++tombstones_[hook];
    }
  }
  // Compacts once at least a quarter of the entries are empty, for example 10 of 40. This waits
  // until the pass is over, because it moves entries and rewrites their slots.
  if (tombstones_[hook] > 0 && tombstones_[hook] * 4 >= static_cast<int>(list.size()))
    compactList(hook);
}

// Slides live entries down in their existing order, so the order in which components run does not
// change, and updates each slot to match.
void World::compactList(Hook hook) {
  auto& list = lists_[hook];
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    if (!list[r]) continue;
    list[r]->slot_[hook] = static_cast<int32_t>(w);
    list[w++] = list[r];
  }
  list.resize(w);
  tombstones_[hook] = 0;
}

// [SECTION] Lifecycle

void World::queueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(c.handle_);
}

void World::flushStarts() {
  // Starts may create objects whose starts then also run here: loop until none are left.
  while (!startQueue_.empty()) {
    // Takes the whole batch out first, since onStart may queue more starts and would otherwise
    // grow the vector being walked.
    auto batch = std::move(startQueue_);
    startQueue_.clear();
    for (HandleId id : batch) {
      auto* c = static_cast<Component*>(HandleTable::get(id));
      if (!c) continue;
      // Cleared before the checks below. A component that is inactive now loses its place in the
      // queue, and enabling it later can queue it again.
      c->startQueued_ = false;
      if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->onStart();
      // onStart may have disabled its own component, which must then stay out of the lists until
      // it is enabled again.
      if (c->isActiveAndEnabled() && c->enabledCalled_) addToLists(*c);
    }
  }
}

// The flag is set before onEnable, so a nested call from the hook returns at once and a disable
// from within the hook is noticed. A component that has not started goes to the start queue, and
// flushStarts lists it after onStart.
void World::enableComponent(Component& c) {
  if (c.enabledCalled_ || c.destroyed_) return;
  c.enabledCalled_ = true;
  c.onEnable();
  if (!c.enabledCalled_) return;  // disabled itself
  if (c.started_)
    addToLists(c);
  else
    queueStart(c);
}

// Does nothing unless an enable came first, which keeps onEnable and onDisable in pairs. The
// component leaves the lists before its hook runs.
void World::disableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  removeFromLists(c);
  c.onDisable();
}

// Runs onCreate once per component and then enables it, the object's own components before its
// children. Does nothing during a build or for templates; endBuild activates the built roots
// afterwards. The active state is tested again after each hook, because a hook may hide the
// object.
void World::activateTree(Object& o) {
  if (building_ > 0 || o.template_ || !o.activeInHierarchy()) return;
  o.created_ = true;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (!c.created_) {
      c.created_ = true;
      c.onCreate();
      if (!o.activeInHierarchy()) return;  // the hook hid its own object
    }
    if (c.enabled_) enableComponent(c);
    if (!o.activeInHierarchy()) return;
  }
  // Copied because hooks may add or move children. The parent test below skips a child that has
  // since moved elsewhere.
  auto kids = o.children_;
  for (Object* k : kids)
    if (k->parent_ == &o && k->activeSelf_) activateTree(*k);
}

// Stops sequences before onDisable, from the parent down. Children whose own active flag is off
// are skipped, as they were already inactive.
void World::deactivateTree(Object& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    stopSequences(&c);
    disableComponent(c);
  }
  auto kids = o.children_;
  for (Object* k : kids)
    if (k->parent_ == &o && k->activeSelf_) deactivateTree(*k);
}

void World::componentAdded(Component& c) {
  Object& o = c.object();
  if (building_ > 0 || o.template_ || !o.activeInHierarchy()) return;
  c.created_ = true;
  c.onCreate();
  if (c.enabled_ && o.activeInHierarchy()) enableComponent(c);
}

// A component not yet created is left alone here: activateTree reads its enabled_ flag when it
// creates it.
void World::componentEnabledChanged(Component& c) {
  Object& o = c.object();
  if (building_ > 0 || o.template_ || !c.created_ || !o.activeInHierarchy()) return;
  if (c.enabled_)
    enableComponent(c);
  else
    disableComponent(c);
}

// Acts only if the state in the hierarchy changed. Switching on a child whose parent is inactive
// alters its flag but runs no hooks.
void World::objectActiveChanged(Object& o, bool wasActive) {
  if (building_ > 0 || o.template_) return;
  bool now = o.activeInHierarchy();
  if (now == wasActive) return;
  if (now)
    activateTree(o);
  else
    deactivateTree(o);
}

// Builds nest by counting. While the count is above zero no create, enable or start hooks run, so
// a tree can be put together in full before its components see it.
void World::beginBuild() { ++building_; }

void World::endBuild() {
  if (--building_ > 0) return;
  auto roots = std::move(builtRoots_);
  builtRoots_.clear();
  for (Object* r : roots)
    if (HandleTable::get(r->handle_) == r && !r->template_) activateTree(*r);
}

// [SECTION] Objects

Object* World::newObject(std::string name, Object* parent, bool asTemplate) {
  Object* o = new Object(*this, std::move(name));
  o->template_ = asTemplate || (parent && parent->template_);
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    o->kept_ = parent->kept_;
  } else {
    (o->template_ ? templateRoots_ : sceneRoots_).push_back(o);
    if (building_ > 0) builtRoots_.push_back(o);
  }
  structureChanged();
  return o;
}

Object* World::createObject(std::string name, Object* parent) {
  Object* o = newObject(std::move(name), parent, false);
  // A new object has no components to activate, so it is only marked as created.
  if (building_ == 0 && !o->template_ && o->activeInHierarchy()) o->created_ = true;
  return o;
}

Object* World::createTemplate(std::string name, Object* parent) {
  return newObject(std::move(name), parent, true);
}

std::vector<Object*>& World::rootListOf(const Object& o) {
  if (o.template_) return templateRoots_;
  return o.kept_ ? keptRoots_ : sceneRoots_;
}

// Copies fields and structure without running hooks, and leaves root lists to copyTree. The map
// records which new handle replaces each source handle; objects and components share it. Copied
// references still point into the source tree until repointTree has run.
Object* World::cloneTree(const Object& src, Object* parent,
                         std::unordered_map<uint32_t, HandleId>& map) {
  Object* o = new Object(*this, src.name);
  o->tag = src.tag;
  o->layer = src.layer;
  o->activeSelf_ = src.activeSelf_;
  o->transform_.localPosition_ = src.transform_.localPosition_;
  o->transform_.localRotation_ = src.transform_.localRotation_;
  o->transform_.localScale_ = src.transform_.localScale_;
  if (parent) {
    o->parent_ = parent;
    o->kept_ = parent->kept_;
    parent->children_.push_back(o);
  }
  map[src.handle_.index] = o->handle_;
  for (auto& sc : src.components_) {
    if (sc->destroyed_) continue;
    const TypeInfo& type = *sc->type_;
    auto c = type.create();
    c->object_ = o;
    c->type_ = &type;
    c->typeId_ = type.id;
    c->handle_ = HandleTable::add(c.get(), HandleKind::Component);
    for (auto& f : type.fields) f.copy(sc.get(), c.get());
    map[sc->handle_.index] = c->handle_;
    indexComponent(*c);
    o->components_.push_back(std::move(c));
  }
  // A child already queued for destruction is left out of the copy.
  for (Object* k : src.children_)
    if (!k->destroying_) cloneTree(*k, o, map);
  return o;
}

namespace {
// Redirects references within the source tree to their copies and leaves those to outside objects
// alone. If component 7 was copied as 42, a reference to 7 becomes 42, while one to an unrelated
// 90 stays. Dead handles are skipped first, as the map compares only the index.
struct Repoint : RefVisitor {
  const std::unordered_map<uint32_t, HandleId>* map;
  void visit(HandleId& id, HandleKind) override {
    if (!HandleTable::get(id)) return;
    auto it = map->find(id.index);
    if (it != map->end()) id = it->second;
  }
};

void repointTree(Object& o, Repoint& rp) {
  for (auto& c : o.components())
    for (auto& f : c->type().fields)
      if (f.visitRefs) f.visitRefs(c.get(), rp);
  for (Object* k : o.children()) repointTree(*k, rp);
}
}  // namespace

// Placement and repointing come before activation, so onCreate sees the final position and
// references to the copy's own parts. A template may not hang below an ordinary object: that
// returns null.
Object* World::copyTree(const Object& source, Object* parent, bool asTemplate, const Vec3* position,
                        const Quat* rotation) {
  if (asTemplate && parent && !parent->template_) return nullptr;
  std::unordered_map<uint32_t, HandleId> map;
  Object* o = cloneTree(source, parent, map);
  if (asTemplate) {
    visitTree(*o, [](Object& x) {
      x.template_ = true;
      x.kept_ = false;
    });
  }
  if (!parent) (asTemplate ? templateRoots_ : sceneRoots_).push_back(o);
  structureChanged();
  if (position) o->transform_.setPosition(*position);
  if (rotation) o->transform_.setRotation(*rotation);
  Repoint rp;
  rp.map = &map;
  repointTree(*o, rp);
  if (asTemplate) return o;
  if (building_ > 0) {
    if (!parent) builtRoots_.push_back(o);
  } else {
    activateTree(*o);
  }
  return o;
}

Object* World::instantiate(const Object& source, Object* parent) {
  return copyTree(source, parent, false, nullptr, nullptr);
}

Object* World::instantiate(const Object& source, Vec3 position, Quat rotation, Object* parent) {
  return copyTree(source, parent, false, &position, &rotation);
}

Object* World::copyTemplate(const Object& source, Object* parent) {
  return copyTree(source, parent, true, nullptr, nullptr);
}

// A later destroy is a delayed call that re-checks the handle: the target may be gone by then.
template <class T>
void World::destroyLater(T* target, float delay) {
  Weak<T> w = target;
  schedule(nullptr, delay, 0, [this, w] {
    if (w) destroy(w.get());
  });
}

// Marks the object at once, so a second call is ignored and path lookups and clones pass it over.
// Its hooks and the delete wait for processDestroys, so pointers to it stay usable for the rest of
// the frame's hooks.
void World::destroy(Object* o, float delay) {
  if (!o || o->destroying_) return;
  if (delay > 0) return destroyLater(o, delay);
  o->destroying_ = true;
  destroyQueue_.push_back(o->handle_);
}

void World::destroy(Component* c, float delay) {
  if (!c || c->destroyed_) return;
  if (delay > 0) return destroyLater(c, delay);
  destroyQueue_.push_back(c->handle_);
}

// Keeping any object keeps its whole tree, from the root down. The walk meets kept roots before
// scene roots, so the move changes the order of finds as well as the structure.
void World::keepAcrossLoads(Object* o) {
  if (!o) return;
  while (o->parent_) o = o->parent_;
  if (o->kept_ || o->template_) return;
  auto& roots = sceneRoots_;
  roots.erase(std::remove(roots.begin(), roots.end(), o), roots.end());
  keptRoots_.push_back(o);
  visitTree(*o, [](Object& x) { x.kept_ = true; });
  structureChanged();
  orderChanged();
}

void World::processDestroys() {
  // Hooks of destroyed objects may destroy more: drain until nothing is left.
  while (!destroyQueue_.empty()) {
    // Takes the batch out first, because the hooks run below may push to the queue.
    auto batch = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (HandleId id : batch) {
      HandleKind kind = HandleTable::kind(id);
      if (kind == HandleKind::Object)
        destroyNow(*static_cast<Object*>(HandleTable::get(id)));
      else if (kind == HandleKind::Component)
        destroyNow(*static_cast<Component*>(HandleTable::get(id)));
    }
  }
}

// Runs the hooks of the tree without freeing anything, the object's components before its
// children. created_ is cleared before onDestroy, so a second pass over the same tree does not
// repeat the hook, and a component that never had onCreate gets no onDestroy.
void World::runDestroyHooks(Object& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    stopSequences(&c);
    disableComponent(c);
    if (c.created_) {
      c.created_ = false;
      c.onDestroy();
    }
  }
  auto kids = o.children_;
  for (Object* k : kids) runDestroyHooks(*k);
}

// Removes the component from the hook lists, type index, sequences and timers, which would
// otherwise refer to freed memory. It runs no lifecycle hooks, so those must be done before.
void World::releaseComponent(Component& c) {
  removeFromLists(c);
  unindexComponent(c);
  stopSequences(&c);
  cancelTimers(&c, {});
  c.destroyed_ = true;
  HandleTable::remove(c.handle_);
}

void World::releaseTree(Object& o) {
  for (auto& c : o.components_) releaseComponent(*c);
  for (Object* k : o.children_) releaseTree(*k);
  HandleTable::remove(o.handle_);
}

// The hooks run while the object still has its parent and its handle. Only then is it unlinked
// from its siblings or root list, released and deleted.
void World::destroyNow(Object& o) {
  o.destroying_ = true;
  runDestroyHooks(o);
  if (o.parent_) {
    auto& sib = o.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
    o.parent_ = nullptr;
    o.transform_.invalidate();
  } else {
    auto& roots = rootListOf(o);
    roots.erase(std::remove(roots.begin(), roots.end(), &o), roots.end());
  }
  structureChanged();
  releaseTree(o);
  delete &o;
}

void World::destroyNow(Component& c) {
  if (c.destroyed_) return;
  stopSequences(&c);
  disableComponent(c);
  if (c.created_) {
    c.created_ = false;
    c.onDestroy();
  }
  releaseComponent(c);
  // Erasing the entry comes last, as c must not be used afterwards.
  auto& list = c.object().components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      list.erase(it);
      break;
    }
}

// [SECTION] Finding

void World::forEachActive(const std::function<bool(Object&)>& fn) const {
  std::vector<Object*> stack;
  for (const auto* list : {&keptRoots_, &sceneRoots_}) {
    for (Object* r : *list) {
      stack.push_back(r);
      while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf_) continue;
        if (!fn(*o)) return;
        for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i]);
      }
    }
  }
}

void World::forEachObject(const std::function<void(Object&)>& fn) const {
  std::vector<Object*> stack;
  for (const auto* list : {&keptRoots_, &sceneRoots_}) {
    for (Object* r : *list) {
      stack.push_back(r);
      while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        fn(*o);
        for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i]);
      }
    }
  }
}

// A name with a slash is taken as a path and resolved from the roots, scene before kept. A plain
// name gives the first active match in walk order, kept before scene.
Object* World::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    Object* o = objectAtPath(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  Object* found = nullptr;
  forEachActive([&](Object& o) {
    if (o.name == nameOrPath) found = &o;
    return !found;
  });
  return found;
}

Object* World::findWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  tagged(tag, true, out);
  return out.empty() ? nullptr : out.front();
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  tagged(tag, false, out);
  return out;
}

// [SECTION] Tag index

void World::indexTag(Object& o) {
  structureChanged();
  auto it = tagged_.find(std::string_view(o.tag.value_));
  if (it == tagged_.end()) it = tagged_.emplace(o.tag.value_, std::vector<Object*>{}).first;
  o.tag.slot_ = static_cast<uint32_t>(it->second.size());
  it->second.push_back(&o);
}

void World::unindexTag(Object& o) {
  structureChanged();
  auto it = tagged_.find(std::string_view(o.tag.value_));
  if (it == tagged_.end()) return;
  auto& list = it->second;
  const uint32_t slot = o.tag.slot_;
  if (slot >= list.size() || list[slot] != &o) return;
  // The last entry fills the gap: removing B from A, B, C, D leaves A, D, C. The lists are
  // therefore unordered, and finds sort their results.
  list[slot] = list.back();
  list[slot]->tag.slot_ = slot;
  list.pop_back();
}

// Sibling indices from the root list down: comparing keys orders objects as a depth-first walk
// of the kept set, then the scene, meets them. False when o is not reachable by that walk.
bool World::walkOrder(const Object& o, std::vector<uint32_t>& key) const {
  key.clear();
  const Object* at = &o;
  for (;;) {
    const std::vector<Object*>& siblings =
        at->parent_ ? at->parent_->children_ : (at->kept_ ? keptRoots_ : sceneRoots_);
    uint32_t i = at->siblingHint_;
    if (i >= siblings.size() || siblings[i] != at) {
      auto found = std::find(siblings.begin(), siblings.end(), at);
      if (found == siblings.end()) return false;
      i = at->siblingHint_ = static_cast<uint32_t>(found - siblings.begin());
    }
    key.push_back(i);
    if (!at->parent_) break;
    at = at->parent_;
  }
  key.push_back(at->kept_ ? 0 : 1);
  std::reverse(key.begin(), key.end());
  return true;
}

template <class T, class PlaceOf>
void World::inWalkOrder(std::vector<T*>& items, PlaceOf placeOf) const {
  // Keys go to one buffer: finds rerun whenever anything is made or destroyed, and a vector
  // per item was most of their cost.
  struct Keyed {
    uint32_t at, size, place;
    T* item;
  };
  std::vector<uint32_t>& pool = scratchKey_;
  std::vector<uint32_t> key;
  pool.clear();
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (T* t : items) {
    const Object& o = [&]() -> const Object& {
      if constexpr (std::is_same_v<T, Object>)
        return *t;
      else
        return t->object();
    }();
    if (!walkOrder(o, key)) continue;
    keyed.push_back(
        {static_cast<uint32_t>(pool.size()), static_cast<uint32_t>(key.size()), placeOf(t), t});
    pool.insert(pool.end(), key.begin(), key.end());
  }
  // A parent's key is a prefix of its children's keys and so sorts before them. Equal keys mean
  // the same object, and place then decides.
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    const uint32_t* pa = pool.data() + a.at;
    const uint32_t* pb = pool.data() + b.at;
    if (std::lexicographical_compare(pa, pa + a.size, pb, pb + b.size)) return true;
    if (std::lexicographical_compare(pb, pb + b.size, pa, pa + a.size)) return false;
    return a.place < b.place;
  });
  items.clear();
  for (const Keyed& k : keyed) items.push_back(k.item);
}

// Trims the cached answer and reports whether it is still complete. The survivors are among the
// passing items, so equal counts mean equal sets: 5 cached with 2 gone and 3 passing holds, but
// with 4 passing a new one is missing. On false the caller must rebuild, as the cache may already
// be trimmed.
template <class T, class Passes>
bool World::shrinkAnswer(FindCache& cache, std::vector<T*>& items, size_t passing, Passes passes) {
  if (passing > items.size()) return false;
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    T* t = items[i];
    // The handle is compared before t is dereferenced, because the object behind the cached
    // pointer may have been deleted.
    if (HandleTable::get(cache.ids[i]) != t || !passes(*t)) continue;
    items[kept] = t;
    cache.ids[kept++] = cache.ids[i];
  }
  items.resize(kept);
  cache.ids.resize(kept);
  return kept == passing;
}

void World::tagged(std::string_view tag, bool firstOnly, std::vector<Object*>& out) const {
  auto cached = tagFinds_.find(tag);
  if (cached == tagFinds_.end()) cached = tagFinds_.emplace(std::string(tag), FindCache{}).first;
  FindCache& cache = cached->second;
  if (cache.structure != structure_) {
    // Shots made and destroyed change the structure every few frames but rarely what a tag
    // finds: drop the answer's dead and inactive instead of sorting it again.
    auto live = [](const Object& o) { return !o.template_ && o.activeInHierarchy(); };
    auto passes = [&](const Object& o) { return std::string_view(o.tag.value_) == tag && live(o); };
    size_t passing = 0;
    if (auto it = tagged_.find(tag); it != tagged_.end() && cache.order == order_)
      for (const Object* o : it->second) passing += live(*o);
    if (cache.order != order_ || !shrinkAnswer(cache, cache.objects, passing, passes)) {
      taggedNow(tag, cache.objects);
      cache.ids.clear();
      for (const Object* o : cache.objects) cache.ids.push_back(o->handleId());
    }
    cache.structure = structure_;
    cache.order = order_;
  }
  answer(cache.objects, firstOnly, out);
}

void World::taggedNow(std::string_view tag, std::vector<Object*>& out) const {
  out.clear();
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return;
  for (Object* o : it->second)
    if (!o->template_ && o->activeInHierarchy()) out.push_back(o);
  // A single result needs no sorting, but it must still be reachable from the roots, as
  // inWalkOrder would require.
  if (out.size() < 2) {
    if (out.size() == 1 && !walkOrder(*out[0], scratchKey_)) out.clear();
    return;
  }
  inWalkOrder(out, [](const Object*) { return 0u; });
}

Component* World::findComponent(const TypeInfo& type) const {
  std::vector<Component*> found;
  // The type's address serves both as the cache key and as the argument of the test, so the lambda
  // needs no capture.
  ofType(
      &type,
      [](const void* arg, const Component* c) {
        return static_cast<const TypeInfo*>(arg)->covers(*c);
      },
      &type, true, found);
  return found.empty() ? nullptr : found.front();
}

// [SECTION] Type index

void World::indexComponent(Component& c) {
  structureChanged();
  auto [it, added] = bucketOf_.try_emplace(c.type_, static_cast<uint32_t>(buckets_.size()));
  if (added) buckets_.emplace_back();
  auto& list = buckets_[it->second];
  c.typeSlot_ = static_cast<int32_t>(list.size());
  list.push_back(&c);
}

void World::unindexComponent(Component& c) {
  structureChanged();
  if (c.typeSlot_ < 0) return;
  auto it = bucketOf_.find(c.type_);
  if (it == bucketOf_.end()) return;
  auto& list = buckets_[it->second];
  const auto slot = static_cast<size_t>(c.typeSlot_);
  c.typeSlot_ = -1;
  if (slot >= list.size() || list[slot] != &c) return;
  list[slot] = list.back();
  list[slot]->typeSlot_ = static_cast<int32_t>(slot);
  list.pop_back();
}

bool World::live(const Component& c) {
  const Object& o = c.object();
  return !c.destroyed_ && !o.template_ && o.activeInHierarchy();
}

// Tests one component per bucket and remembers the verdict: -1 not yet known, 0 no, 1 yes. One
// test is enough because a bucket holds a single type. An empty bucket stays undecided, having no
// component to test.
template <class F>
void World::ofTypeLive(const void* key, TypeTest test, const void* arg, F&& visit) const {
  std::vector<int8_t>& verdict = typeVerdicts_[key];
  verdict.resize(buckets_.size(), -1);
  for (size_t b = 0; b < buckets_.size(); ++b) {
    const auto& list = buckets_[b];
    if (list.empty() || verdict[b] == 0) continue;
    if (verdict[b] < 0) verdict[b] = test(arg, list.front()) ? 1 : 0;
    if (verdict[b] == 0) continue;
    for (Component* c : list)
      if (live(*c)) visit(c);
  }
}

void World::ofType(const void* key, TypeTest test, const void* arg, bool firstOnly,
                   std::vector<Component*>& out) const {
  FindCache& cache = typeFinds_[key];
  if (cache.structure != structure_) {
    // As for tags: drop what no longer passes when nothing new does.
    size_t passing = 0;
    if (cache.order == order_) ofTypeLive(key, test, arg, [&](Component*) { ++passing; });
    if (cache.order != order_ || !shrinkAnswer(cache, cache.components, passing,
                                               [](const Component& c) { return live(c); })) {
      ofTypeNow(key, test, arg, cache.components);
      cache.ids.clear();
      for (const Component* c : cache.components) cache.ids.push_back(c->handleId());
    }
    cache.structure = structure_;
    cache.order = order_;
  }
  answer(cache.components, firstOnly, out);
}

void World::ofTypeNow(const void* key, TypeTest test, const void* arg,
                      std::vector<Component*>& out) const {
  out.clear();
  ofTypeLive(key, test, arg, [&](Component* c) { out.push_back(c); });
  if (out.empty()) return;
  // The object's walk order, then the component's place among the object's own.
  inWalkOrder(out, [](const Component* c) {
    const Object& o = c->object();
    uint32_t place = 0;
    while (place < o.components_.size() && o.components_[place].get() != c) ++place;
    return place;
  });
}

Object* World::objectAtPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto* list : {&sceneRoots_, &keptRoots_})
    for (Object* r : *list)
      if (r->name == head && !r->destroying_) {
        if (slash == std::string_view::npos) return r;
        if (Object* o = r->findChild(path.substr(slash + 1))) return o;
      }
  return nullptr;
}

// [SECTION] Scenes

void World::loadScene(int index) {
  if (!sceneSource_ || index < 0 || index >= sceneSource_->sceneCount()) {
    log::error("no scene with build index {}", index);
    return;
  }
  pendingScene_ = index;
}

bool World::loadScene(std::string_view name) {
  int i = sceneSource_ ? sceneSource_->sceneIndex(name) : -1;
  if (i < 0) {
    log::error("no scene named \"{}\"", name);
    return false;
  }
  loadScene(i);
  return true;
}

// Runs the hooks of the whole scene before freeing its trees. The root list is then read again,
// since processDestroys may have deleted roots that are in the first copy. Kept objects are
// untouched.
void World::unloadScene() {
  auto roots = sceneRoots_;
  for (Object* r : roots) runDestroyHooks(*r);
  processDestroys();
  roots = std::move(sceneRoots_);
  sceneRoots_.clear();
  structureChanged();
  orderChanged();
  for (Object* r : roots) {
    releaseTree(*r);
    delete r;
  }
  // Delayed calls without an owner (delayed destroys) belonged to the old scene's objects and
  // test their handles, so they are harmless; owned ones died with their owners.
  forEachSystem([&](System& s) { s.sceneUnloaded(); });
}

// The old scene goes before the new one is built, so if the build throws, neither is left. The
// exception passes on to frame(), which logs it.
void World::loadSceneNow(int index) {
  if (!sceneSource_) throw std::runtime_error("no scene source");
  unloadScene();
  activeSceneIndex_ = index;
  activeSceneName_ = sceneSource_->sceneName(index);
  time_.levelLoadTime_ = time_.time_;
  // The new scene's physics steps fall at the same times after its load at any frame rate.
  time_.fixedAccumulator_ = 0;
  beginBuild();
  try {
    sceneSource_->build(*this, index);
  } catch (...) {
    // Drop what was half built: none of it ran a hook.
    builtRoots_.clear();
    building_ = 0;
    unloadScene();
    throw;
  }
  endBuild();
}

// [SECTION] Timers

TimerId World::schedule(Component* owner, float delay, float repeat, std::function<void()> fn,
                        std::string name, bool unscaled) {
  Timer t;
  t.id = nextTimer_++;
  t.unscaled = unscaled;
  // The due time is absolute on the chosen clock, and a negative delay counts as zero.
  t.due = (unscaled ? time_.unscaledTime_ : time_.time_) + std::max(0.f, delay);
  t.repeat = repeat;
  t.owner = owner ? owner->handle_ : HandleId{};
  t.name = std::move(name);
  t.fn = std::move(fn);
  timers_.push_back(std::move(t));
  return timers_.back().id;
}

// Cancelling only empties the function; runTimers erases the entry at the end of its pass. That
// way a call may cancel timers, itself included, without moving the entries.
void World::cancelTimer(TimerId id) {
  for (auto& t : timers_)
    if (t.id == id) t.fn = nullptr;
}

void World::cancelTimers(const Component* owner, std::string_view name) {
  if (!owner) return;
  for (auto& t : timers_)
    if (t.owner == owner->handle_ && (name.empty() || t.name == name)) t.fn = nullptr;
}

bool World::hasTimer(const Component* owner, std::string_view name) const {
  for (auto& t : timers_)
    if (t.fn && owner && t.owner == owner->handle_ && (name.empty() || t.name == name)) return true;
  return false;
}

void World::runTimers() {
  if (timers_.empty()) return;
  // Calls due now run in due order; calls they schedule wait for a later frame.
  std::vector<size_t> due;
  for (size_t i = 0; i < timers_.size(); ++i) {
    const Timer& t = timers_[i];
    if (t.fn && t.due <= (t.unscaled ? time_.unscaledTime_ : time_.time_) + 1e-9) due.push_back(i);
  }
  std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    return timers_[a].due != timers_[b].due ? timers_[a].due < timers_[b].due
                                            : timers_[a].id < timers_[b].id;
  });
  // Ids rather than indices or pointers, because a call may grow timers_. Each is looked up again,
  // so a timer cancelled by an earlier call in this pass does not run.
  std::vector<TimerId> ids;
  for (size_t i : due) ids.push_back(timers_[i].id);
  for (TimerId id : ids) {
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
    if (it == timers_.end() || !it->fn) continue;
    if (it->owner && !HandleTable::get(it->owner)) {
      it->fn = nullptr;
      continue;
    }
    // Runs a copy, since the call may cancel its own timer or make the vector move. The next due
    // time counts from the last one: a 0.5 s repeat due at 2.0 but run at 2.01 is next due at 2.5.
    // It runs at most once per frame, so a late one catches up over later frames.
    std::function<void()> fn = it->fn;
    if (it->repeat > 0)
      it->due += it->repeat;
    else
      it->fn = nullptr;
    fn();  // may push to timers_: `it` is not used after this
  }
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.fn; }),
      timers_.end());
}

// [SECTION] Sequences

SequenceId World::startSequence(Component* owner, Sequence sequence) {
  if (!sequence.valid() || !owner) return 0;
  Sequence::Handle h = sequence.release();
  auto& p = h.promise();
  p.state = &p.ownState;
  p.ownState.gameTime = &gameClock_;
  p.ownState.realTime = &realClock_;
  p.ownState.frameCounter = &gameFrames_;
  gameClock_ = time_.time_;
  realClock_ = time_.unscaledTime_;
  SequenceId id = nextSequence_++;
  sequences_.push_back({id, owner->handle_, h, false});
  // While resuming_ is above zero nothing is swept, because a coroutine frame must not be
  // destroyed while it is executing. Stops made meanwhile only mark entries as dead.
  ++resuming_;
  h.resume();
  --resuming_;
  // Look the entry up again: the first run may have started more sequences.
  for (auto& s : sequences_)
    if (s.id == id && h.done()) s.dead = true;
  if (resuming_ == 0) sweepSequences();
  return id;
}

void World::stopSequence(SequenceId id) {
  for (auto& s : sequences_)
    if (s.id == id) s.dead = true;
  if (resuming_ == 0) sweepSequences();
}

void World::stopSequences(const Component* owner) {
  bool any = false;
  for (auto& s : sequences_)
    if (owner && s.owner == owner->handle_ && !s.dead) s.dead = any = true;
  if (any && resuming_ == 0) sweepSequences();
}

size_t World::runningSequenceCount() const {
  size_t n = 0;
  for (auto& s : sequences_) n += !s.dead;
  return n;
}

// Called twice a frame: the first pass serves the other waits, the second only endOfFrame().
// Sequences started during a pass have already run to their first wait and are not visited until
// the next one.
void World::runSequences(bool endOfFrame) {
  if (sequences_.empty()) return;
  gameClock_ = time_.time_;
  realClock_ = time_.unscaledTime_;
  const bool gameAdvanced = time_.deltaTime_ > 0;
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    RunningSequence& s = sequences_[i];
    if (s.dead) continue;
    auto* owner = static_cast<Component*>(HandleTable::get(s.owner));
    // Ends a sequence whose owner is gone or inactive in the hierarchy. Disabling only the
    // component does not end it.
    if (!owner || !owner->object().activeInHierarchy()) {
      s.dead = true;
      continue;
    }
    SequenceState& st = s.root.promise().ownState;
    bool ready = false;
    switch (st.kind) {
      case WaitKind::RealSeconds:
        ready = !endOfFrame && realClock_ >= st.until - 1e-9;
        break;
      case WaitKind::GameSeconds:
        ready = !endOfFrame && gameAdvanced && gameClock_ >= st.until - 1e-9;
        break;
      case WaitKind::Frames:
        ready = !endOfFrame && gameAdvanced && gameFrames_ > st.frame;
        break;
      case WaitKind::Until:
        ready = !endOfFrame && gameAdvanced && st.predicate && st.predicate();
        break;
      case WaitKind::EndOfFrame:
        ready = endOfFrame && gameAdvanced;
        break;
      case WaitKind::None:
        ready = !endOfFrame;
        break;
    }
    if (!ready) continue;
    // The innermost suspended coroutine, which may be a child awaited by the root. Children share
    // the root's wait state, so one state describes the whole chain.
    std::coroutine_handle<> point = st.resumePoint;
    // Passes the met deadline to the next wait. With two waits of 0.5 s from time 1.0, the first
    // may resume at 1.51, yet the second is due at 2.0 rather than 2.01.
    st.carry = st.kind == WaitKind::GameSeconds ? st.until : -1;
    st.kind = WaitKind::None;
    st.predicate = nullptr;
    // Copied before resuming: the coroutine may start other sequences, which can move the vector
    // and leave s and st dangling.
    Sequence::Handle root = s.root;
    SequenceId id = s.id;
    ++resuming_;
    point.resume();
    --resuming_;
    if (!root.done()) root.promise().ownState.carry = -1;
    if (root.done())
      for (auto& e : sequences_)
        if (e.id == id) e.dead = true;
  }
  if (resuming_ == 0) sweepSequences();
}

void World::sweepSequences() {
  // Collect the dead before compacting: remove_if leaves moved-from copies of live entries in
  // the tail, and destroying those would free frames that are still running.
  std::vector<Sequence::Handle> dead;
  for (const RunningSequence& s : sequences_)
    if (s.dead) dead.push_back(s.root);
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const RunningSequence& s) { return s.dead; }),
                   sequences_.end());
  // Destroying a frame runs its locals' destructors, which may call back in: do it last.
  ++resuming_;
  // Destroys only roots. An awaited child is held by a Sequence in its parent's frame and is
  // destroyed with it.
  for (auto h : dead) h.destroy();
  --resuming_;
}

}  // namespace rw
