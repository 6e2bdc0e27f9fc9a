#pragma once
// The control-scheme switch. controllerType is process-wide: 1 selects the button mode of the
// flight model, any other value its joystick mode (the flight model also writes it from the
// "Controller" setting when it starts). setController stores the choice and reopens the main
// menu (build index 1).
#include "engine/core/World.h"

class ControllerHandler : public rw::Component {
  RW_COMPONENT(ControllerHandler)
 public:
  static constexpr int kMenuScene = 1;

  static inline rw::Weak<ControllerHandler> instance;  // the first one enabled
  static inline int controllerType = 0;

  void setController(int num);

  void onStart() override;

  static void describe(rw::TypeBuilder<ControllerHandler>& t) {
    t.method("setController", &ControllerHandler::setController);
  }
};
