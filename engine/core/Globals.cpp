#include "engine/core/Globals.h"

#include <charconv>
#include <map>

namespace rw {
namespace {

std::map<std::string, ProcessValues::Ptr, std::less<>>& values() {
  static std::map<std::string, ProcessValues::Ptr, std::less<>> v;
  return v;
}
std::map<std::string, std::function<nlohmann::json()>, std::less<>>& readouts() {
  static std::map<std::string, std::function<nlohmann::json()>, std::less<>> r;
  return r;
}
std::function<void(bool)>& botSwitch() {
  static std::function<void(bool)> f;
  return f;
}

template <class T>
bool parseNumber(std::string_view text, T& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

void ProcessValues::add(std::string name, Ptr storage) { values()[std::move(name)] = storage; }

bool ProcessValues::has(std::string_view name) { return values().find(name) != values().end(); }

bool ProcessValues::set(std::string_view name, std::string_view text) {
  auto it = values().find(name);
  if (it == values().end()) return false;
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *p = std::string(text);
          return true;
        } else if constexpr (std::is_same_v<T, bool>) {
          if (text == "1" || text == "true")
            *p = true;
          else if (text == "0" || text == "false")
            *p = false;
          else
            return false;
          return true;
        } else {
          T v{};
          if (!parseNumber(text, v)) return false;
          *p = v;
          return true;
        }
      },
      it->second);
}

nlohmann::json ProcessValues::get(std::string_view name) {
  auto it = values().find(name);
  if (it == values().end()) return nullptr;
  return std::visit([](auto* p) { return nlohmann::json(*p); }, it->second);
}

std::vector<std::string> ProcessValues::names() {
  std::vector<std::string> n;
  for (auto& [k, v] : values()) n.push_back(k);
  return n;
}

void Automation::provide(std::string name, std::function<nlohmann::json()> fn) {
  readouts()[std::move(name)] = std::move(fn);
}

nlohmann::json Automation::read(std::string_view name) {
  auto it = readouts().find(name);
  return it == readouts().end() ? nlohmann::json() : it->second();
}

bool Automation::has(std::string_view name) { return readouts().find(name) != readouts().end(); }

void Automation::setBot(std::function<void(bool)> fn) { botSwitch() = std::move(fn); }

bool Automation::bot(bool on) {
  if (!botSwitch()) return false;
  botSwitch()(on);
  return true;
}

}  // namespace rw
