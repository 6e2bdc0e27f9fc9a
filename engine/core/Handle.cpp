/*
 * Hands out and retires the slots behind weak handles, reusing freed indices last in, first out
 * through freeList().
 */
#include "engine/core/Handle.h"

namespace rw {

std::vector<uint32_t>& HandleTable::freeList() {
  static std::vector<uint32_t> f;
  return f;
}

HandleId HandleTable::add(void* target, HandleKind kind) {
  auto& s = slots_;
  if (s.empty()) s.emplace_back();  // the null slot
  auto& f = freeList();
  uint32_t index;
  if (!f.empty()) {
    index = f.back();
    f.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.emplace_back();
  }
  Slot& slot = s[index];
  slot.target = target;
  slot.kind = kind;
  return {index, slot.gen};
}

void HandleTable::remove(HandleId id) {
  auto& s = slots_;
  if (id.index == 0 || id.index >= s.size() || s[id.index].gen != id.gen) return;
  Slot& slot = s[id.index];
  slot.target = nullptr;
  slot.kind = HandleKind::None;
  // Removing {5, 0} leaves slot 5 at generation 1, so old copies stop matching and the next add()
  // returns {5, 1}.
  ++slot.gen;
  freeList().push_back(id.index);
}

}  // namespace rw
