#pragma once
// Small show / hide / relabel helpers the front-end components share; each skips a missing
// object, as scene fields may be left unset.
#include <string>

#include "engine/ui/Canvas.h"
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

// A bold white label made at run time under `parent`: `r` is its centre (x, y) and size (w, h)
// in design units about the parent's centre.
inline rw::Text* addText(rw::World& world, rw::Object* parent, const std::string& name, rw::Rect r,
                         const std::string& s, int size, rw::TextAnchor align) {
  rw::Object* o = world.createObject(name, parent);
  o->layer = parent->layer;
  auto* rect = o->addComponent<rw::UiRect>();
  rect->sizeDelta = rw::Vec2(r.w, r.h);
  rect->anchoredPosition = rw::Vec2(r.x, r.y);
  auto* t = o->addComponent<rw::Text>();
  t->text = s;
  t->fontSize = size;
  t->alignment = align;
  t->color = rw::Color{1, 1, 1, 1};
  t->fontStyle = rw::Text::FontStyle::Bold;
  t->raycastTarget = false;
  return t;
}

}  // namespace menu
