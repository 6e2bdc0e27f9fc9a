#pragma once
// The sound model of a world. Sources own their voices (the clip playing, its position in
// seconds); this system advances them once per frame in game time (time scale 0 freezes them,
// pitch multiplies the rate), ends finished ones, wraps loops, and hands the list of live voices
// to the backend, which only plays what it is told. Headless there is no backend and the model
// alone decides what is playing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"

namespace rw {

class AudioSource;
class AudioListener;

struct VoiceState {
  uint64_t id = 0;          // stable while this voice lives; a new id is a new voice
  uint32_t generation = 0;  // changes when the position jumps (restart, seek): play from `time`
  std::shared_ptr<const AudioClip> clip;
  double time = 0;  // seconds into the clip
  float gain = 1;   // volume x one-shot scale x master volume; 0 when muted. No distance term.
  float pitch = 1;  // playback rate
  bool loop = false;
  bool paused = false;  // by its source or by the global pause: hold the position
  bool oneShot = false;
  float spatialBlend = 0;  // 0 plain stereo .. 1 fully positional
  Vec3 position{0, 0, 0};  // world, of the source's object
  float minDistance = 1, maxDistance = 500;
  const AudioSource* source = nullptr;  // valid during the call that hands the list out
};

struct ListenerState {
  bool present = false;  // an enabled AudioListener exists
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

// Distance gain of the inverse-distance-clamped model (OpenAL's AL_INVERSE_DISTANCE_CLAMPED with
// rolloff 1): 1 within minDistance, minDistance / d beyond it, held from maxDistance on.
float distanceGain(float distance, float minDistance, float maxDistance);
// What a listener hears of a voice, before panning: gain blended between 2D and 3D.
float audibleGain(const VoiceState& voice, const ListenerState& listener);

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Once per frame, after the model has advanced. A voice missing from the list has ended or was
  // stopped: release it. A new id starts at `time`; a known id whose generation changed seeks to
  // `time`. Between calls the backend plays on its own clock. Main thread.
  virtual void mix(const std::vector<VoiceState>& voices, const ListenerState& listener) = 0;
};

class AudioSystem : public System {
 public:
  explicit AudioSystem(World& world) : world_(world) {}

  // The global pause: every source holds its position (except those that ignore it) until
  // setPaused(false). Sources still report isPlaying() while globally paused.
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // 0..1, multiplies every voice.
  void setMasterVolume(float v) { master_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
  float masterVolume() const { return master_; }
  // Under the master volume: sources marked as music (AudioSource::music) and all the others.
  void setMixVolumes(float music, float effects) {
    music_ = music < 0 ? 0 : (music > 1 ? 1 : music);
    effects_ = effects < 0 ? 0 : (effects > 1 ? 1 : effects);
  }
  float volumeFor(const AudioSource& source) const;

  // Null: headless, nothing is output.
  void setBackend(std::shared_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
  AudioBackend* backend() const { return backend_.get(); }

  // Every live voice, paused ones included (flagged).
  std::vector<VoiceState> voices() const;
  // The voices advancing now: not paused by their source or by the global pause.
  std::vector<VoiceState> playingVoices() const;
  ListenerState listener() const;

  void endFrame() override;

  // Registration, from the components' enable and disable hooks.
  void add(AudioSource* s) { sources_.push_back(s); }
  void remove(AudioSource* s);
  void add(AudioListener* l) { listeners_.push_back(l); }
  void remove(AudioListener* l);

 private:
  World& world_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::shared_ptr<AudioBackend> backend_;
  bool paused_ = false;
  float master_ = 1;
  float music_ = 1, effects_ = 1;
  std::vector<VoiceState> scratch_;
};

}  // namespace rw
