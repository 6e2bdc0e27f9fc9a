#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, ordered children and
// components. Objects are owned by the World (a scene, the kept-across-loads set, or the template
// store); code holds them through Weak<Object> across frames and raw pointers only within a call.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Types.h"

namespace rw {

class World;
class Object;
struct TypeInfo;

enum class Space { Self, World };

// Position, rotation and scale relative to the parent. World position and rotation are cached
// until this transform or one above it changes (a valid cache implies valid caches above it, so
// invalidation stops at the first transform that is already stale).
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  Object& object() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
  }
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
  }
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
  }
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 degrees);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  void setForward(Vec3 dir);

  // Moves along world axes, or along the object's own axes with Space::Self.
  void translate(Vec3 delta, Space space = Space::Self);
  // Euler degrees, applied Z, X, Y, about own axes (Self) or world axes.
  void rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3(0, 1, 0));

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const;  // rotation only
  Vec3 inverseTransformDirection(Vec3 world) const;
  Mat4 localToWorld() const;

  // Bumped by every change of this transform (not of its parents'); systems compare it.
  uint32_t changeStamp() const { return stamp_; }

 private:
  friend class World;
  friend class Object;
  void touch() {
    ++stamp_;
    invalidate();
  }
  // This transform's world values and those of everything below it are stale.
  void invalidate() {
    if (worldValid_) invalidateTree();
  }
  void invalidateTree();
  void refresh() const;

  Object& owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint32_t stamp_ = 0;
  mutable bool worldValid_ = false;
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
};

class Component;

// An object's tag. Reads like a string; assigning it keeps the world's tag index current, so a
// find by tag visits only the objects that carry it.
class Tag {
 public:
  Tag(const Tag&) = delete;
  Tag& operator=(std::string_view value);
  Tag& operator=(const Tag& other) { return *this = std::string_view(other.value_); }
  Tag& operator=(const std::string& value) { return *this = std::string_view(value); }
  Tag& operator=(const char* value) { return *this = std::string_view(value); }
  operator const std::string&() const { return value_; }
  operator std::string_view() const { return value_; }
  const std::string& str() const { return value_; }
  const char* c_str() const { return value_.c_str(); }
  bool empty() const { return value_.empty(); }
  size_t size() const { return value_.size(); }
  friend bool operator==(const Tag& a, std::string_view b) { return a.value_ == b; }
  friend bool operator==(const Tag& a, const Tag& b) { return a.value_ == b.value_; }

 private:
  friend class Object;
  friend class World;
  explicit Tag(Object& owner) : owner_(owner) {}

  Object& owner_;
  std::string value_ = "Untagged";
  uint32_t slot_ = 0;  // position in the world's list of objects with this tag
};
std::ostream& operator<<(std::ostream& os, const Tag& tag);

class Object {
 public:
  std::string name;
  Tag tag{*this};
  int layer = 0;

  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  HandleId handleId() const { return handle_; }
  Weak<Object> weak() {
    Weak<Object> w;
    w.setId(handle_);
    return w;
  }

  // Active flags. Deactivating an object hides its whole subtree: disable hooks run and timed
  // sequences of its behaviours end.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // Destruction requested; the object is removed at the end of the frame.
  bool destroying() const { return destroying_; }
  // True for objects of the template store: never created, never updated, never found.
  bool isTemplate() const { return template_; }

  // Hierarchy. Children keep their order; a re-parent appends at the end.
  Object* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  const std::vector<Object*>& children() const { return children_; }
  // A direct child by name, or a descendant by a "a/b/c" path. Null when missing.
  Object* findChild(std::string_view nameOrPath) const;
  bool isChildOf(const Object& ancestor) const;
  // keepWorld: the object stays where it is in the world; otherwise its local values are kept.
  void setParent(Object* parent, bool keepWorld = true);
  // Full path from the scene root, "Root/Child/Leaf".
  std::string path() const;

  // Components, in the order added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const;
  Component* getComponent(const TypeInfo& type) const;
  template <class T>
  void getComponents(std::vector<T*>& out) const;
  // Self first, then children depth-first; inactive objects only with includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  template <class T>
  T* addComponent();
  Component* addComponent(const TypeInfo& type);

 private:
  friend class World;
  friend class Tag;
  Object(World& world, std::string name);
  void setActiveInternal(bool);

  World* world_;
  HandleId handle_;
  Transform transform_{*this};
  Object* parent_ = nullptr;
  std::vector<Object*> children_;  // owned: deleted with this object
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool template_ = false;
  bool kept_ = false;                 // kept across scene loads
  bool created_ = false;              // creation hooks have run
  mutable uint32_t siblingHint_ = 0;  // last known index among its siblings (or roots)
};

}  // namespace rw
