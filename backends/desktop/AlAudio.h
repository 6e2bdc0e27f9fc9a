#pragma once
// OpenAL Soft output for the engine's sound model. The model decides what plays and where each
// voice is; this backend only mirrors it: one AL source per live voice, all listener-relative,
// with gain and panning worked out here from the model (AL_NONE distance model), so 2D/3D blends
// and the engine's distance curve hold exactly. Main thread.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSystem.h"

namespace rw::desktop {

class AlAudio : public AudioBackend {
 public:
  // The default output device; null, with one log line, when there is none (the game then runs
  // silent).
  static std::shared_ptr<AlAudio> openDefault();
  // Takes over a device and context made elsewhere (the loopback self-test).
  AlAudio(ALCdevice* device, ALCcontext* context);
  ~AlAudio() override;
  AlAudio(const AlAudio&) = delete;
  AlAudio& operator=(const AlAudio&) = delete;

  void mix(const std::vector<VoiceState>& voices, const ListenerState& listener) override;
  // Holds the whole device (window minimised); no-op where the driver cannot.
  void pauseDevice(bool paused);
  int liveSources() const { return static_cast<int>(live_.size()); }

 private:
  struct Live {
    ALuint source = 0;
    uint32_t generation = 0;
    bool started = false;
    bool seen = false;
  };
  struct Buffers {
    std::shared_ptr<const AudioClip> clip;  // keeps the key alive
    ALuint native = 0, mono = 0;
  };
  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono);
  ALuint takeSource();

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::unordered_map<uint64_t, Live> live_;
  std::unordered_map<const AudioClip*, Buffers> buffers_;
  std::vector<ALuint> freeSources_;
  int sourcesMade_ = 0;
  bool warnedFull_ = false;
  bool devicePaused_ = false;
};

// Renders a looping tone placed to the listener's right through the loopback device and prints
// {"left_rms": .., "right_rms": ..}. Exit status 0, or 1 when loopback is unavailable.
int audioSelfTest();

}  // namespace rw::desktop
