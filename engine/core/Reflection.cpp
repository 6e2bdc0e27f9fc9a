/*
 * Converts between JSON and described fields. readStructFields() looks up each key in a TypeInfo
 * and calls that field's reader, which ends in a codec; nested structs come back through the same
 * function. Failures go through ReadContext::fail(), which throws, so a failed read can leave
 * earlier fields already set. References are stored as object paths and turned into handles on
 * reading.
 */
#include "engine/core/Reflection.h"

#include <cstdlib>
#include <map>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/ContentJson.h"

namespace rw {

std::string jsonTypeName(const Json& v) { return std::string(typeName(v)); }

void codecFail(ReadContext& ctx, std::string_view expected, const Json& got) {
  ctx.fail("expected " + std::string(expected) + ", got " + jsonTypeName(got));
  std::abort();  // fail() throws; never reached
}

std::string pathOf(HandleId id) {
  // A stale or null handle has kind None and gives an empty path. A component is written as its
  // object's path, so reading it back picks the first component of the wanted type there.
  switch (HandleTable::kind(id)) {
    case HandleKind::Object:
      return static_cast<Object*>(HandleTable::get(id))->path();
    case HandleKind::Component:
      return static_cast<Component*>(HandleTable::get(id))->object().path();
    default:
      return {};
  }
}

// Fills n consecutive floats, so callers passing &out.x rely on the members lying side by side in
// order. The length must match exactly.
void readFloats(const Json& v, float* out, int n, ReadContext& ctx, std::string_view expected) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) codecFail(ctx, expected, v);
  for (int i = 0; i < n; ++i) {
    if (!v[i].is_number()) codecFail(ctx, expected, v);
    out[i] = v[i].get<float>();
  }
}

void FieldCodec<Quat>::read(const Json& v, Quat& out, ReadContext& ctx) {
  // Three numbers are Euler degrees; anything else must be four, x to w, normalized because
  // content may not give a unit quaternion.
  if (v.is_array() && v.size() == 3) {
    Vec3 e;
    readFloats(v, &e.x, 3, ctx, "[x, y, z] degrees or [x, y, z, w]");
    out = math::fromEuler(e);
  } else {
    float q[4];
    readFloats(v, q, 4, ctx, "[x, y, z] degrees or [x, y, z, w]");
    out = glm::normalize(quatXYZW(q[0], q[1], q[2], q[3]));
  }
}

Json FieldCodec<Quat>::write(const Quat& q) {
  Vec3 e = math::toEuler(q);
  return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::read(const Json& v, Color& out, ReadContext& ctx) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    // Runs only once the check below has passed, so stoi always gets two hex digits. "#FF8000"
    // gives 255/255 = 1, 128/255 = about 0.5, 0, and alpha 1.
    auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
    return;
  }
  if (v.is_array() && v.size() == 3) {
    readFloats(v, &out.r, 3, ctx, "a colour [r, g, b] or [r, g, b, a]");
    out.a = 1;
  } else {
    readFloats(v, &out.r, 4, ctx, "a colour [r, g, b] or [r, g, b, a]");
  }
}

namespace {
// Null for an empty reference; otherwise the object the path names, or a failure.
Object* resolveRef(const Json& v, ReadContext& ctx) {
  // Null and "" both mean no reference; a path that names nothing is an error instead.
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return nullptr;
  if (!v.is_string()) codecFail(ctx, "an object path", v);
  Object* o = ctx.resolve(v.get<std::string>());
  if (!o) ctx.fail("dangling reference: no object at \"" + v.get<std::string>() + "\"");
  return o;
}
}  // namespace

void readObjectRef(const Json& v, HandleId& out, ReadContext& ctx) {
  Object* o = resolveRef(v, ctx);
  out = o ? o->handleId() : HandleId{};
}

Component* findComponentOfType(Object& o, const TypeInfo& type) { return o.getComponent(type); }

void readComponentRef(const Json& v, HandleId& out, const TypeInfo& type, ReadContext& ctx) {
  Object* o = resolveRef(v, ctx);
  if (!o) {
    out = {};
    return;
  }
  // The path names the object; the field's type chooses the component on it.
  Component* c = findComponentOfType(*o, type);
  if (!c) ctx.fail("dangling reference: \"" + v.get<std::string>() + "\" has no " + type.name);
  out = c->handleId();
}

bool TypeInfo::covers(const Component& c) const {
  if (&c.type() == this) return true;
  if (!isInstance) return false;
  const uint32_t type = c.typeId();
  // Id 0 belongs to no registered component type, so its answer is not cached.
  if (type == 0) return isInstance(&c);
  // Type 7 grows the table to 8 entries, the new ones marked unasked.
  if (type >= coversById.size()) coversById.resize(type + 1, -1);
  if (coversById[type] < 0) coversById[type] = isInstance(&c) ? 1 : 0;
  return coversById[type] != 0;
}

uint32_t nextComponentTypeId() {
  static uint32_t next = 0;
  // Counting starts at 1, which leaves 0 free for plain structs.
  return ++next;
}

void addEnabledField(TypeInfo& info) {
  FieldInfo f;
  f.name = "enabled";
  // Reading and copying go through setEnabled() rather than writing a member directly as other
  // fields do.
  f.read = [](void* o, const Json& v, ReadContext& ctx) {
    bool b = true;
    FieldCodec<bool>::read(v, b, ctx);
    static_cast<Component*>(o)->setEnabled(b);
  };
  f.write = [](const void* o) { return Json(static_cast<const Component*>(o)->enabled()); };
  f.copy = [](const void* s, void* d) {
    static_cast<Component*>(d)->setEnabled(static_cast<const Component*>(s)->enabled());
  };
  info.fields.push_back(std::move(f));
}

void readStructFields(const TypeInfo& info, void* obj, const Json& v, ReadContext& ctx) {
  if (!v.is_object()) codecFail(ctx, "an object", v);
  const int outer = ctx.line;
  // Only the keys present are applied; other fields keep their values.
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    if (!key.empty() && key[0] == '\x01') continue;  // line bookkeeping of the content reader
    // The line of "Speed" sits beside it under "\x01Speed". ctx.line moves there so that errors in
    // the value, nested ones included, point at it, and returns to the outer line afterwards.
    auto lineIt = v.find("\x01" + key);
    if (lineIt != v.end() && lineIt->is_number_integer()) ctx.line = lineIt->get<int>();
    const FieldInfo* f = info.field(key);
    if (!f) ctx.fail("unknown field \"" + key + "\"");
    f->read(obj, *it, ctx);
    ctx.line = outer;
  }
}

}  // namespace rw
