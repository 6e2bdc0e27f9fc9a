/*
 * Reaches component types, methods and fields by their registered names, so mission code can use
 * them without their headers. The lookups return null for an unknown type, and callNamed and
 * setNamedField turn a null component into false, which lets callers chain them without checks.
 */
#include "game/mission/GameManagerHelpers.h"

#include <set>
#include <stdexcept>

#include "engine/core/Log.h"

namespace mission_detail {

void notYet(const char* what) {
  static std::set<std::string> seen;
  if (seen.insert(what).second) rw::log::info("mission: skipped {} (not built yet)", what);
}

rw::Component* componentNamed(rw::Object& o, const char* type) {
  const rw::TypeInfo* t = rw::Registry::find(type);
  return t ? o.getComponent(*t) : nullptr;
}

rw::Component* componentInTree(rw::Object* root, const char* type) {
  const rw::TypeInfo* t = rw::Registry::find(type);
  if (!root || !t) return nullptr;
  rw::Component* found = nullptr;
  rw::visitTree(*root, [&](rw::Object& o) {
    if (!found) found = o.getComponent(*t);
  });
  return found;
}

bool callNamed(rw::Component* c, const char* method) {
  const rw::MethodInfo* m = c ? c->type().method(method) : nullptr;
  // The call below passes a null argument, so a method that expects one is refused.
  if (!m || m->arg != rw::MethodInfo::Arg::None) return false;
  m->call(c, nullptr);
  return true;
}

namespace {
// Answers any reference path with the one object it was given. A read that fails throws, and
// setNamedField catches it.
class DirectContext : public rw::ReadContext {
 public:
  explicit DirectContext(rw::Object* ref) : ref_(ref) {}
  rw::Object* resolve(const std::string&) override { return ref_; }
  [[noreturn]] void fail(const std::string& message) override { throw std::runtime_error(message); }

 private:
  rw::Object* ref_;
};
}  // namespace

bool setNamedField(rw::Component* c, const char* field, const rw::Json& value, rw::Object* ref) {
  const rw::FieldInfo* f = c ? c->type().field(field) : nullptr;
  // A missing component or field returns without a log line; a value that does not fit is logged.
  if (!f) return false;
  DirectContext ctx(ref);
  try {
    f->read(c, value, ctx);
  } catch (const std::exception& e) {
    rw::log::warn("mission: {}.{}: {}", c->type().name, field, e.what());
    return false;
  }
  return true;
}

}  // namespace mission_detail
