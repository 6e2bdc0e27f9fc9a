// The registry of described types, apart from the field codecs so that the expression reader
// can look names up on its own.
#include <map>

#include "engine/core/Reflection.h"

namespace rw {

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

void Registry::add(const TypeInfo& type) { registry()[type.name] = &type; }

const TypeInfo* Registry::find(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() {
  std::vector<const TypeInfo*> v;
  for (auto& [k, t] : registry()) v.push_back(t);
  return v;
}

}  // namespace rw
