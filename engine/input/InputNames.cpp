// Names the input understands, kept apart from the input state so that the script reader can
// check them on its own.
#include <algorithm>
#include <iterator>
#include <string>

#include "engine/input/Input.h"

namespace rw {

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
  return "?";
}

bool isKnownKeyName(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (n.size() == 1 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= '0' && n[0] <= '9'))) return true;
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    int f = 0;
    for (size_t i = 1; i < n.size(); ++i) {
      if (n[i] < '0' || n[i] > '9') return false;
      f = f * 10 + (n[i] - '0');
    }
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
