/*
 * Implements the object tree: transforms, parenting, active flags, tags and components. Local
 * values are the source of truth; world position and rotation are a cache that reads fill on
 * demand and that touch() marks stale down the subtree. World setters convert into the parent's
 * space and store local values. Changes to structure, tags or components are reported to the
 * World, whose root lists and indexes must stay in step with the tree, so the order of updates and
 * notifications matters.
 */
#include "engine/core/Object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <ostream>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

namespace rw {

// [SECTION] Transform

void Transform::setLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  touch();
}

Vec3 Transform::localEulerAngles() const { return math::toEuler(localRotation_); }
void Transform::setLocalEulerAngles(Vec3 d) { setLocalRotation(math::fromEuler(d)); }

// Folded from the transform up, exactly as an uncached walk would, so cached and uncached
// values are the same bits.
void Transform::refresh() const {
  // The parent is refreshed first only to keep the rule that a valid cache has valid caches above
  // it; invalidate() relies on that to stop early. Its cached result is not used, since the loop
  // below folds the local values itself.
  const Object* parent = owner_.parent();
  if (parent && !parent->transform().worldValid_) parent->transform().refresh();
  Vec3 p = localPosition_;
  Quat q = localRotation_;
  for (const Object* a = parent; a; a = a->parent()) {
    const Transform& t = a->transform();
    p = t.localPosition_ + t.localRotation_ * (t.localScale_ * p);
    q = t.localRotation_ * q;
  }
  worldPosition_ = p;
  worldRotation_ = q;
  worldValid_ = true;
}

void Transform::invalidateTree() {
  // The flag is cleared before descending, and invalidate() on a child returns at once if that
  // child is already stale, so repeated moves without a read cost little.
  worldValid_ = false;
  for (Object* c : owner_.children()) c->transform().invalidate();
}

Vec3 Transform::position() const {
  if (!worldValid_) refresh();
  return worldPosition_;
}

Quat Transform::rotation() const {
  if (!worldValid_) refresh();
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // A per-axis product that ignores rotation: a parent scale of (2, 1, 1) and a local scale of (1,
  // 3, 1) give (2, 3, 1).
  for (const Object* a = owner_.parent(); a; a = a->parent()) s *= a->transform().localScale_;
  return s;
}

void Transform::setPosition(Vec3 p) {
  if (Object* parent = owner_.parent())
    localPosition_ = parent->transform().inverseTransformPoint(p);
  else
    localPosition_ = p;
  touch();
}

void Transform::setRotation(Quat q) {
  if (Object* parent = owner_.parent())
    localRotation_ = glm::normalize(glm::inverse(parent->transform().rotation()) * q);
  else
    localRotation_ = glm::normalize(q);
  touch();
}

Vec3 Transform::eulerAngles() const { return math::toEuler(rotation()); }
void Transform::setEulerAngles(Vec3 d) { setRotation(math::fromEuler(d)); }

void Transform::setForward(Vec3 dir) { setRotation(math::lookRotation(dir, Vec3(0, 1, 0))); }

void Transform::translate(Vec3 delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(Vec3 euler, Space space) {
  Quat r = math::fromEuler(euler);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat r = math::angleAxis(degrees, axis);
  // The offset from the pivot is turned, then added back: pivot (1, 0, 0), position (3, 0, 0) and
  // 180 degrees about Y turn (2, 0, 0) into (-2, 0, 0), giving (-1, 0, 0).
  setPosition(point + r * (position() - point));
  setRotation(r * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target closer than about a millionth of a unit gives no usable direction, so the rotation
  // stays as it is.
  if (glm::dot(d, d) < 1e-12f) return;
  setRotation(math::lookRotation(d, up));
}

Vec3 Transform::transformPoint(Vec3 p) const {
  const Transform* t = this;
  for (;;) {
    // Scale, then rotate, then translate, one level at a time up to the root; localToWorld()
    // multiplies its matrices in the same order.
    p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    const Object* parent = t->owner_.parent();
    if (!parent) return p;
    t = &parent->transform();
  }
}

Vec3 Transform::inverseTransformPoint(Vec3 p) const {
  // The recursion undoes the topmost ancestor first, leaving p in the parent's space for this
  // level.
  if (const Object* parent = owner_.parent()) p = parent->transform().inverseTransformPoint(p);
  Vec3 local = glm::inverse(localRotation_) * (p - localPosition_);
  // An axis scaled to zero cannot be undone, so it yields 0 instead of a division by zero.
  return Vec3(localScale_.x != 0 ? local.x / localScale_.x : 0,
              localScale_.y != 0 ? local.y / localScale_.y : 0,
              localScale_.z != 0 ? local.z / localScale_.z : 0);
}

Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

Mat4 Transform::localToWorld() const {
  Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Mat4(1), localScale_);
  if (const Object* parent = owner_.parent()) return parent->transform().localToWorld() * m;
  return m;
}

// [SECTION] Object

Object::Object(World& world, std::string n) : name(std::move(n)), world_(&world) {
  handle_ = HandleTable::add(this, HandleKind::Object);
  world_->indexTag(*this);
}

Object::~Object() {
  // A child's destructor does not edit its parent's list, so the list stays intact while it is
  // walked.
  for (Object* c : children_) delete c;
  world_->unindexTag(*this);
}

// [SECTION] Tag

Tag& Tag::operator=(std::string_view value) {
  if (value == value_) return *this;
  World& w = *owner_.world_;
  // The object leaves the index while it still carries the old value, and joins again under the
  // new one.
  w.unindexTag(owner_);
  value_.assign(value);
  w.indexTag(owner_);
  return *this;
}

std::ostream& operator<<(std::ostream& os, const Tag& tag) { return os << tag.str(); }

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void Object::setActive(bool active) {
  if (active == activeSelf_) return;
  // Taken before the flag changes, so the world can tell whether the effective state changed;
  // under an inactive parent it is false either way.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  world_->structureChanged();
  world_->objectActiveChanged(*this, was);
}

Object* Object::findChild(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    // "Arm/Hand" looks up "Arm", then "Hand" below it. An empty path returns this object, and
    // among children of equal name the first not being destroyed wins.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const Object* next = nullptr;
    for (Object* c : cur->children_)
      if (c->name == head && !c->destroying_) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(cur);
}

bool Object::isChildOf(const Object& ancestor) const {
  for (const Object* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void Object::setParent(Object* newParent, bool keepWorld) {
  // Parenting to itself or to a descendant would close a loop, and the walks up the parents would
  // never end.
  if (newParent == parent_ || newParent == this || (newParent && newParent->isChildOf(*this)))
    return;
  if (newParent && newParent->template_ != template_)
    return;  // templates and live objects never mix
  // The world pose must be read while the old parent is still attached.
  Vec3 p = transform_.position();
  Quat r = transform_.rotation();
  Vec3 s = transform_.lossyScale();
  bool was = activeInHierarchy();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    // kept_ still has its old value here and so names the list that holds this object; it may
    // change further down.
    auto& roots =
        template_ ? world_->templateRoots_ : (kept_ ? world_->keptRoots_ : world_->sceneRoots_);
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  }
  parent_ = newParent;
  transform_.invalidate();
  if (newParent) {
    newParent->children_.push_back(this);
    // The whole subtree takes over the new parent's kept flag. Detaching to the root leaves the
    // flag alone.
    if (newParent->kept_ != kept_) {
      const bool kept = newParent->kept_;
      visitTree(*this, [kept](Object& x) { x.kept_ = kept; });
    }
  } else {
    (template_ ? world_->templateRoots_ : (kept_ ? world_->keptRoots_ : world_->sceneRoots_))
        .push_back(this);
  }
  if (keepWorld) {
    Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3(1);
    // Dividing by the parent's scale keeps the overall size: world scale 6 under a parent of 2
    // becomes local 3. A zero parent axis takes the world value as it is.
    transform_.localScale_ =
        Vec3(ps.x ? s.x / ps.x : s.x, ps.y ? s.y / ps.y : s.y, ps.z ? s.z / ps.z : s.z);
    transform_.setPosition(p);
    transform_.setRotation(r);
  }
  // Without keepWorld this is the only stamp change, though the object may have moved in the
  // world.
  transform_.touch();
  world_->structureChanged();
  world_->orderChanged();
  world_->objectActiveChanged(*this, was);
}

std::string Object::path() const {
  std::string p = name;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

Component* Object::getComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroyed() && type.covers(*c)) return c.get();
  return nullptr;
}

Component* Object::addComponent(const TypeInfo& type) {
  // Abstract component types and plain structs have no factory.
  if (!type.create) return nullptr;
  auto c = type.create();
  Component* raw = c.get();
  // Owner, type, id and handle are filled in before the world indexes the component or is told of
  // it. The raw pointer survives growth of the vector, which moves only the owning pointers.
  raw->object_ = this;
  raw->type_ = &type;
  raw->typeId_ = type.id;
  raw->handle_ = HandleTable::add(raw, HandleKind::Component);
  components_.push_back(std::move(c));
  world_->indexComponent(*raw);
  world_->componentAdded(*raw);
  return raw;
}

}  // namespace rw
