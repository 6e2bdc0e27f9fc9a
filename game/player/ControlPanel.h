#pragma once
// Keyboard panel of the flight controls. Each physics step it collects, in code order, the code
// of every key held and raises KeyPressed with that list (also when it is empty), so a listener
// sees exactly one call per physics step. The ninth key starts the optional music source.
//
// Key fields are key names as engine/input/Input.h lists them ("space", "w", ...).
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

enum class PressedKeyCode {
  SpeedUpPressed = 0,
  SpeedDownPressed = 1,
  ForwardPressed = 2,
  BackPressed = 3,
  LeftPressed = 4,
  RightPressed = 5,
  TurnLeftPressed = 6,
  TurnRightPressed = 7,
};

class ControlPanel : public rw::Component {
  RW_COMPONENT(ControlPanel)
 public:
  // Listeners of the per-step key list. A listener is called on the main loop from the panel's
  // physics step; it may unsubscribe itself or others during the call.
  class KeyEvent {
   public:
    using Handler = std::function<void(const std::vector<PressedKeyCode>&)>;
    using Token = int;
    Token subscribe(Handler fn);
    void unsubscribe(Token token);  // unknown or stale tokens are ignored
    size_t listenerCount() const;
    void raise(const std::vector<PressedKeyCode>& codes);

   private:
    struct Entry {
      Token token;
      Handler fn;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
  };

  std::string SpeedUp = "space";
  std::string SpeedDown = "c";
  std::string Forward = "w";
  std::string Back = "s";
  std::string Left = "a";
  std::string Right = "d";
  std::string TurnLeft = "q";
  std::string TurnRight = "e";
  std::string MusicOffOn = "m";
  rw::Weak<rw::AudioSource> MusicSound;  // optional

  KeyEvent KeyPressed;

  // The eight flight keys in code order (index = PressedKeyCode), built at creation.
  const std::vector<std::string>& keyList() const { return keyList_; }

  void onCreate() override;
  void onFixedUpdate() override;

  static void describe(rw::TypeBuilder<ControlPanel>& t) {
    t.field("SpeedUp", &ControlPanel::SpeedUp)
        .field("SpeedDown", &ControlPanel::SpeedDown)
        .field("Forward", &ControlPanel::Forward)
        .field("Back", &ControlPanel::Back)
        .field("Left", &ControlPanel::Left)
        .field("Right", &ControlPanel::Right)
        .field("TurnLeft", &ControlPanel::TurnLeft)
        .field("TurnRight", &ControlPanel::TurnRight)
        .field("MusicOffOn", &ControlPanel::MusicOffOn)
        .field("MusicSound", &ControlPanel::MusicSound);
  }

 private:
  std::vector<std::string> keyList_;
  std::vector<PressedKeyCode> held_;  // reused each step
};
