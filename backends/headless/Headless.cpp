/*
 * Runs a world with no window or sound device: opening it sets a fixed screen size and installs a
 * silent mixer, and the later frame calls leave the world untouched.
 */
#include "backends/headless/Headless.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace rw::headless {

void SilentAudio::mix(const std::vector<VoiceState>& voices, const ListenerState& listener) {
  (void)listener;
  // Time moves on even with no voices, while playing_ is counted afresh at each call.
  clock_ += world_.time().deltaTime();
  playing_ = 0;
  for (const VoiceState& v : voices)
    if (!v.paused) ++playing_;
}

void HeadlessPlatform::open(World& world) {
  world.system<Input>().setScreenSize(kScreenWidth, kScreenHeight);
  audio_ = std::make_shared<SilentAudio>(world);
  world.system<AudioSystem>().setBackend(audio_);
}

bool HeadlessPlatform::pump(World& world) {
  (void)world;
  return true;
}

void HeadlessPlatform::present(World& world) { (void)world; }

bool HeadlessPlatform::screenshot(World& world, const std::string& file) {
  (void)world;
  log::warn("screenshot {}: screenshots need the desktop build (rotorwing)", file);
  return false;
}

}  // namespace rw::headless
