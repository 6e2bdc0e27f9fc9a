#pragma once
// Process-wide values that outlive scene loads (the menu-to-mission hand-off, counters of the
// mission) and named read-outs for tools. Game code owns the storage; it registers each value
// here once at start-up so the simulator can set and print it by name.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rw {

class ProcessValues {
 public:
  using Ptr = std::variant<int*, float*, bool*, std::string*>;
  static void add(std::string name, Ptr storage);
  static bool has(std::string_view name);
  // False when the name is unknown or the text does not fit the value's type.
  static bool set(std::string_view name, std::string_view text);
  static nlohmann::json get(std::string_view name);  // null when unknown
  static std::vector<std::string> names();
};

// Named read-outs and actions the game offers to tools: "state" (the mission state), "result"
// ("complete", "fail" or "none"), the autopilot switch. Unset ones read as null.
class Automation {
 public:
  static void provide(std::string name, std::function<nlohmann::json()> fn);
  static nlohmann::json read(std::string_view name);
  static bool has(std::string_view name);
  // The autopilot, when the game has one: called with true / false.
  static void setBot(std::function<void(bool)> fn);
  static bool bot(bool on);  // false when no autopilot is built in
};

}  // namespace rw
