/*
 * Reads and writes values of the running game through expressions that were parsed beforehand.
 * eval and set switch on the expression's kind. For component fields both get a starting component
 * from target and let walk follow the dotted rest to a Place, whose value eval returns and whose
 * field or property set writes. An absent component or tagged object reads as null, but makes a
 * write throw UsageError. worldHash reduces the active scene to one digest, using the same field
 * descriptions that walk reads.
 */
#include "apps/runner/Expr.h"

#include <fmt/format.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "apps/runner/Bridges.h"
#include "apps/runner/JsonLine.h"
#include "apps/runner/Runner.h"
#include "engine/core/Globals.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"

namespace rw::runner {

using Json = nlohmann::json;

namespace {

// Empty pieces are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result has at least one element.
std::vector<std::string> splitDots(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '.') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

Json vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Object properties a path may end in.
bool objectProperty(Object& o, const std::string& name, Json& out) {
  // walk tries these names before component types and children, so a child called "name" or
  // "layer" cannot be reached by a path. out is left alone when the result is false.
  if (name == "active")
    out = o.activeInHierarchy();
  else if (name == "activeSelf")
    out = o.activeSelf();
  else if (name == "name")
    out = o.name;
  else if (name == "tag")
    out = o.tag;
  else if (name == "layer")
    out = Layers::name(o.layer);
  else if (name == "position")
    out = vec(o.transform().position());
  else if (name == "rotation")
    out = vec(o.transform().eulerAngles());
  else if (name == "localPosition")
    out = vec(o.transform().localPosition());
  else if (name == "scale")
    out = vec(o.transform().localScale());
  else if (name == "childCount")
    out = o.childCount();
  else
    return false;
  return true;
}

// Resolves object paths against the live scene for `set` values and scripted calls.
class LiveContext : public ReadContext {
 public:
  // Holds the world by reference, so a context must not outlive it. The text in where_ starts
  // every failure message, which lets a codec's complaint name the expression being set.
  LiveContext(World& w, std::string where) : world_(w), where_(std::move(where)) {}
  Object* resolve(const std::string& path) override { return world_.objectAtPath(path); }
  [[noreturn]] void fail(const std::string& m) override { throw UsageError(where_ + ": " + m); }

 private:
  World& world_;
  std::string where_;
};

// Collects what a reference field points to. id keeps the last handle visited, so it identifies
// the target only when count is 1; walk checks that before using it.
struct Single : RefVisitor {
  int count = 0;
  HandleId id;
  void visit(HandleId& h, HandleKind) override {
    ++count;
    id = h;
  }
};

// Where a walk along an expression ends: an object, a component's field, or a plain value.
struct Place {
  Object* object = nullptr;
  Component* component = nullptr;
  const FieldInfo* field = nullptr;  // with component: the final field
  std::string property;              // with object: the final property
  // Filled by walk for each place it reaches; a child object as the last step gives its path as
  // text.
  Json value;
  bool isValue = false;
  bool missing = false;  // something along the way is not there now
};

// Takes one segment per turn, against the current component if there is one and otherwise against
// the current object. From a Rotor component, "hub.position" follows the reference field hub to
// its object and then reads that object's position.
Place walk(Component* start, const std::vector<std::string>& segs, size_t from,
           const std::string& expr) {
  Place p;
  Object* obj = nullptr;
  Component* comp = start;
  for (size_t i = from; i < segs.size(); ++i) {
    const std::string& s = segs[i];
    const bool last = i + 1 == segs.size();
    if (comp) {
      if (const FieldInfo* f = comp->type().field(s)) {
        if (last) {
          p.component = comp;
          p.field = f;
          p.value = f->write(comp);
          return p;
        }
        if (!f->visitRefs)
          throw UsageError("expression \"" + printable(expr) + "\": " + s +
                           " is a value, not an object");
        Single one;
        f->visitRefs(comp, one);
        if (one.count != 1)
          throw UsageError("expression \"" + printable(expr) + "\": " + s + " is a list");
        HandleKind k = HandleTable::kind(one.id);
        // A reference that leads nowhere at the moment is reported as missing and not as an error,
        // so eval can return null for it.
        if (k == HandleKind::None) {
          p.missing = true;
          return p;
        }
        // The casts rest on the kind just read. For an object, comp must be cleared, or the next
        // segment would be looked up in the old component.
        if (k == HandleKind::Object) {
          obj = static_cast<Object*>(HandleTable::get(one.id));
          comp = nullptr;
        } else {
          comp = static_cast<Component*>(HandleTable::get(one.id));
        }
        continue;
      }
      // Not a field: an object property or component of the component's object.
      obj = &comp->object();
      // There is no continue here: with comp cleared, the same segment falls through to the object
      // tests below.
      comp = nullptr;
    }
    Json v;
    if (objectProperty(*obj, s, v)) {
      if (!last)
        throw UsageError("expression \"" + printable(expr) + "\": " + s +
                         " is a value, not an object");
      p.object = obj;
      p.property = s;
      p.value = v;
      return p;
    }
    if (const TypeInfo* t = Registry::find(s)) {
      comp = obj->getComponent(*t);
      // Absence is tested before the "name a field" error, so an expression that stops at a
      // component type raises that error only while the object has such a component.
      if (!comp) {
        p.missing = true;
        return p;
      }
      if (last) throw UsageError("expression \"" + printable(expr) + "\": name a field of " + s);
      continue;
    }
    if (Object* child = obj->findChild(s)) {
      obj = child;
      // property stays empty here, and so set refuses an expression that ends in a child.
      if (last) {
        p.object = obj;
        p.value = obj->path();
        return p;
      }
      continue;
    }
    throw UsageError("expression \"" + printable(expr) + "\": \"" + s +
                     "\" is no field, property, component or child");
  }
  // A last segment returns or throws inside the loop, so this is reached only when from is already
  // past the end.
  p.missing = true;
  return p;
}

// FNV-1a, 64-bit: the same on every build and machine, which std::hash is not.
class Digest {
 public:
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
  }
  void text(std::string_view s) {
    // The length goes in first, so that "ab" followed by "c" does not feed the same bytes as "a"
    // followed by "bc".
    u64(s.size());
    bytes(s.data(), s.size());
  }
  void u64(uint64_t v) { bytes(&v, sizeof v); }
  void floats(const float* f, int n) {
    for (int i = 0; i < n; ++i) {
      // Every NaN is one NaN; -0 and +0 compare equal and hash equal.
      const float v = std::isnan(f[i]) ? NAN : f[i] == 0 ? 0.f : f[i];
      const uint32_t bits = std::bit_cast<uint32_t>(v);
      bytes(&bits, sizeof bits);
    }
  }
  std::string hex() const { return fmt::format("{:016x}", h_); }

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::string worldHash(World& world) {
  Digest d;
  world.forEachActive([&](Object& o) {
    // Objects already on their way out do not count towards the digest.
    if (o.destroying()) return true;
    d.text(o.path());
    d.u64(o.activeSelf());
    const Transform& t = o.transform();
    const Vec3 p = t.localPosition(), s = t.localScale();
    const Quat q = t.localRotation();
    // Passing the address of x with a count relies on the components of Vec3 and Quat lying next
    // to each other as floats.
    d.floats(&p.x, 3);
    d.floats(&q.x, 4);
    d.floats(&s.x, 3);
    for (const auto& c : o.components()) {
      const TypeInfo& type = c->type();
      d.text(type.name);
      for (const FieldInfo& f : type.fields) {
        d.text(f.name);
        // Field values are hashed as their JSON text. The replace handler matters for strings that
        // are not valid UTF-8, on which dump would otherwise throw.
        d.text(f.write(c.get()).dump(-1, ' ', false, Json::error_handler_t::replace));
      }
    }
    return true;
  });
  return d.hex();
}

void writePref(const std::string& key, const std::string& v) {
  auto& store = prefs();
  // The spelling decides the stored type: "s:12" is the string 12, "1.5" a float and "1" an int.
  // Only a '.' makes a float, so "1e3" is tried as an int, stops at the 'e' and is refused.
  if (v.rfind("s:", 0) == 0) {
    store.setString(key, v.substr(2));
  } else if (v.find('.') != std::string::npos) {
    float f;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(f))
      throw UsageError("pref " + printable(key) + ": \"" + printable(v) +
                       "\" is not a finite float (strings are written as s:TEXT)");
    store.setFloat(key, f);
  } else {
    int n;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size())
      throw UsageError("pref " + printable(key) + ": \"" + printable(v) +
                       "\" is not an int (strings are written as s:TEXT)");
    store.setInt(key, n);
  }
}

Json Expr::eval(World& world) const {
  switch (kind_) {
    case Kind::State:
      return Automation::read("state");
    case Kind::Hash:
      return worldHash(world);
    case Kind::Services: {
      Json a = Json::array();
      for (auto& c : ServicesLog::entries())
        a.push_back({{"service", c.service}, {"call", c.call}, {"args", c.args}});
      return a;
    }
    case Kind::Pref: {
      auto& s = prefs();
      switch (s.kindOf(rest_)) {
        case SettingsStore::Kind::Int:
          return s.getInt(rest_);
        case SettingsStore::Kind::Float:
          return s.getFloat(rest_);
        case SettingsStore::Kind::String:
          return s.getString(rest_);
        default:
          return nullptr;
      }
    }
    case Kind::Handoff:
      return ProcessValues::get(rest_);
    case Kind::Ui: {
      std::string error;
      Json v = queryWidget(world, path_, rest_, &error);
      if (!error.empty()) {
        // An absent widget is recognised by the wording of the error text. If the widget layer
        // phrases it differently, a read that gave null will throw instead.
        if (error.find("no object") != std::string::npos ||
            error.find("not found") != std::string::npos)
          return nullptr;
        throw UsageError("expression \"" + printable(text_) + "\": " + error);
      }
      return v;
    }
    case Kind::Tag: {
      Object* found = nullptr;
      world.forEachObject([&](Object& o) {
        // The visit is not cut short after a match, so the !found test is what keeps the first
        // one.
        if (!found && o.tag == path_ && !o.destroying()) found = &o;
      });
      if (!found) return nullptr;
      Json v;
      // The returned bool can be ignored: the constructor admits only position, rotation and
      // active after a tag, and objectProperty knows all three.
      objectProperty(*found, rest_, v);
      return v;
    }
    case Kind::Field: {
      Component* c = target(world);
      if (!c) return nullptr;
      Place p = walk(c, splitDots(rest_), 0, text_);
      return p.missing ? Json() : p.value;
    }
  }
  return nullptr;
}

// The expression stores the type's name and looks it up again at each use. With a path only that
// object is asked; without one the whole scene is searched by type.
Component* Expr::target(World& world) const {
  const TypeInfo& type = requireType(component_);
  if (path_.empty()) return world.findComponent(type);
  Object* o = world.objectAtPath(path_);
  return o ? o->getComponent(type) : nullptr;
}

void Expr::set(World& world, const std::string& text) const {
  // Parsed before the switch, so a number out of range throws before anything has been changed.
  const Json value = parseValue(text);
  switch (kind_) {
    case Kind::Pref:
      // The s: prefix keeps a quoted "12" a string in writePref. Other values pass as they were
      // typed, because going through JSON could lose the '.' that makes 1.0 a float.
      writePref(rest_, value.is_string() ? "s:" + value.get<std::string>() : text);
      return;
    case Kind::Handoff:
      if (!ProcessValues::set(rest_, value.is_string() ? value.get<std::string>() : text))
        throw UsageError("set " + text_ + ": \"" + text + "\" does not fit");
      return;
    case Kind::Field: {
      Component* c = target(world);
      if (!c) throw UsageError("set " + text_ + ": no " + component_ + " in the scene");
      Place p = walk(c, splitDots(rest_), 0, text_);
      if (p.missing) throw UsageError("set " + text_ + ": nothing there now");
      LiveContext ctx(world, "set " + text_);
      if (p.field) {
        p.field->read(p.component, value, ctx);
      } else if (p.object && p.property == "active" && value.is_boolean()) {
        // Only a JSON true or false is accepted; a 1 falls through to the "cannot be set" error.
        p.object->setActive(value.get<bool>());
      } else if (p.object && p.property == "position") {
        Vec3 v;
        FieldCodec<Vec3>::read(value, v, ctx);
        p.object->transform().setPosition(v);
      } else if (p.object && p.property == "rotation") {
        Quat q;
        FieldCodec<Quat>::read(value, q, ctx);
        p.object->transform().setRotation(q);
      } else {
        throw UsageError("set " + text_ + ": cannot be set");
      }
      return;
    }
    case Kind::Tag: {
      Object* o = nullptr;
      world.forEachObject([&](Object& x) {
        if (!o && x.tag == path_) o = &x;
      });
      if (!o) throw UsageError("set " + text_ + ": no object tagged " + path_);
      LiveContext ctx(world, "set " + text_);
      if (rest_ == "active") {
        bool b;
        FieldCodec<bool>::read(value, b, ctx);
        o->setActive(b);
      } else if (rest_ == "position") {
        Vec3 v;
        FieldCodec<Vec3>::read(value, v, ctx);
        o->transform().setPosition(v);
      } else {
        // This can only be rotation, as the constructor lets no other property of a tag through.
        Quat q;
        FieldCodec<Quat>::read(value, q, ctx);
        o->transform().setRotation(q);
      }
      return;
    }
    default:
      // Widget, state, services and hash expressions are read-only.
      throw UsageError("set " + text_ + ": cannot be set");
  }
}

}  // namespace rw::runner
