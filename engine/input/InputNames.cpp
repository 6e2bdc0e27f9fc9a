// Names the input understands, kept apart from the input state so that the script reader can
// check them on its own.
#include <algorithm>
#include <iterator>
#include <string>

#include "engine/input/Input.h"

namespace rw {

namespace {

// Both members point at string literals, so the pointer padButtonShownName returns stays valid for
// the whole run.
struct PadName {
  const char* name;  // after "gamepad "
  const char* shown;
};
// SDL's controller button names, the triggers, and the left stick held forward or back.
constexpr PadName kPads[] = {
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "LS click"},
    {"rightstick", "RS click"},
    {"leftshoulder", "LB"},
    {"rightshoulder", "RB"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
    {"lefttrigger", "LT"},
    {"righttrigger", "RT"},
    {"leftstickup", "LS forward"},
    {"leftstickdown", "LS back"},
};
// The trailing space is part of the prefix, so "gamepada" does not match.
constexpr std::string_view kPadPrefix = "gamepad ";

}  // namespace

// Matching is exact and case-sensitive; isKnownKeyName lower-cases its copy before asking. The
// bare prefix leaves an empty rest, which equals no entry and gives null.
const char* padButtonShownName(std::string_view name) {
  // substr clamps its length, so a name shorter than the prefix simply compares unequal. Past this
  // test the name has at least 8 characters, which keeps the next substr in range.
  if (name.substr(0, kPadPrefix.size()) != kPadPrefix) return nullptr;
  const std::string_view rest = name.substr(kPadPrefix.size());
  for (const PadName& p : kPads)
    if (rest == p.name) return p.shown;
  return nullptr;
}

bool isPadButtonName(std::string_view name) { return padButtonShownName(name) != nullptr; }

// Exact, case-sensitive match. Both spellings of canceled give one phase, so "cancelled" comes
// back from touchPhaseName as "canceled".
std::optional<TouchPhase> parseTouchPhase(std::string_view name) {
  if (name == "began") return TouchPhase::Began;
  if (name == "moved") return TouchPhase::Moved;
  if (name == "stationary") return TouchPhase::Stationary;
  if (name == "ended") return TouchPhase::Ended;
  if (name == "canceled" || name == "cancelled") return TouchPhase::Canceled;
  return std::nullopt;
}

const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "canceled";
  }
  // Reached only by a value cast from outside the enum, as every enumerator returns above.
  return "?";
}

bool isKnownKeyName(std::string_view name) {
  std::string n(name);
  // Only ASCII letters are folded, independent of the locale; other bytes pass unchanged.
  for (char& c : n) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (isPadButtonName(n)) return true;
  if (n.size() == 1 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= '0' && n[0] <= '9'))) return true;
  // A lone "f" has already returned as a letter. No entry in kNamed of two or three characters
  // starts with f, so returning false from this branch hides none of them.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    int f = 0;
    for (size_t i = 1; i < n.size(); ++i) {
      if (n[i] < '0' || n[i] > '9') return false;
      f = f * 10 + (n[i] - '0');
    }
    // "f12" gives 1, then 1 * 10 + 2 = 12 and passes; "f13" is out of range, and "f01" fails on
    // its leading zero although its value is 1.
    return f >= 1 && f <= 12 && n[1] != '0';
  }
  static constexpr std::string_view kNamed[] = {
      "space",     "return", "enter",      "escape",      "tab",       "backspace",  "delete",
      "insert",    "home",   "end",        "page up",     "page down", "left",       "right",
      "up",        "down",   "left shift", "right shift", "left ctrl", "right ctrl", "left alt",
      "right alt", "-",      "=",          "[",           "]",         ";",          "'",
      ",",         ".",      "/",          "\\",          "`"};
  return std::find(std::begin(kNamed), std::end(kNamed), std::string_view(n)) != std::end(kNamed);
}

}  // namespace rw
