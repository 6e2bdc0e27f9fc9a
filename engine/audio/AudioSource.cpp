#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace rw {

namespace {
// Frame times are floats: a clip of exactly n frames must not end one frame late.
constexpr double kEndSlack = 1e-6;
}  // namespace

uint64_t AudioSource::nextId() {
  static uint64_t id = 0;
  return ++id;
}

void AudioSource::play() {
  if (hasMain_ && main_.paused) {
    main_.paused = false;
    return;
  }
  std::shared_ptr<const AudioClip> c = clip.get();
  if (!c) {
    hasMain_ = false;
    return;
  }
  main_ = Voice{std::move(c), 0, 1, nextId(), 0, false};
  hasMain_ = true;
}

void AudioSource::playOneShot(const ClipRef& shot, float volumeScale) {
  std::shared_ptr<const AudioClip> c = shot.get();
  if (!c || !isActiveAndEnabled()) return;
  oneShots_.push_back(Voice{std::move(c), 0, std::max(volumeScale, 0.f), nextId(), 0, false});
}

void AudioSource::stop() {
  hasMain_ = false;
  main_ = Voice{};
  oneShots_.clear();
}

void AudioSource::pause() {
  if (hasMain_) main_.paused = true;
  for (Voice& v : oneShots_) v.paused = true;
}

void AudioSource::unPause() {
  if (hasMain_) main_.paused = false;
  for (Voice& v : oneShots_) v.paused = false;
}

bool AudioSource::isPlaying() const {
  if (hasMain_ && !main_.paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.paused; });
}

bool AudioSource::isPaused() const { return hasMain_ && main_.paused; }

float AudioSource::time() const { return hasMain_ ? static_cast<float>(main_.time) : 0.f; }

void AudioSource::setTime(float seconds) {
  if (!hasMain_) return;
  main_.time = std::clamp(static_cast<double>(seconds), 0.0, main_.clip->length());
  ++main_.generation;
}

void AudioSource::advance(float dt, bool globallyPaused) {
  if (globallyPaused && !ignoreListenerPause) return;
  const double step = static_cast<double>(dt) * std::max(pitch, 0.f);
  if (step <= 0) return;
  if (hasMain_ && !main_.paused) {
    const double length = main_.clip->length();
    main_.time += step;
    if (main_.time >= length - kEndSlack) {
      if (loop && length > 0) {
        main_.time = std::fmod(main_.time, length);
        if (main_.time >= length - kEndSlack) main_.time = 0;
      } else {
        hasMain_ = false;
        main_ = Voice{};
      }
    }
  }
  for (Voice& v : oneShots_)
    if (!v.paused) v.time += step;
  std::erase_if(oneShots_, [](const Voice& v) { return v.time >= v.clip->length() - kEndSlack; });
}

void AudioSource::collectVoices(std::vector<VoiceState>& out, float masterVolume,
                                bool globallyPaused) const {
  if (!hasMain_ && oneShots_.empty()) return;
  const Vec3 pos = transform().position();
  const bool held = globallyPaused && !ignoreListenerPause;
  auto emit = [&](const Voice& v, bool oneShot) {
    VoiceState s;
    s.id = v.id;
    s.generation = v.generation;
    s.clip = v.clip;
    s.time = v.time;
    s.gain = mute ? 0.f : std::clamp(volume, 0.f, 1.f) * v.volumeScale * masterVolume;
    s.pitch = std::max(pitch, 0.f);
    s.loop = !oneShot && loop;
    s.paused = v.paused || held;
    s.oneShot = oneShot;
    s.spatialBlend = std::clamp(spatialBlend, 0.f, 1.f);
    s.position = pos;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.source = this;
    out.push_back(std::move(s));
  };
  if (hasMain_) emit(main_, false);
  for (const Voice& v : oneShots_) emit(v, true);
}

void AudioSource::onEnable() {
  world().system<AudioSystem>().add(this);
  if (playOnAwake) play();
}

void AudioSource::onDisable() {
  stop();
  world().system<AudioSystem>().remove(this);
}

}  // namespace rw
