#pragma once
// SDL events into the engine's Input: mouse as the primary touch, fingers, keys by the engine's
// names, a game controller mapped onto the same controls, and a tilt stand-in for the
// accelerometer. The control list lives in README.md ("Controls (desktop)").
#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/math/Types.h"

namespace rw {
class World;
class Input;
}  // namespace rw

namespace rw::desktop {

// The engine's name for an SDL key; empty for keys the engine does not name.
std::string keyName(SDL_Keycode key);

class InputPump {
 public:
  // Finger ids the desktop uses: the mouse is finger 0, real fingers start at 1, the gamepad's
  // virtual joystick finger is kPadFinger.
  static constexpr int kMouseFinger = 0;
  static constexpr int kPadFinger = 90;

  // `pixelsPerPoint` turns SDL window coordinates into drawable pixels; `height` is the drawable
  // height (the engine's y runs up from the bottom).
  void handle(const SDL_Event& e, Input& input, float pixelsPerPoint, int width, int height);
  // Once per pump, after the events: gamepad sticks and the tilt stand-in. dt in seconds.
  void update(Input& input, int width, int height, float dt);
  // Lifts everything the pump holds (focus lost): the engine releases its own state separately.
  void releaseAll(Input& input);
  void closeControllers();

 private:
  void openController(int deviceIndex);
  void padButton(Input& input, SDL_GameControllerButton b, bool down);
  Vec2 pixels(float x, float y, float ppp, int height) const {
    return Vec2(x * ppp, height - y * ppp);
  }

  bool mouseDown_ = false;
  std::unordered_map<int64_t, int> fingers_;  // SDL finger id -> engine finger id
  int nextFinger_ = 1;
  std::unordered_map<SDL_JoystickID, SDL_GameController*> pads_;
  bool padTouch_ = false;
  bool triggerDown_[2] = {false, false};
  bool stickThrottle_[2] = {false, false};         // "w", "s" held by the left stick
  bool arrows_[4] = {false, false, false, false};  // left, right, up, down
  Vec2 tilt_{0, 0};                                // smoothed, -1..1 each axis
  Vec3 lastFed_{0, 0, -1};
  bool tiltUsed_ = false;
};

}  // namespace rw::desktop
