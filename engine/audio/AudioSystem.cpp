#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace rw {

float AudioSystem::volumeFor(const AudioSource& source) const {
  return master_ * (source.music ? music_ : effects_);
}

float distanceGain(float distance, float minDistance, float maxDistance) {
  if (minDistance <= 0) return 1;
  const float d = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
  return minDistance / d;
}

float audibleGain(const VoiceState& v, const ListenerState& l) {
  float g3 = v.gain;
  if (l.present)
    g3 *= distanceGain(glm::length(v.position - l.position), v.minDistance, v.maxDistance);
  return v.gain * (1 - v.spatialBlend) + g3 * v.spatialBlend;
}

template <class T>
static void eraseOne(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}

void AudioSystem::remove(AudioSource* s) { eraseOne(sources_, s); }
void AudioSystem::remove(AudioListener* l) { eraseOne(listeners_, l); }

std::vector<VoiceState> AudioSystem::voices() const {
  std::vector<VoiceState> out;
  for (const AudioSource* s : sources_) s->collectVoices(out, volumeFor(*s), paused_);
  return out;
}

std::vector<VoiceState> AudioSystem::playingVoices() const {
  std::vector<VoiceState> out = voices();
  std::erase_if(out, [](const VoiceState& v) { return v.paused; });
  return out;
}

ListenerState AudioSystem::listener() const {
  ListenerState l;
  if (listeners_.empty()) return l;
  const Transform& t = listeners_.front()->transform();
  l.present = true;
  l.position = t.position();
  l.rotation = t.rotation();
  return l;
}

void AudioSystem::endFrame() {
  const float dt = world_.time().deltaTime();
  // A source's advance never enables or disables another, so the list is stable here.
  for (AudioSource* s : sources_) s->advance(dt, paused_);
  if (!backend_) return;
  scratch_.clear();
  for (const AudioSource* s : sources_) s->collectVoices(scratch_, volumeFor(*s), paused_);
  backend_->mix(scratch_, listener());
}

}  // namespace rw
