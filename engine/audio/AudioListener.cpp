#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace rw {

void AudioListener::onEnable() { world().system<AudioSystem>().add(this); }
void AudioListener::onDisable() { world().system<AudioSystem>().remove(this); }

}  // namespace rw
