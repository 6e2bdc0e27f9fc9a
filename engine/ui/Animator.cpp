/*
 * Keeps animation parameters in small lists searched by name from the front. The typed setters and
 * getters share two templates, while a trigger counts as set as long as its name is in triggers_.
 */
#include "engine/ui/Animator.h"

#include <algorithm>

namespace rw {

namespace {
// Changes the first entry with this name and appends one only if there is none.
template <class P, class V>
void setParam(std::vector<P>& list, std::string_view name, V v) {
  for (auto& p : list)
    if (p.name == name) {
      p.value = v;
      return;
    }
  P p;
  p.name = std::string(name);
  p.value = v;
  list.push_back(std::move(p));
}

template <class P>
auto getParam(const std::vector<P>& list, std::string_view name) {
  for (auto& p : list)
    if (p.name == name) return p.value;
  // A missing name gives the zero value of the parameter's type: 0 or false.
  return decltype(P::value){};
}
}  // namespace

void Animator::setInteger(std::string_view name, int v) { setParam(integers, name, v); }
int Animator::getInteger(std::string_view name) const { return getParam(integers, name); }
void Animator::setFloat(std::string_view name, float v) { setParam(floats, name, v); }
float Animator::getFloat(std::string_view name) const { return getParam(floats, name); }
void Animator::setBool(std::string_view name, bool v) { setParam(bools, name, v); }
bool Animator::getBool(std::string_view name) const { return getParam(bools, name); }

// Adding a name only once lets consumeTrigger() clear it with a single erase.
void Animator::setTrigger(const std::string& name) {
  if (!getTrigger(name)) triggers_.push_back(name);
}
void Animator::resetTrigger(const std::string& name) { std::erase(triggers_, name); }
bool Animator::getTrigger(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}
bool Animator::consumeTrigger(std::string_view name) {
  auto it = std::find(triggers_.begin(), triggers_.end(), name);
  if (it == triggers_.end()) return false;
  triggers_.erase(it);
  return true;
}

}  // namespace rw
