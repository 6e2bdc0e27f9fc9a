/*
 * Keeps the layer names in one process-wide list where a name's position is its layer number, so
 * define() changes what the lookups answer.
 */
#include "engine/core/Layers.h"

namespace rw {
namespace {
std::vector<std::string>& table() {
  static std::vector<std::string> t{"Default"};
  return t;
}
}  // namespace

void Layers::define(const std::vector<std::string>& names) {
  auto& t = table();
  t.assign(1, "Default");
  // The cap keeps each index below 32, the width of the mask that mask() shifts into.
  for (auto& n : names)
    if (n != "Default" && static_cast<int>(t.size()) < kMax) t.push_back(n);
}

int Layers::index(std::string_view name) {
  auto& t = table();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& Layers::name(int index) {
  static const std::string empty;
  auto& t = table();
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : empty;
}

uint32_t Layers::mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  // Layers 0 and 3 give 1 | 8 = 9.
  for (auto n : names)
    if (int i = index(n); i >= 0) m |= 1u << i;
  return m;
}

}  // namespace rw
