#pragma once
// A long toast with a message for the player, on the caller's own scene object. Logs
// "Toast Created: " + text and puts the toast on the engine's toast model for the desktop to draw.
#include <string>

#include "engine/core/World.h"

class ShowToast : public rw::Component {
  RW_COMPONENT(ShowToast)
 public:
  void MakeAToast(const std::string& MessageForToast);

  static void describe(rw::TypeBuilder<ShowToast>& t) {
    t.method("MakeAToast", &ShowToast::MakeAToast);
  }
};
