/*
 * Merges the registered table of actions with the player's overrides from the settings store, and
 * writes those overrides. The table itself changes only through setDefaults; rebinding touches the
 * store alone, and current() builds a fresh merged copy on each call. In the store an empty string
 * means no override, while "none" means the action has lost its key or buttons. Input keeps its
 * own copy of the bindings, so a change made here reaches it through reloadBindings().
 */
#include "engine/input/KeyBindings.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/store/Prefs.h"

namespace rw {

namespace {

// A function-local static is built on first use, so a static initialiser in another source file
// can register its table whatever the initialisation order.
std::vector<KeyBinding>& table() {
  static std::vector<KeyBinding> t;
  return t;
}

std::string keyPref(const std::string& action) { return "bind." + action; }
std::string padPref(const std::string& action) { return "padbind." + action; }

// Pieces that are not controller names are dropped, so "none" yields an empty list. "gamepad
// b|gamepad start" has 23 characters: the bar at 9 ends the first piece, the second runs from 10
// to 23, and at = 24 ends the loop.
std::vector<std::string> splitPads(const std::string& joined) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= joined.size()) {
    const size_t bar = std::min(joined.find('|', at), joined.size());
    std::string one = joined.substr(at, bar - at);
    if (isPadButtonName(one)) out.push_back(std::move(one));
    at = bar + 1;
  }
  return out;
}

const KeyBinding* findAction(const std::vector<KeyBinding>& t, const std::string& action) {
  for (const KeyBinding& b : t)
    if (b.action == action) return &b;
  return nullptr;
}

}  // namespace

void KeyBindings::setDefaults(std::vector<KeyBinding> t) { table() = std::move(t); }
const std::vector<KeyBinding>& KeyBindings::defaults() { return table(); }

std::vector<KeyBinding> KeyBindings::current() {
  std::vector<KeyBinding> out = table();
  SettingsStore& store = prefs();
  for (KeyBinding& b : out) {
    const std::string key = store.getString(keyPref(b.action));
    if (key == "none") b.key.clear();  // its key went to another action
    // "none" is not a known key name, so a key cleared above stays cleared; an unrecognised stored
    // name leaves the default.
    if (!key.empty() && isKnownKeyName(key) && !isPadButtonName(key)) b.key = key;
    const std::string pads = store.getString(padPref(b.action));
    if (!pads.empty()) b.pads = splitPads(pads);
  }
  return out;
}

bool KeyBindings::bindKey(const std::string& action, const std::string& key) {
  if (!isKnownKeyName(key) || isPadButtonName(key)) return false;
  std::vector<KeyBinding> now = current();
  if (!findAction(now, action)) return false;
  SettingsStore& store = prefs();
  // The loop walks a merged copy, so keys held by default are taken away as well as overridden
  // ones.
  for (const KeyBinding& b : now)
    if (b.action != action && b.key == key) store.setString(keyPref(b.action), "none");
  store.setString(keyPref(action), key);
  store.save();
  return true;
}

bool KeyBindings::bindPad(const std::string& action, const std::string& pad) {
  if (!isPadButtonName(pad)) return false;
  std::vector<KeyBinding> now = current();
  if (!findAction(now, action)) return false;
  SettingsStore& store = prefs();
  for (const KeyBinding& b : now) {
    if (b.action == action || std::find(b.pads.begin(), b.pads.end(), pad) == b.pads.end())
      continue;
    std::vector<std::string> rest = b.pads;
    rest.erase(std::remove(rest.begin(), rest.end(), pad), rest.end());
    // Storing an empty list as "" would bring the default buttons back, hence "none".
    store.setString(padPref(b.action), rest.empty() ? "none" : joinPads(rest));
  }
  // The new button replaces the action's whole list, not just one entry.
  store.setString(padPref(action), pad);
  store.save();
  return true;
}

void KeyBindings::reset() {
  SettingsStore& store = prefs();
  for (const KeyBinding& b : table()) {
    // Blanking is enough for current() to fall back to the default; hasKey avoids creating entries
    // for actions never rebound.
    if (store.hasKey(keyPref(b.action))) store.setString(keyPref(b.action), "");
    if (store.hasKey(padPref(b.action))) store.setString(padPref(b.action), "");
  }
  store.save();
}

std::string KeyBindings::joinPads(const std::vector<std::string>& pads) {
  std::string out;
  for (const std::string& p : pads) out += (out.empty() ? "" : "|") + p;
  return out;
}

std::string KeyBindings::displayName(std::string_view name) {
  if (name.empty() || name == "none") return "-";
  if (const char* shown = padButtonShownName(name)) return shown;
  if (name == "escape") return "Esc";
  if (name == "return") return "Enter";
  std::string out(name);
  // Capitalises the first letter of each word: "page up" becomes "Page Up".
  bool start = true;
  for (char& c : out) {
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    start = c == ' ';
  }
  return out;
}

}  // namespace rw
