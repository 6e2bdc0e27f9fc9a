#pragma once
// Keys and controller buttons the player may move. Game code reads an action by the name of its
// default key ("space" fires the gun whatever the player bound it to); Input translates what the
// keyboard and the controller send into those names. The game registers its table of actions
// once (a static initialiser); the player's choices live in the settings store as
// "bind.<action>" (a key name) and "padbind.<action>" (controller names joined by '|', e.g.
// "gamepad b|gamepad start"), so they survive a restart with the same profile.
#include <string>
#include <string_view>
#include <vector>

namespace rw {

struct KeyBinding {
  std::string action;             // the key name game code reads (its default key)
  std::string label;              // what it does, for the settings and the controls help
  std::string key;                // keyboard key that presses it; "" for none
  std::vector<std::string> pads;  // controller buttons that press it
};

class KeyBindings {
 public:
  // Replaces the table of actions with their default keys and buttons (the game's own).
  static void setDefaults(std::vector<KeyBinding> table);
  static const std::vector<KeyBinding>& defaults();
  // The defaults with the settings store's overrides applied.
  static std::vector<KeyBinding> current();
  // Writes and saves one override; false (nothing written) for an unknown action or a name
  // that is not a key (or, for pads, not a controller button). Binding a key another action
  // holds takes it from that action, so one key never does two things.
  static bool bindKey(const std::string& action, const std::string& key);
  static bool bindPad(const std::string& action, const std::string& pad);
  // Back to the defaults (the overrides are removed from the store).
  static void reset();
  // "space" -> "Space", "gamepad righttrigger" -> "RT": how keys are shown to a player.
  static std::string displayName(std::string_view name);
  static std::string joinPads(const std::vector<std::string>& pads);
};

}  // namespace rw
