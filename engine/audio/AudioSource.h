#pragma once
// Plays clips at its object's position. One main voice (play/stop/pause, loop, time) and any
// number of fire-and-forget one-shots. Everything plays in game time: at time scale 0 voices hold
// their position, and `pitch` multiplies the rate (negative counts as 0). Disabling the source or
// deactivating its object stops every voice; enabling it plays `clip` when playOnAwake is set.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace rw {

class AudioSource : public Component {
  RW_COMPONENT(AudioSource)
 public:
  ClipRef clip;  // what play() plays; changing it does not affect a voice already playing
  bool playOnAwake = true;
  bool loop = false;
  float volume = 1;    // 0..1
  bool music = false;  // mixed under the music volume, else under the effects volume
  float pitch = 1;
  float spatialBlend = 0;  // 0 2D .. 1 3D
  float minDistance = 1;   // metres: full volume within
  float maxDistance = 500;
  bool mute = false;                 // keeps playing, silently
  bool ignoreListenerPause = false;  // keeps playing through the global pause (menu sounds)

  // Starts `clip` from the beginning, or resumes it if paused. Without a clip nothing plays.
  void play();
  // An extra voice of `clip` (not looped), at volume x volumeScale; stopped by stop().
  void playOneShot(const ClipRef& clip, float volumeScale = 1);
  void stop();
  // Holds every voice of this source; unPause() or play() continues from the same position.
  void pause();
  void unPause();
  // True while any voice is live and not paused by this source (also under the global pause).
  bool isPlaying() const;
  bool isPaused() const;
  // Position of the main voice in seconds (0 when none). setTime clamps to the clip.
  float time() const;
  void setTime(float seconds);

  // Called by AudioSystem once per frame: game seconds of this frame, and the global pause.
  void advance(float dt, bool globallyPaused);
  void collectVoices(std::vector<VoiceState>& out, float masterVolume, bool globallyPaused) const;

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("music", &AudioSource::music)
        .field("pitch", &AudioSource::pitch)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("mute", &AudioSource::mute)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause);
  }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double time = 0;
    float volumeScale = 1;
    uint64_t id = 0;
    uint32_t generation = 0;
    bool paused = false;
  };
  static uint64_t nextId();

  bool hasMain_ = false;
  Voice main_;
  std::vector<Voice> oneShots_;
};

}  // namespace rw
