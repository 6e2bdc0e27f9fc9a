/*
 * Plays the engine's voices through OpenAL and can test that path without a sound card. Each mix()
 * matches the given voices to AL sources by id, starts or updates those in the list, and puts the
 * sources of absent voices back into a pool. Clips are uploaded on first use and cached. Loudness
 * is computed outside AL, which is left with panning, pitch and playback. AL calls act on the
 * current context, so mix() and the destructor first make their own current.
 */
#include "backends/desktop/AlAudio.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace rw::desktop {

namespace {

constexpr int kMaxSources = 64;
// Small differences are left alone because each seek can be heard as a jump.
constexpr double kDriftSeconds = 0.12;  // resync a voice whose AL position strays this far

}  // namespace

// Returns null when there is no device or context, after giving back whatever was opened. On
// success the AlAudio owns both handles.
std::shared_ptr<AlAudio> AlAudio::openDefault() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    log::info("audio: no output device; running silent");
    return nullptr;
  }
  // No effect slots are used, so no voice needs auxiliary sends (their state is about a tenth of
  // what the context allocates up front).
  const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context || !alcMakeContextCurrent(context)) {
    log::info("audio: cannot start a context on the output device; running silent");
    // The context has to go first: a device that still has one cannot be closed.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  log::debug("audio: {}", name ? name : "?");
  return std::make_shared<AlAudio>(device, context);
}

AlAudio::AlAudio(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
  alcMakeContextCurrent(context_);
  // Distance is already part of the gain that mix() sets, so AL must not weaken voices a second
  // time. The listener stays at the origin facing -Z, and mix() gives positions relative to it.
  alDistanceModel(AL_NONE);
  alListener3f(AL_POSITION, 0, 0, 0);
  const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, 1);
}

AlAudio::~AlAudio() {
  // The order matters: AL refuses to delete a buffer that a source still uses, so sources go
  // before buffers. The context is then released and destroyed before its device is closed.
  alcMakeContextCurrent(context_);
  for (auto& [id, l] : live_) {
    alSourceStop(l.source);
    alDeleteSources(1, &l.source);
  }
  for (ALuint s : freeSources_) alDeleteSources(1, &s);
  for (auto& [k, b] : buffers_) {
    if (b.native) alDeleteBuffers(1, &b.native);
    if (b.mono) alDeleteBuffers(1, &b.mono);
  }
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(context_);
  if (device_) alcCloseDevice(device_);
}

void AlAudio::pauseDevice(bool paused) {
  if (paused == devicePaused_ || !device_) return;
  // Without the extension nothing is paused and `devicePaused_` stays as it was.
  if (!alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) return;
  auto pause =
      reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
  auto resume =
      reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
  if (paused && pause) pause(device_);
  if (!paused && resume) resume(device_);
  devicePaused_ = paused;
}

ALuint AlAudio::bufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono) {
  // A stereo clip can have two AL buffers, `native` for flat playback and `mono` for positional; a
  // one-channel clip uses `mono` for both. `buf` refers to the cache slot, so whatever is written
  // to it is what the next call finds.
  Buffers& b = buffers_[clip.get()];
  b.clip = clip;
  ALuint& buf = mono || clip->channels == 1 ? b.mono : b.native;
  if (buf) return buf;
  if (clip->samples.empty()) return 0;  // let go by an earlier output: silent
  // Clears any older error, so the check after the upload speaks for this buffer alone.
  alGetError();
  alGenBuffers(1, &buf);
  if (clip->channels == 1 || !mono) {
    alBufferData(buf, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * 2),
                 clip->sampleRate);
  } else {
    // Positional playback needs one channel: average the pair.
    std::vector<int16_t> m(clip->frames());
    // The sum is computed as int, so two samples of 30000 give 60000 and then 30000 without
    // overflow.
    for (size_t i = 0; i < m.size(); ++i)
      m[i] = static_cast<int16_t>((clip->samples[2 * i] + clip->samples[2 * i + 1]) / 2);
    alBufferData(buf, AL_FORMAT_MONO16, m.data(), static_cast<ALsizei>(m.size() * 2),
                 clip->sampleRate);
  }
  if (alGetError() != AL_NO_ERROR) {
    // AL holds nothing: keep our copy and try again with the next voice.
    alDeleteBuffers(1, &buf);
    // An empty slot makes the next call upload again; a stale name would be returned as if it held
    // sound.
    buf = 0;
    return 0;
  }
  // AL keeps its own copy; once it has every form this clip can take, ours is dead weight.
  if (clip->channels == 1 || (b.native && b.mono)) AudioClips::releaseSamples(clip.get());
  return buf;
}

// Returns 0 when the limit is reached or AL has no more. Sources are reused and not deleted until
// the destructor, so `sourcesMade_` never goes down.
ALuint AlAudio::takeSource() {
  if (!freeSources_.empty()) {
    ALuint s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  if (sourcesMade_ >= kMaxSources) return 0;
  ALuint s = 0;
  alGetError();
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++sourcesMade_;
  return s;
}

void AlAudio::mix(const std::vector<VoiceState>& voices, const ListenerState& listener) {
  alcMakeContextCurrent(context_);
  World* world = World::current();
  const float timeScale = world ? world->time().timeScale() : 1.f;
  // Voices in the list set this again; whatever is still false after the loop has ended and loses
  // its source.
  for (auto& [id, l] : live_) l.seen = false;

  const Quat inv = glm::conjugate(listener.rotation);
  for (const VoiceState& v : voices) {
    if (!v.clip || v.clip->frames() == 0 || v.clip->sampleRate <= 0) continue;
    auto it = live_.find(v.id);
    const bool fresh = it == live_.end();
    if (fresh) {
      const ALuint s = takeSource();
      if (!s) {
        if (!warnedFull_)
          log::warn("audio: more than {} voices; extra ones stay silent", kMaxSources);
        warnedFull_ = true;
        // The voice is not entered in `live_`, so it counts as new in the next mix and may get a
        // source freed at the end of this one.
        continue;
      }
      it = live_.emplace(v.id, Live{s, v.generation, false, false}).first;
      // AL pans only one-channel buffers, so a voice with any spatial part gets the mono form.
      const bool mono = v.spatialBlend > 0;
      alSourcei(s, AL_BUFFER, static_cast<ALint>(bufferFor(v.clip, mono)));
      // Makes AL read the position below as an offset from the listener.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    }
    Live& l = it->second;
    l.seen = true;
    const ALuint s = l.source;
    const double length = v.clip->length();
    // For a 2 s clip at time 5.5, a loop gives 1.5 and a one-shot stays at 2.
    const double at = v.loop && length > 0 ? std::fmod(v.time, length) : std::min(v.time, length);
    alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    // A changed generation forces a seek even when the source is already playing.
    if (fresh || l.generation != v.generation) {
      alSourcef(s, AL_SEC_OFFSET, static_cast<float>(at));
      l.generation = v.generation;
    }
    alSourcef(s, AL_GAIN, std::max(0.f, audibleGain(v, listener)));
    // Slow motion lowers the pitch too: pitch 1 at time scale 0.5 gives 0.5. Negative pitch
    // becomes 0, which `hold` below turns into a pause, as AL is never sent less than 0.01.
    const float rate = std::max(0.f, v.pitch) * timeScale;
    alSourcef(s, AL_PITCH, std::clamp(rate, 0.01f, 10.f));

    // Panning: the direction to the source in the listener's frame, pulled towards straight
    // ahead as the voice gets less spatial.
    Vec3 dir(0, 0, 1);
    if (listener.present && v.spatialBlend > 0) {
      const Vec3 local = inv * (v.position - listener.position);
      // A source at the listener's own position has no direction and stays straight ahead.
      if (glm::length(local) > 1e-4f) dir = glm::normalize(local);
      // With a blend of 0.5, a source directly to the right ends up 45 degrees to the right. One
      // directly behind mixes to a zero vector, which cannot be normalized and falls back to
      // straight ahead.
      const Vec3 mixed = glm::mix(Vec3(0, 0, 1), dir, std::clamp(v.spatialBlend, 0.f, 1.f));
      dir = glm::length(mixed) > 1e-3f ? glm::normalize(mixed) : Vec3(0, 0, 1);
    }
    alSource3f(s, AL_POSITION, dir.x, dir.y, -dir.z);  // AL is right-handed, -Z ahead

    // Asked from AL each time, because a one-shot stops there by itself.
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    const bool hold = v.paused || rate <= 0.0005f;
    if (hold) {
      if (state == AL_PLAYING) alSourcePause(s);
    } else if (state != AL_PLAYING) {
      // A one-shot AL already finished stays finished even if the model lags a frame behind.
      if (!(l.started && state == AL_STOPPED && !v.loop)) {
        // Playing a stopped source starts at the beginning unless an offset is set first; a paused
        // one goes on from where it was.
        if (state == AL_STOPPED) alSourcef(s, AL_SEC_OFFSET, static_cast<float>(at));
        alSourcePlay(s);
        l.started = true;
      }
    } else if (!fresh && length > 0) {
      ALfloat off = 0;
      alGetSourcef(s, AL_SEC_OFFSET, &off);
      double d = std::abs(off - at);
      // Distance around the loop: in a 2 s clip, 1.95 and 0.05 are 1.9 apart directly but 0.1
      // across the seam, so no seek follows.
      if (v.loop) d = std::min(d, length - d);
      if (d > kDriftSeconds) alSourcef(s, AL_SEC_OFFSET, static_cast<float>(at));
    }
  }
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    alSourceStop(it->second.source);
    // Done after the stop, since AL does not change the buffer of a playing source. A pooled
    // source then holds no clip's buffer.
    alSourcei(it->second.source, AL_BUFFER, 0);
    freeSources_.push_back(it->second.source);
    it = live_.erase(it);
  }
}

// [SECTION] Self-test through the loopback device

int audioSelfTest() {
  // A loopback device renders into memory on request, so no sound hardware is needed. The result
  // is 1 if the set-up fails, otherwise 0; the measured levels are printed, not judged.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    std::printf("{\"error\": \"ALC_SOFT_loopback missing\"}\n");
    return 1;
  }
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
  if (!device || !render) {
    std::printf("{\"error\": \"cannot open the loopback device\"}\n");
    return 1;
  }
  constexpr int kRate = 44100;
  // The format must match the interleaved 16-bit stereo buffer passed to `render`. HRTF is off so
  // the two levels show plain panning.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_SHORT_SOFT,
                          ALC_FREQUENCY,
                          kRate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_MAX_AUXILIARY_SENDS,
                          0,
                          0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context) {
    std::printf("{\"error\": \"cannot make a loopback context\"}\n");
    alcCloseDevice(device);
    return 1;
  }
  // From here the backend owns the device and context and closes them.
  auto backend = std::make_shared<AlAudio>(device, context);

  // A world with a listener at the origin facing +Z and a 440 Hz tone 5 m to its right.
  World world;
  auto clip = std::make_shared<AudioClip>();
  clip->name = "selftest/tone";
  clip->sampleRate = kRate;
  clip->channels = 1;
  // Half a second holds exactly 220 periods of 440 Hz, so the loop has no jump at its seam.
  clip->samples.resize(kRate / 2);
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = static_cast<int16_t>(
        12000 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
  world.system<AudioSystem>().setBackend(backend);
  Object* ear = world.createObject("Listener");
  ear->addComponent<AudioListener>();
  Object* speaker = world.createObject("Speaker");
  speaker->transform().setPosition(Vec3(5, 0, 0));
  auto* src = speaker->addComponent<AudioSource>();
  src->clip = ClipRef(std::shared_ptr<const AudioClip>(clip));
  src->loop = true;
  src->spatialBlend = 1;
  src->minDistance = 1;
  src->playOnAwake = false;
  src->play();

  // 1470 values, or 735 stereo frames: one sixtieth of a second, the same step the world takes, so
  // both clocks advance together.
  std::vector<int16_t> out(2 * kRate / 60);
  double sum[2] = {0, 0};
  size_t n = 0;
  for (int frame = 0; frame < 30; ++frame) {
    world.frame(1.0 / 60);
    render(device, out.data(), static_cast<ALCsizei>(out.size() / 2));
    if (frame < 3) continue;  // let the source settle
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
      sum[0] += static_cast<double>(out[i]) * out[i];
      sum[1] += static_cast<double>(out[i + 1]) * out[i + 1];
      ++n;
    }
  }
  // Root mean square as a fraction of full scale. With the speaker on the right, the right level
  // should be the higher one.
  const double left = n ? std::sqrt(sum[0] / n) / 32768 : 0;
  const double right = n ? std::sqrt(sum[1] / n) / 32768 : 0;
  std::printf("{\"left_rms\": %.6f, \"right_rms\": %.6f, \"voices\": %d}\n", left, right,
              backend->liveSources());
  std::fflush(stdout);
  // Detaches the backend while the world still exists. The local `backend` is declared before
  // `world`, so it outlives it.
  world.system<AudioSystem>().setBackend(nullptr);
  return 0;
}

}  // namespace rw::desktop
