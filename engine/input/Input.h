#pragma once
// Player input as the game sees it during one frame: touches, mouse, keys by name, the
// accelerometer and the screen size. Platform backends and the simulator feed raw events between
// frames with the feed*() functions; beginFrame() turns them into this frame's state, so every
// behaviour of a frame sees the same picture.
//
// Edges (pressed, released, touch Began/Ended/Canceled) are visible for exactly one frame: the
// first frame after the event was fed. Two opposite edges of one key, button or finger fed before
// the same frame are spread over consecutive frames, so a tap fed as down+up between two frames
// still shows as pressed (Began) in one frame and released (Ended) in the next.
//
// Coordinates are pixels with the origin at the bottom-left of the screen.
//
// Key names are lower-case. Backends feed these names (any other name is accepted and tracked
// too, so a game may use whatever its backend sends):
//   letters "a".."z", digits "0".."9", "space", "return", "enter" (keypad), "escape", "tab",
//   "backspace", "delete", "insert", "home", "end", "page up", "page down",
//   "left", "right", "up", "down", "f1".."f12",
//   "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
//   "-", "=", "[", "]", ";", "'", ",", ".", "/", "\\", "`".
//
// Accelerometer: gravity in g, in device axes (x to the right of the screen, y up the screen,
// z out of the screen towards the viewer). A phone lying flat face-up reads (0, 0, -1), which is
// the default until a backend feeds a value.
//
// Feeding is the trust boundary: a broken sensor, a driver or a script can send anything. Events
// with a non-finite coordinate are dropped (the last good value stays); finite values are
// clamped: positions to the screen, each accelerometer axis to +-kMaxG, the screen size to
// 1..kMaxScreen pixels. A key with an empty name is dropped. Nothing downstream sees NaN, inf
// or a value no device produces.
//
// Main thread only, like the World.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/KeyBindings.h"
#include "engine/math/Types.h"

namespace rw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// "began", "moved", "stationary", "ended", "canceled" (also "cancelled"); nullopt otherwise.
std::optional<TouchPhase> parseTouchPhase(std::string_view name);
const char* touchPhaseName(TouchPhase phase);

// True for a name in the list above (any case), or a controller name ("gamepad a", see
// KeyBindings.h): the names scripts may press.
bool isKnownKeyName(std::string_view name);
// True for "gamepad <button>": the controller names backends feed and scripts may press.
bool isPadButtonName(std::string_view name);
// "gamepad righttrigger" -> "RT"; null for anything that is not a controller button.
const char* padButtonShownName(std::string_view name);

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // pixels, origin bottom-left
  Vec2 deltaPosition{0, 0};  // movement since the previous frame, pixels
  TouchPhase phase = TouchPhase::Began;
};

class Input : public System {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;
  static constexpr int kMouseButtons = 5;
  static constexpr float kMaxG = 8;  // beyond any phone's accelerometer range that matters here
  static constexpr int kMaxScreen = 16384;

  explicit Input(World& world);

  // [SECTION] Feeding (backends, the simulator, tests). Call between frames.
  // The screen size takes effect at once (it is not an event).
  void setScreenSize(int w, int h);
  void feedKey(std::string_view name, bool down);
  // Began starts a finger (restarting it if it was down); Moved/Stationary update it (a finger
  // not yet down begins instead); Ended/Canceled lift it.
  void feedTouch(int fingerId, Vec2 pixelPos, TouchPhase phase);
  void feedMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
  void feedMousePosition(Vec2 pixelPos);
  void feedAccelerometer(Vec3 g);
  // Typed characters (UTF-8), as a text-input event delivers them; read by focused text fields.
  void feedText(std::string_view utf8);
  // Lifts every key, button and finger (window focus lost, application paused): releases show
  // next frame, touches end as Canceled.
  void releaseAll();

  // [SECTION] Bindings. Fed keys and controller names are translated through the table: a key
  // or button bound to an action presses the action's name; an action's own key, once moved
  // elsewhere, presses nothing; other keys pass as they are, and controller names always also
  // arrive under their own name. An empty table passes everything through. Until set, the
  // table is read from KeyBindings::current() at the first key fed.
  void setBindings(std::vector<KeyBinding> table);
  void reloadBindings() { setBindings(KeyBindings::current()); }
  const std::vector<KeyBinding>& bindings() const { return bindings_; }
  // Keys and controller names pressed since the previous frame as fed, before translation
  // (what a rebinding screen listens for).
  const std::vector<std::string>& rawPressed() const { return rawPressed_; }

  // [SECTION] Screen
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  Vec2 screenSize() const { return Vec2(width_, height_); }

  // [SECTION] Touches, in the order they began.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_[index]; }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* findTouch(int fingerId) const;

  // [SECTION] Mouse
  bool mouseHeld(int button) const { return valid(button) && mouse_[button].held; }
  bool mousePressed(int button) const { return valid(button) && mouse_[button].pressed; }
  bool mouseReleased(int button) const { return valid(button) && mouse_[button].released; }
  Vec2 mousePosition() const { return mousePos_; }
  bool mouseMoved() const { return mouseMoved_; }  // the position changed this frame

  // Primary pointer went down this frame: mouse button 0 pressed or a touch Began. Its position
  // is that of the press (the first touch that began, if both happened).
  bool pointerPressed() const { return pointerPressed_; }
  Vec2 pointerPressPosition() const { return pointerPressPos_; }

  // [SECTION] Keys by name (see the list above). Names are matched case-insensitively.
  bool keyHeld(std::string_view name) const;
  bool keyPressed(std::string_view name) const;
  bool keyReleased(std::string_view name) const;
  bool anyKeyHeld() const;     // any key or mouse button
  bool anyKeyPressed() const;  // any key or mouse button pressed this frame

  // Text typed since the previous frame (UTF-8).
  const std::string& textInput() const { return text_; }

  Vec3 acceleration() const { return accel_; }

  void beginFrame() override;

 private:
  struct ButtonState {
    bool held = false, pressed = false, released = false;
  };
  struct KeyState {
    std::string name;
    ButtonState s;
  };
  struct KeyEvent {
    std::string name;
    bool down;
  };
  struct MouseEvent {
    int button;
    bool down;
  };
  struct TouchEvent {
    int fingerId;
    Vec2 pos;
    TouchPhase phase;
  };

  static bool valid(int button) { return button >= 0 && button < kMouseButtons; }
  // False for a non-finite position; clamps a finite one onto the screen.
  bool onScreen(Vec2& pixelPos) const;
  const KeyState* findKey(std::string_view name) const;
  KeyState& keyState(const std::string& name);
  void applyTouch(const TouchEvent& e, std::vector<int>& edged, std::vector<TouchEvent>& later);

  int width_ = kDefaultWidth, height_ = kDefaultHeight;

  std::vector<KeyState> keys_;
  std::vector<KeyEvent> keyEvents_;
  std::array<ButtonState, kMouseButtons> mouse_{};
  std::vector<MouseEvent> mouseEvents_;
  Vec2 mousePos_{0, 0}, pendingMousePos_{0, 0};
  bool mouseMoved_ = false;

  std::vector<Touch> touches_;
  std::vector<TouchEvent> touchEvents_;

  bool pointerPressed_ = false;
  Vec2 pointerPressPos_{0, 0};

  void pushKey(std::string name, bool down);
  void pressAction(const std::string& action, const std::string& source, bool down);

  std::vector<KeyBinding> bindings_;
  bool bindingsSet_ = false;
  struct Holders {
    std::string action;
    std::vector<std::string> sources;  // fed names holding it down
  };
  std::vector<Holders> holders_;
  std::vector<std::string> rawPressed_, rawPending_;

  std::string text_, pendingText_;
  Vec3 accel_{0, 0, -1}, pendingAccel_{0, 0, -1};
};

// The current world's input.
inline Input& input() { return world().system<Input>(); }

}  // namespace rw
