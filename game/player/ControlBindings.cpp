// The game's actions for rebinding: each is read by the name of its default key. The controller
// defaults are the README's table.
#include "engine/input/KeyBindings.h"

namespace {

// Installs the default key and controller bindings while static objects are initialised, before
// main runs; the bool exists only to give the lambda an initialiser to run in.
const bool controlBindingsRegistered = [] {
  using P = std::vector<std::string>;
  // Each row holds the name the action is read by, its label, its default key and its controller
  // buttons, where an empty list means no button. A button may serve two rows: "gamepad a" is both
  // the fast missile and Confirm, so one press can satisfy either reader.
  rw::KeyBindings::setDefaults({
      {"w", "Forward", "w", P{"gamepad leftstickup"}},
      {"s", "Backward", "s", P{"gamepad leftstickdown"}},
      {"a", "Turn left", "a", {}},
      {"d", "Turn right", "d", {}},
      {"q", "Turn left (second)", "q", P{"gamepad leftshoulder"}},
      {"e", "Turn right (second)", "e", P{"gamepad rightshoulder"}},
      {"left shift", "Boost", "left shift", P{"gamepad leftstick"}},
      {"h", "Height: half or full", "h", P{"gamepad rightstick"}},
      {"r", "Barrel roll", "r", P{"gamepad y"}},
      {"space", "Machine gun / engine up", "space", P{"gamepad righttrigger"}},
      {"c", "Bombs / engine down", "c", P{"gamepad lefttrigger"}},
      {"1", "Fast missile", "1", P{"gamepad a"}},
      {"2", "Medium missile", "2", {}},
      {"3", "Slow missile", "3", {}},
      {"f", "Flares", "f", P{"gamepad x"}},
      {"t", "Emergency repair", "t", {}},
      {"escape", "Pause / back", "escape", P{"gamepad b", "gamepad start"}},
      {"return", "Confirm", "return", P{"gamepad a"}},
      {"up", "Menu up / dive", "up", P{"gamepad dpup"}},
      {"down", "Menu down / climb", "down", P{"gamepad dpdown"}},
      {"left", "Menu left / bank left", "left", P{"gamepad dpleft"}},
      {"right", "Menu right / bank right", "right", P{"gamepad dpright"}},
      {"m", "Music (flight school)", "m", {}},
      {"f1", "Controls help", "f1", P{"gamepad back"}},
  });
  return true;
}();

}  // namespace
