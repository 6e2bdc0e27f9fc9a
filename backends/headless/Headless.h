#pragma once
// The null platform: no window, no sound card. The screen is a fixed 1280x720, sound is a silent
// clock that advances with game time, input comes only from scripts. Tests, bots and the
// simulator run on it.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Platform.h"

namespace rw::headless {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// Plays nothing, but keeps time as a sound card would: the seconds of game time it has been
// handed voices for, and how many of them were audible at the last frame.
class SilentAudio : public AudioBackend {
 public:
  explicit SilentAudio(const World& world) : world_(world) {}
  void mix(const std::vector<VoiceState>& voices, const ListenerState& listener) override;

  double clock() const { return clock_; }
  size_t playing() const { return playing_; }

 private:
  const World& world_;
  double clock_ = 0;
  size_t playing_ = 0;
};

class HeadlessPlatform : public Platform {
 public:
  void open(World& world) override;
  // Nothing to read: scripts feed the engine's input directly.
  bool pump(World& world) override;
  void present(World& world) override;
  bool screenshot(World& world, const std::string& file) override;
  bool realTime() const override { return false; }

  // The world's sound output once open; null before.
  const SilentAudio* audio() const { return audio_.get(); }

 private:
  std::shared_ptr<SilentAudio> audio_;
};

}  // namespace rw::headless
