#pragma once
// Each component (and each plain struct used as a field) describes its fields and callable
// methods once, in a static describe() function:
//
//   class Spinner : public rw::Component {
//     RW_COMPONENT(Spinner)
//    public:
//     float Speed = 90;
//     rw::Weak<rw::Object> Target;
//     void Flip();
//     static void describe(rw::TypeBuilder<Spinner>& t) {
//       t.field("Speed", &Spinner::Speed).field("Target", &Spinner::Target).method("Flip",
//       &Spinner::Flip);
//     }
//   };
//
// Scene files set the described fields by name, copies copy them (and only them, so run-time
// state starts fresh in a copy), the simulator reads and writes them, and delayed calls and
// script calls reach the described methods by name.
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"

namespace rw {

using Json = nlohmann::json;

// Given to field readers by whoever applies values (scene loader, simulator): resolves object
// paths and reports errors with the position of the value being read.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Null when the path names nothing; fail() for an ambiguous path.
  virtual Object* resolve(const std::string& path) = 0;
  [[noreturn]] virtual void fail(const std::string& message) = 0;
  // Line of the value being read, for messages; nested readers may move it.
  int line = 0;
};

struct RefVisitor {
  virtual ~RefVisitor() = default;
  virtual void visit(HandleId& id, HandleKind kind) = 0;
};

// [SECTION] Codecs: how one C++ field type is read from content, written out and copied.
std::string jsonTypeName(const Json& v);
[[noreturn]] void codecFail(ReadContext& ctx, std::string_view expected, const Json& got);
std::string pathOf(HandleId id);  // "" for a dead handle
Component* findComponentOfType(Object& o, const struct TypeInfo& type);

template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static constexpr const char* kName = "bool";
  static void read(const Json& v, bool& out, ReadContext& ctx) {
    if (v.is_boolean())
      out = v.get<bool>();
    else if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1))
      out = v.get<int64_t>();
    else
      codecFail(ctx, "true or false", v);
  }
  static Json write(const bool& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* kName = "integer";
  static void read(const Json& v, T& out, ReadContext& ctx) {
    if (v.is_number_integer()) {
      out = static_cast<T>(v.get<int64_t>());
    } else if (const double d = v.is_number_float() ? v.get<double>() : 0.5;
               d == std::trunc(d) && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
               d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
      // A whole float inside the field's range; anything else would overflow the conversion.
      out = static_cast<T>(d);
    } else {
      codecFail(ctx, "an integer", v);
    }
  }
  static Json write(const T& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr const char* kName = "number";
  static void read(const Json& v, T& out, ReadContext& ctx) {
    if (!v.is_number()) codecFail(ctx, "a number", v);
    out = static_cast<T>(v.get<double>());
  }
  static Json write(const T& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr const char* kName = "enumeration";
  static void read(const Json& v, T& out, ReadContext& ctx) {
    if (!v.is_number_integer()) codecFail(ctx, "an integer", v);
    out = static_cast<T>(v.get<int64_t>());
  }
  static Json write(const T& v) { return static_cast<int64_t>(v); }
};

template <>
struct FieldCodec<std::string> {
  static constexpr const char* kName = "string";
  static void read(const Json& v, std::string& out, ReadContext& ctx) {
    if (!v.is_string()) codecFail(ctx, "a string", v);
    out = v.get<std::string>();
  }
  static Json write(const std::string& v) { return v; }
};

void readFloats(const Json& v, float* out, int n, ReadContext& ctx, std::string_view expected);

template <>
struct FieldCodec<Vec2> {
  static void read(const Json& v, Vec2& out, ReadContext& ctx) {
    readFloats(v, &out.x, 2, ctx, "an array of 2 numbers");
  }
  static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
  static void read(const Json& v, Vec3& out, ReadContext& ctx) {
    readFloats(v, &out.x, 3, ctx, "an array of 3 numbers");
  }
  static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> {
  static void read(const Json& v, Vec4& out, ReadContext& ctx) {
    readFloats(v, &out.x, 4, ctx, "an array of 4 numbers");
  }
  static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations: [x, y, z] Euler degrees, or [x, y, z, w]. Written as Euler degrees.
template <>
struct FieldCodec<Quat> {
  static void read(const Json& v, Quat& out, ReadContext& ctx);
  static Json write(const Quat& v);
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static void read(const Json& v, Color& out, ReadContext& ctx);
  static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

void readObjectRef(const Json& v, HandleId& out, ReadContext& ctx);
void readComponentRef(const Json& v, HandleId& out, const TypeInfo& type, ReadContext& ctx);
template <class T>
const TypeInfo& typeOf();

template <class T>
struct FieldCodec<Weak<T>> {
  static constexpr bool kIsRef = true;
  static void read(const Json& v, Weak<T>& out, ReadContext& ctx) {
    HandleId id;
    if constexpr (std::is_same_v<T, Object>)
      readObjectRef(v, id, ctx);
    else
      readComponentRef(v, id, typeOf<T>(), ctx);
    out.setId(id);
  }
  static Json write(const Weak<T>& v) {
    std::string p = pathOf(v.id());
    return p.empty() ? Json() : Json(p);
  }
  static void visitRefs(Weak<T>& v, RefVisitor& vis) {
    HandleId id = v.id();
    vis.visit(id, std::is_same_v<T, Object> ? HandleKind::Object : HandleKind::Component);
    v.setId(id);
  }
};

template <class T>
constexpr bool kHasRefs = requires(T& t, RefVisitor& v) {
  FieldCodec<T>::visitRefs(t, v);
};

template <class U>
struct FieldCodec<std::vector<U>> {
  static void read(const Json& v, std::vector<U>& out, ReadContext& ctx) {
    if (!v.is_array()) codecFail(ctx, "an array", v);
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) FieldCodec<U>::read(v[i], out[i], ctx);
  }
  static Json write(const std::vector<U>& v) {
    Json a = Json::array();
    for (const U& e : v) a.push_back(FieldCodec<U>::write(e));
    return a;
  }
  static void visitRefs(std::vector<U>& v, RefVisitor& vis) requires kHasRefs<U> {
    for (U& e : v) FieldCodec<U>::visitRefs(e, vis);
  }
};

// [SECTION] Type descriptions

struct FieldInfo {
  std::string name;
  // obj is the Component* for component types, the struct itself for plain structs.
  std::function<void(void* obj, const Json&, ReadContext&)> read;
  std::function<Json(const void* obj)> write;
  std::function<void(const void* src, void* dst)> copy;
  std::function<void(void* obj, RefVisitor&)> visitRefs;  // empty when the field holds no reference
};

struct MethodInfo {
  enum class Arg { None, Int, Float, String, Bool };
  std::string name;
  Arg arg = Arg::None;
  std::function<void(void* obj, const Json& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // empty for plain structs and abstract bases
  bool (*isInstance)(const Component*) = nullptr;      // this type or a type derived from it
  uint32_t id = 0;  // components of this type carry it (Component::typeId); 0 on plain structs
  // Whether c is of this type or one derived from it; each component type is asked once.
  bool covers(const Component& c) const;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  bool hasRefs = false;
  mutable std::vector<int8_t> coversById;  // covers()' answers by component type id; -1 unasked

  const FieldInfo* field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MethodInfo* method(std::string_view n) const {
    for (auto& m : methods)
      if (m.name == n) return &m;
    return nullptr;
  }
};

template <class C>
class TypeBuilder {
  static constexpr bool kComponent = std::is_base_of_v<Component, C>;
  static C* self(void* p) {
    if constexpr (kComponent)
      return static_cast<C*>(static_cast<Component*>(p));
    else
      return static_cast<C*>(p);
  }
  static const C* self(const void* p) { return self(const_cast<void*>(p)); }

 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F, class Owner>
  requires std::is_base_of_v<Owner, C> TypeBuilder& field(std::string name, F Owner::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* o, const Json& v, ReadContext& ctx) {
      FieldCodec<F>::read(v, self(o)->*member, ctx);
    };
    f.write = [member](const void* o) { return FieldCodec<F>::write(self(o)->*member); };
    f.copy = [member](const void* s, void* d) { self(d)->*member = self(s)->*member; };
    if constexpr (kHasRefs<F>) {
      f.visitRefs = [member](void* o, RefVisitor& v) {
        FieldCodec<F>::visitRefs(self(o)->*member, v);
      };
      info_.hasRefs = true;
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // An enumeration that content may also give by name; written as its number.
  template <class E, class Owner>
  requires(std::is_enum_v<E>&& std::is_base_of_v<Owner, C>)
      TypeBuilder& field(std::string name, E Owner::*member, std::vector<std::string> names) {
    field(name, member);
    auto& f = info_.fields.back();
    f.read = [member, names](void* o, const Json& v, ReadContext& ctx) {
      if (v.is_string()) {
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == v.get<std::string>()) {
            self(o)->*member = static_cast<E>(i);
            return;
          }
        std::string all;
        for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
        ctx.fail("unknown value \"" + v.get<std::string>() + "\" (one of: " + all + ")");
      }
      FieldCodec<E>::read(v, self(o)->*member, ctx);
    };
    return *this;
  }

  template <class Owner>
  requires std::is_base_of_v<Owner, C> TypeBuilder& method(std::string name, void (Owner::*m)()) {
    info_.methods.push_back(
        {std::move(name), MethodInfo::Arg::None, [m](void* o, const Json&) { (self(o)->*m)(); }});
    return *this;
  }
  template <class Owner>
  requires std::is_base_of_v<Owner, C> TypeBuilder& method(std::string name,
                                                           void (Owner::*m)(int)) {
    info_.methods.push_back({std::move(name), MethodInfo::Arg::Int,
                             [m](void* o, const Json& a) { (self(o)->*m)(a.get<int>()); }});
    return *this;
  }
  template <class Owner>
  requires std::is_base_of_v<Owner, C> TypeBuilder& method(std::string name,
                                                           void (Owner::*m)(float)) {
    info_.methods.push_back({std::move(name), MethodInfo::Arg::Float,
                             [m](void* o, const Json& a) { (self(o)->*m)(a.get<float>()); }});
    return *this;
  }
  template <class Owner>
  requires std::is_base_of_v<Owner, C> TypeBuilder& method(std::string name,
                                                           void (Owner::*m)(bool)) {
    info_.methods.push_back({std::move(name), MethodInfo::Arg::Bool,
                             [m](void* o, const Json& a) { (self(o)->*m)(a.get<bool>()); }});
    return *this;
  }
  template <class Owner>
  requires std::is_base_of_v<Owner, C> TypeBuilder& method(std::string name,
                                                           void (Owner::*m)(const std::string&)) {
    info_.methods.push_back({std::move(name), MethodInfo::Arg::String,
                             [m](void* o, const Json& a) { (self(o)->*m)(a.get<std::string>()); }});
    return *this;
  }

  // Takes over the fields and methods of a described base class.
  template <class B>
  requires std::is_base_of_v<B, C> TypeBuilder& base() {
    TypeBuilder<B> b(info_);
    B::describe(b);
    return *this;
  }

 private:
  TypeInfo& info_;
};

void addEnabledField(TypeInfo& info);
uint32_t nextComponentTypeId();

template <class T>
TypeInfo buildType() {
  TypeInfo info;
  info.name = std::string(T::kTypeName);
  if constexpr (std::is_base_of_v<Component, T>) {
    if constexpr (!std::is_abstract_v<T>)
      info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    info.id = nextComponentTypeId();
    addEnabledField(info);
  }
  if constexpr (requires(TypeBuilder<T> & b) { T::describe(b); }) {
    TypeBuilder<T> b(info);
    T::describe(b);
  }
  return info;
}

template <class T>
const TypeInfo& typeOf() {
  static const TypeInfo info = buildType<T>();
  return info;
}

// Component registry, by type name.
class Registry {
 public:
  static void add(const TypeInfo& type);
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();
};

template <class T>
bool registerComponent() {
  Registry::add(typeOf<T>());
  return true;
}

// A plain struct used as a field type: read from a JSON object of its described fields.
template <class S>
requires(!std::is_base_of_v<Component, S> &&
         requires(TypeBuilder<S> & b) { S::describe(b); }) struct FieldCodec<S> {
  static const TypeInfo& info() {
    static const TypeInfo i = [] {
      TypeInfo t;
      TypeBuilder<S> b(t);
      S::describe(b);
      return t;
    }();
    return i;
  }
  static void read(const Json& v, S& out, ReadContext& ctx);
  static Json write(const S& v) {
    Json o = Json::object();
    for (auto& f : info().fields) o[f.name] = f.write(&v);
    return o;
  }
  static void visitRefs(S& v, RefVisitor& vis) {
    for (auto& f : info().fields)
      if (f.visitRefs) f.visitRefs(&v, vis);
  }
};

void readStructFields(const TypeInfo& info, void* obj, const Json& v, ReadContext& ctx);

template <class S>
requires(!std::is_base_of_v<Component, S> && requires(TypeBuilder<S> & b) {
  S::describe(b);
}) void FieldCodec<S>::read(const Json& v, S& out, ReadContext& ctx) {
  readStructFields(info(), &out, v, ctx);
}

template <class T>
T* Object::addComponent() {
  return static_cast<T*>(addComponent(typeOf<T>()));
}

}  // namespace rw

#define RW_COMPONENT(T)                                                  \
 public:                                                                 \
  static constexpr std::string_view kTypeName = #T;                      \
                                                                         \
 private:                                                                \
  inline static const bool rwRegistered_ = ::rw::registerComponent<T>(); \
                                                                         \
 public:

// For plain structs used as fields (no registry entry).
#define RW_STRUCT(T) \
 public:             \
  static constexpr std::string_view kTypeName = #T;
