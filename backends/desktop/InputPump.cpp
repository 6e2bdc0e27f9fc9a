/*
 * Turns SDL events and controller state into the engine's Input: key names, text, mouse, touches
 * and a pretend accelerometer. handle() takes one event at a time and records which arrows,
 * fingers and left button are held. update() polls the sticks and triggers of the open controllers
 * and feeds key changes, a virtual finger and the tilt, which also uses the arrows that handle()
 * recorded. Opened controllers are held in pads_ until they are removed or closeControllers()
 * runs.
 */
#include "backends/desktop/InputPump.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace rw::desktop {

namespace {

constexpr float kStickDeadZone = 0.18f;
constexpr float kTriggerDown = 0.5f;
constexpr float kTiltDegrees = 30;  // full stick or a held arrow tips the "device" this far
// The virtual joystick finger's home, as fractions of the screen (x of the width, y and the
// radius of the height), bottom-left where a phone HUD puts its stick.
constexpr float kPadHomeX = 0.16f, kPadHomeY = 0.26f, kPadRadius = 0.11f;

// Controller input arrives as "gamepad <button>" names; the engine's key bindings turn them into
// the game's keys (the gun on the right trigger and so on: see KeyBindings.h).
const char* const kTriggerNames[2] = {"gamepad lefttrigger", "gamepad righttrigger"};
// The left stick pushed this far forward or back also holds these (forward / backward).
constexpr float kStickThrottle = 0.6f;
const char* const kStickNames[2] = {"gamepad leftstickup", "gamepad leftstickdown"};

float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
  return std::clamp(SDL_GameControllerGetAxis(c, a) / 32767.f, -1.f, 1.f);
}

// Rescales what is left so the output rises from 0 at the edge of the dead zone instead of
// jumping: a push of 0.59 gives (0.59 - 0.18) / 0.82 = 0.5 in the same direction. The early return
// also keeps a zero vector from being divided by its length.
Vec2 deadZone(Vec2 v) {
  const float l = glm::length(v);
  if (l < kStickDeadZone) return Vec2(0);
  return v / l * std::min(1.f, (l - kStickDeadZone) / (1 - kStickDeadZone));
}

}  // namespace

// Letter and digit keycodes equal their ASCII characters, so they convert directly. A key not
// named here yields an empty string, which handle() drops.
std::string keyName(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>(k));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>(k));
  if (k >= SDLK_F1 && k <= SDLK_F12) return "f" + std::to_string(k - SDLK_F1 + 1);
  switch (k) {
    case SDLK_SPACE:
      return "space";
    case SDLK_RETURN:
      return "return";
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_ESCAPE:
      return "escape";
    case SDLK_TAB:
      return "tab";
    case SDLK_BACKSPACE:
      return "backspace";
    case SDLK_DELETE:
      return "delete";
    case SDLK_INSERT:
      return "insert";
    case SDLK_HOME:
      return "home";
    case SDLK_END:
      return "end";
    case SDLK_PAGEUP:
      return "page up";
    case SDLK_PAGEDOWN:
      return "page down";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_LSHIFT:
      return "left shift";
    case SDLK_RSHIFT:
      return "right shift";
    case SDLK_LCTRL:
      return "left ctrl";
    case SDLK_RCTRL:
      return "right ctrl";
    case SDLK_LALT:
      return "left alt";
    case SDLK_RALT:
      return "right alt";
    case SDLK_MINUS:
      return "-";
    case SDLK_EQUALS:
      return "=";
    case SDLK_LEFTBRACKET:
      return "[";
    case SDLK_RIGHTBRACKET:
      return "]";
    case SDLK_SEMICOLON:
      return ";";
    case SDLK_QUOTE:
      return "'";
    case SDLK_COMMA:
      return ",";
    case SDLK_PERIOD:
      return ".";
    case SDLK_SLASH:
      return "/";
    case SDLK_BACKSLASH:
      return "\\";
    case SDLK_BACKQUOTE:
      return "`";
    default:
      return {};
  }
}

void InputPump::openController(int index) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(index);
  if (!c) return;
  // Keyed by instance id because the removal event carries that id, while the added event carries
  // a device index.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // SDL hands back the same controller with one more reference when it is already open; closing
  // drops that extra one.
  if (pads_.count(id)) {
    SDL_GameControllerClose(c);
    return;
  }
  pads_[id] = c;
  log::info("controller: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
}

void InputPump::closeControllers() {
  for (auto& [id, c] : pads_) SDL_GameControllerClose(c);
  pads_.clear();
}

// Button A, for example, is fed as "gamepad a". SDL returns null for a button it does not know,
// and then nothing is fed.
void InputPump::padButton(Input& in, SDL_GameControllerButton b, bool down) {
  if (const char* name = SDL_GameControllerGetStringForButton(b))
    in.feedKey(std::string("gamepad ") + name, down);
}

void InputPump::handle(const SDL_Event& e, Input& in, float ppp, int width, int height) {
  (void)width;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped so that a held key is one press and one release.
      if (e.key.repeat) break;
      const bool down = e.type == SDL_KEYDOWN;
      const std::string name = keyName(e.key.keysym.sym);
      if (name.empty()) break;
      in.feedKey(name, down);
      const SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_LEFT) arrows_[0] = down;
      if (k == SDLK_RIGHT) arrows_[1] = down;
      if (k == SDLK_UP) arrows_[2] = down;
      if (k == SDLK_DOWN) arrows_[3] = down;
      break;
    }
    case SDL_TEXTINPUT:
      in.feedText(e.text.text);
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's echo of a finger
      const Vec2 p =
          pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), ppp, height);
      in.feedMousePosition(p);
      // A move without the left button held is just hover, so no touch is fed for it.
      if (mouseDown_) in.feedTouch(kMouseFinger, p, TouchPhase::Moved);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 p =
          pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), ppp, height);
      in.feedMousePosition(p);
      if (e.button.button == SDL_BUTTON_LEFT) {
        // The left button is the primary finger only: feeding it as mouse button 0 as well would
        // make every widget see two presses.
        if (down != mouseDown_)
          in.feedTouch(kMouseFinger, p, down ? TouchPhase::Began : TouchPhase::Ended);
        mouseDown_ = down;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        in.feedMouseButton(1, down);
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        in.feedMouseButton(2, down);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's echo of the mouse
      // Finger coordinates are 0..1 of the window.
      const Vec2 p(e.tfinger.x * width, (1 - e.tfinger.y) * height);
      const int64_t key = static_cast<int64_t>(e.tfinger.fingerId);
      auto it = fingers_.find(key);
      if (e.type == SDL_FINGERDOWN) {
        // Each finger gets a small number of its own for as long as it is down. Numbering starts
        // again at 1 before it reaches kPadFinger, which belongs to the stick's virtual finger.
        if (it == fingers_.end()) it = fingers_.emplace(key, nextFinger_++).first;
        if (nextFinger_ >= kPadFinger) nextFinger_ = 1;
        in.feedTouch(it->second, p, TouchPhase::Began);
      } else if (it != fingers_.end()) {
        in.feedTouch(it->second, p, e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved);
        if (e.type == SDL_FINGERUP) fingers_.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      openController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      padButton(in, b, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    default:
      break;
  }
  (void)ppp;
}

void InputPump::update(Input& in, int width, int height, float dt) {
  Vec2 left(0), right(0);
  float trig[2] = {0, 0};
  // Several controllers add up: stick vectors are summed, and the harder-pulled trigger counts.
  for (auto& [id, c] : pads_) {
    left += deadZone(Vec2(axis(c, SDL_CONTROLLER_AXIS_LEFTX), -axis(c, SDL_CONTROLLER_AXIS_LEFTY)));
    right +=
        deadZone(Vec2(axis(c, SDL_CONTROLLER_AXIS_RIGHTX), -axis(c, SDL_CONTROLLER_AXIS_RIGHTY)));
    trig[0] = std::max(trig[0], axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    trig[1] = std::max(trig[1], axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  }
  for (int i = 0; i < 2; ++i) {
    const bool down = trig[i] > kTriggerDown;
    if (down != triggerDown_[i]) {
      in.feedKey(kTriggerNames[i], down);
      triggerDown_[i] = down;
    }
  }

  // Measured after the dead zone and before the vector is shortened below. A straight push on one
  // controller passes 0.6 at about 0.67 of full travel (0.18 + 0.6 * 0.82).
  const bool throttle[2] = {left.y > kStickThrottle, left.y < -kStickThrottle};
  for (int i = 0; i < 2; ++i)
    if (throttle[i] != stickThrottle_[i]) {
      in.feedKey(kStickNames[i], throttle[i]);
      stickThrottle_[i] = throttle[i];
    }

  // Left stick: a finger held on the on-screen joystick, pushed the way the stick points.
  if (glm::length(left) > 0) {
    if (glm::length(left) > 1) left = glm::normalize(left);
    const Vec2 home(kPadHomeX * width, kPadHomeY * height);
    // At 1280x720 home is (204.8, 187.2), and full right puts the finger 79.2 pixels away at (284,
    // 187.2).
    const Vec2 p = home + left * (kPadRadius * height);
    // The touch begins at home, so the first Moved reads as a push away from there.
    if (!padTouch_) in.feedTouch(kPadFinger, home, TouchPhase::Began);
    in.feedTouch(kPadFinger, p, TouchPhase::Moved);
    padTouch_ = true;
  } else if (padTouch_) {
    in.feedTouch(kPadFinger, Vec2(kPadHomeX * width, kPadHomeY * height), TouchPhase::Ended);
    padTouch_ = false;
  }

  // Tilt: arrows and both sticks tip a pretend phone lying face up.
  Vec2 target((arrows_[1] ? 1.f : 0.f) - (arrows_[0] ? 1.f : 0.f),
              (arrows_[2] ? 1.f : 0.f) - (arrows_[3] ? 1.f : 0.f));
  target += left + right;
  target = glm::clamp(target, Vec2(-1), Vec2(1));
  // Nothing in this method resets the flag, so the tilt keeps being tracked after it returns to
  // level.
  if (glm::length(target) > 0) tiltUsed_ = true;
  if (!tiltUsed_) return;  // until then scripts and the default reading stand
  // Closes part of the gap each call: a sixth at dt 1/60. The cap at 1 keeps a step longer than
  // 0.1 s from overshooting.
  tilt_ += (target - tilt_) * std::min(1.f, dt * 10);
  const float k = std::sin(glm::radians(kTiltDegrees));
  const float gx = tilt_.x * k, gy = tilt_.y * k;
  // A unit gravity vector; z takes what x and y leave. Full right gives (0.5, 0, -0.866), and the
  // right and up arrows together give (0.5, 0.5, -0.707).
  const Vec3 g(gx, gy, -std::sqrt(std::max(0.f, 1 - gx * gx - gy * gy)));
  if (glm::length(g - lastFed_) > 1e-4f) {
    in.feedAccelerometer(g);
    lastFed_ = g;
  }
}

// Forgets held state without feeding a release to in. Events that finish an old press are then
// ignored: a left button-up matches mouseDown_, and a finger-up is no longer in fingers_. A
// trigger still pulled is fed as a new press by the next update(), and a pushed stick starts a new
// touch. Controllers stay open.
void InputPump::releaseAll(Input& in) {
  (void)in;
  mouseDown_ = false;
  fingers_.clear();
  padTouch_ = false;
  triggerDown_[0] = triggerDown_[1] = false;
  for (bool& a : arrows_) a = false;
}

}  // namespace rw::desktop
