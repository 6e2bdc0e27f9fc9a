#pragma once
// What a program runs the world on: a screen, a sound output and a source of input. The desktop
// has a window, a GPU and a sound card; the headless platform has none of them and runs flat out,
// so tests, bots and the simulator step the same game exactly.
#include <string>

namespace rw {

class World;

class Platform {
 public:
  virtual ~Platform() = default;

  // Before the first scene loads: tells the world its screen size and sound output.
  // Throws std::runtime_error when the platform cannot start (no window, no GL context).
  virtual void open(World& world) = 0;
  // Between frames: reads real input into the engine; false when the user closed the program.
  virtual bool pump(World& world) = 0;
  // After a frame: shows it.
  virtual void present(World& world) = 0;
  // Writes the current frame as a PNG; false (with a logged reason) where that is not possible.
  virtual bool screenshot(World& world, const std::string& file) = 0;
  // Real-time platforms follow the wall clock and wait for the display; false steps exactly.
  virtual bool realTime() const = 0;
};

}  // namespace rw
