#pragma once
// The desktop platform: an SDL2 window with an OpenGL 3.3 core (or GLES 3.0) context, the scene
// renderer, widgets painted with Dear ImGui draw lists, OpenAL sound and SDL input fed to the
// engine. Developer keys: F3 frame times, F11 fullscreen, F12 screenshot.
// The window size is kept in the settings store (windowWidth, windowHeight, windowFullscreen).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Platform.h"

namespace rw::desktop {

struct DesktopOptions {
  // > 0: a fixed 1280x720 window without vsync whose frame times are kept for benchReport().
  double benchSeconds = 0;
  // Full-screen adverts stay until the player closes them (not for scripted replays, which
  // expect them to end after their duration as in the simulator).
  bool interactiveAds = true;
};

class DesktopPlatform : public Platform {
 public:
  explicit DesktopPlatform(DesktopOptions options = {});
  ~DesktopPlatform() override;

  // Throws std::runtime_error when no window or GL 3.3 / GLES 3.0 context can be made.
  void open(World& world) override;
  bool pump(World& world) override;
  void present(World& world) override;
  // Draws the current frame again and writes it as PNG.
  bool screenshot(World& world, const std::string& file) override;
  bool realTime() const override { return true; }

  // The benchmark's one JSON line (frame times after a short warm-up).
  std::string benchReport() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Pixel statistics of a PNG as one JSON line, for tests: width, height, distinct_colours,
// mean [r, g, b] and, with a region (pixels, origin top-left), region_mean and region_stddev.
// Exit status 0, or 1 when the file cannot be read.
int printImageStats(const std::string& file, const int* region);

}  // namespace rw::desktop
