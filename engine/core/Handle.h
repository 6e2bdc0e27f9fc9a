#pragma once
// Weak references with a generation counter: a handle to a destroyed object or component tests
// false instead of dangling. Slots are reused; the generation tells a stale handle from a new one.
// Single-threaded: the table belongs to the main loop.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace rw {

class Object;
class Component;

struct HandleId {
  uint32_t index = 0;  // 0 is the null handle
  uint32_t gen = 0;
  explicit operator bool() const { return index != 0; }
  bool operator==(const HandleId&) const = default;
};

enum class HandleKind : uint8_t { None, Object, Component };

class HandleTable {
 public:
  static HandleId add(void* target, HandleKind kind);
  static void remove(HandleId id);
  static void* get(HandleId id) {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.gen == id.gen ? slot.target : nullptr;
  }
  static HandleKind kind(HandleId id) { return get(id) ? slots_[id.index].kind : HandleKind::None; }

 private:
  struct Slot {
    void* target = nullptr;
    uint32_t gen = 0;
    HandleKind kind = HandleKind::None;
  };
  // Constant-initialised, so get() (every handle read, close to a million a mission) needs no
  // guard; it outlives every object made at run time. Slot 0 stays null.
  static constinit inline std::vector<Slot> slots_{};
  static std::vector<uint32_t>& freeList();
};

// Weak<T>: T is Object or a Component subclass. Assigning a pointer of the wrong dynamic type
// is the caller's error; get() trusts the static type it was built with.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* p) { *this = p; }
  Weak& operator=(T* p);
  Weak& operator=(std::nullptr_t) {
    id_ = {};
    return *this;
  }

  // T may be incomplete where a Weak<T> member is declared; it is complete wherever get() runs.
  T* get() const {
    if constexpr (std::is_same_v<T, Object>)
      return static_cast<Object*>(HandleTable::get(id_));
    else
      return static_cast<T*>(static_cast<Component*>(HandleTable::get(id_)));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Weak& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  HandleId id() const { return id_; }
  void setId(HandleId id) { id_ = id; }

 private:
  HandleId id_;
};

}  // namespace rw
