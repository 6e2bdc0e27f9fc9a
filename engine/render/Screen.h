#pragma once
// Size of the drawable area in pixels, set by the platform (window resize, headless default).
// Process-wide; read by cameras to turn viewport coordinates into pixels.
#include "engine/math/Types.h"

namespace rw {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  static int width() { return width_; }
  static int height() { return height_; }
  // Sizes below 1 pixel are raised to 1 so aspect ratios stay finite.
  static void setSize(int width, int height);
  static Vec2 size() { return Vec2(static_cast<float>(width_), static_cast<float>(height_)); }

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
};

}  // namespace rw
