#pragma once
// Small show / hide / relabel helpers the front-end components share; each skips a missing
// object, as scene fields may be left unset.
#include <string>

#include "engine/ui/Widgets.h"

namespace menu {

inline void show(const rw::Weak<rw::Object>& o, bool on) {
  if (rw::Object* p = o.get()) p->setActive(on);
}
// Shown by its own flag (a panel inside a hidden parent still counts as shown).
inline bool shown(const rw::Weak<rw::Object>& o) {
  const rw::Object* p = o.get();
  return p && p->activeSelf();
}
inline void setText(const rw::Weak<rw::Text>& t, const std::string& s) {
  if (rw::Text* p = t.get()) p->text = s;
}

}  // namespace menu
