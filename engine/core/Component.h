#pragma once
// Behaviour base. The engine calls the hooks below from its one main loop, in the order of the
// frame: input; fixed steps (onFixedUpdate, then physics, then contact and trigger hooks);
// onUpdate; delayed calls and timed sequences; onLateUpdate; onOverlay; render. Destroys and scene
// loads happen at the end of the frame.
//
// Lifecycle of one component: onCreate once, when its object is first active in the hierarchy
// (a copy gets it inside instantiate(); a loaded scene gets all of them before any onStart);
// onEnable / onDisable each time it becomes (in)active and enabled; onStart once, before its first
// onUpdate or onFixedUpdate and never inside the call that created it; onDestroy once, if created.
#include <coroutine>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace rw {

class Collider;
struct Collision;
class World;
class Time;
class Sequence;
struct TypeInfo;

using TimerId = uint64_t;
using SequenceId = uint64_t;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }
  const Time& time() const;
  const TypeInfo& type() const { return *type_; }
  uint32_t typeId() const { return typeId_; }
  HandleId handleId() const { return handle_; }
  template <class T>
  Weak<T> weak(T* self) const {
    Weak<T> w;
    w.setId(handle_);
    (void)self;
    return w;
  }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
  bool destroyed() const { return destroyed_; }

  // Shortcuts to the object's components.
  template <class T>
  T* getComponent() const {
    return object_->getComponent<T>();
  }

  // [SECTION] Hooks
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() { missing_ |= kHookUpdate; }
  virtual void onFixedUpdate() { missing_ |= kHookFixed; }
  virtual void onLateUpdate() { missing_ |= kHookLate; }
  virtual void onOverlay() { missing_ |= kHookOverlay; }
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onParticleCollision(Object& other) { (void)other; }
  virtual void onApplicationPause(bool paused) { (void)paused; }
  virtual void onApplicationQuit() {}
  virtual void onDestroy() {}

  // [SECTION] Delayed calls and timed sequences, in game time (frozen at time scale 0).
  // By name: the method must be described in this type's reflection list with no argument.
  TimerId invoke(std::string_view method, float delaySeconds);
  TimerId invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
  void cancelInvoke(std::string_view method);  // all pending calls of that name on this component
  void cancelInvoke();                         // all pending calls on this component
  bool isInvoking(std::string_view method) const;
  // By closure; dropped if this component is destroyed first.
  TimerId after(float delaySeconds, std::function<void()> fn);
  void cancel(TimerId id);
  // Starts a sequence now: it runs until its first wait before this returns. It ends early when
  // this component is destroyed or its object is deactivated.
  SequenceId startSequence(Sequence sequence);
  void stopSequence(SequenceId id);
  void stopAllSequences();

 private:
  friend class World;
  friend class Object;
  static constexpr uint8_t kHookUpdate = 1, kHookFixed = 2, kHookLate = 4, kHookOverlay = 8;

  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  HandleId handle_;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool destroyed_ = false;
  uint8_t missing_ = 0;  // hooks found not overridden (the base ran)
  uint8_t listed_ = 0;   // hook lists this component is in
  int32_t slot_[4] = {-1, -1, -1, -1};
  int32_t typeSlot_ = -1;  // place in the world's type index
  uint32_t typeId_ = 0;
};

template <class T>
Weak<T>& Weak<T>::operator=(T* p) {
  id_ = p ? p->handleId() : HandleId{};
  return *this;
}

// c as a T, or null. dynamic_cast compares type names, so whether a component type is a T is
// asked once per pair of types and kept.
template <class T>
T* componentAs(Component* c) {
  static std::vector<int8_t> isT;  // by component type id: -1 not asked yet
  const uint32_t id = c->typeId();
  if (id == 0) return dynamic_cast<T*>(c);
  if (id >= isT.size()) isT.resize(id + 1, -1);
  if (isT[id] < 0) isT[id] = dynamic_cast<T*>(c) != nullptr;
  if (!isT[id]) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<T*>(c);
  else
    return dynamic_cast<T*>(c);
}

template <class T>
T* Object::getComponent() const {
  for (auto& c : components_)
    if (auto* t = componentAs<T>(c.get()); t && !c->destroyed()) return t;
  return nullptr;
}

template <class T>
void Object::getComponents(std::vector<T*>& out) const {
  for (auto& c : components_)
    if (auto* t = componentAs<T>(c.get()); t && !c->destroyed()) out.push_back(t);
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Object* c : children_)
    if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void Object::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  getComponents<T>(out);
  for (Object* c : children_) c->getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Object::getComponentInParent() const {
  for (const Object* o = this; o; o = o->parent())
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

}  // namespace rw
