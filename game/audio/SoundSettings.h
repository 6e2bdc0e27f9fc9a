#pragma once
// The player's sound settings as every sound reads them: the "sound" key (0 on, non-zero every
// effect and the music off) and the "isradio" key (0 radio chatter on). Read at each call, so a
// change in the menu applies at once.

// True when the "sound" key is non-zero.
bool soundMuted();
// Radio chatter plays: sound on and the "isradio" key 0.
bool radioChatterOn();
