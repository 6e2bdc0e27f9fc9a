#pragma once
// Small steps the GameManager's source files share: showing panels, setting texts, and reaching
// components of other parts of the game by their described names. Only GameManager*.cpp include
// this header.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/MenuWidgets.h"

namespace mission_detail {

using menu::setText;
using menu::show;
using menu::shown;
inline void showChild(const rw::Weak<rw::Object>& parent, size_t index, bool on) {
  if (rw::Object* p = parent.get())
    if (rw::Object* c = p->child(index)) c->setActive(on);
}

// A step that another part of the game fills in later: logged once per process.
void notYet(const char* what);

// Components of later parts of the game, reached by their described names so the controller
// works with them as soon as they exist.
rw::Component* componentNamed(rw::Object& o, const char* type);
// The first component of a described type in an object's tree, or null.
rw::Component* componentInTree(rw::Object* root, const char* type);
// Calls a described method without argument; false when there is none.
bool callNamed(rw::Component* c, const char* method);
// Sets a described field from a value; an object reference resolves to `ref`. False (logged)
// when there is no such field or the value does not fit it.
bool setNamedField(rw::Component* c, const char* field, const rw::Json& value,
                   rw::Object* ref = nullptr);

}  // namespace mission_detail
