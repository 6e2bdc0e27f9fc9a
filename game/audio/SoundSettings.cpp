/*
 * Reads two preference keys whose default of 0 leaves sound and chatter on.
 */
#include "game/audio/SoundSettings.h"

#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"

bool soundMuted() { return rw::prefs().getInt(keys::sound, 0) != 0; }

bool radioChatterOn() { return !soundMuted() && rw::prefs().getInt(keys::isradio, 0) == 0; }
