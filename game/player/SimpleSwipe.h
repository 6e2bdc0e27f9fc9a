#pragma once
// Turns `player` by a quarter turn about its own up axis for each horizontal swipe longer than
// 80 pixels: right to left turns it -90 degrees, left to right +90. Every touch counts.
#include "engine/core/World.h"

class SimpleSwipe : public rw::Component {
  RW_COMPONENT(SimpleSwipe)
 public:
  static constexpr float kMinSwipe = 80;  // pixels; a swipe of exactly this turns nothing

  rw::Weak<rw::Object> player;
  rw::Vec2 fp{0, 0};  // where the last touch began
  rw::Vec2 lp{0, 0};  // where it last moved to

  void onUpdate() override;

  static void describe(rw::TypeBuilder<SimpleSwipe>& t) {
    t.field("player", &SimpleSwipe::player)
        .field("fp", &SimpleSwipe::fp)
        .field("lp", &SimpleSwipe::lp);
  }
};
