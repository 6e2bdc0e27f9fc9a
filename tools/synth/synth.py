#!/usr/bin/env python3
"""Generates the game's sound effects and music loops as 16-bit mono WAV files.

    python3 tools/synth/synth.py [OUT_DIR]     (default: content/sounds)

Everything is synthesised from oscillators, filtered noise and envelopes with a fixed seed, so a
run reproduces the committed files. Radio chatter and the spoken praise use espeak-ng when it is
installed (generation time only; the game never needs it) and fall back to synthetic blips.
The game never runs this tool: the outputs are committed.
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
rng = random.Random(20260)


# [SECTION] Building blocks: every signal is a list of floats in -1..1 at RATE.

def n_samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_samples(seconds)


def osc(freq, seconds, shape="sine", phase=0.0):
    """freq may be a number or a function of time (seconds) for sweeps."""
    out = []
    p = phase
    f = freq if callable(freq) else (lambda _t, v=freq: v)
    for i in range(n_samples(seconds)):
        t = i / RATE
        p += f(t) / RATE
        x = p - math.floor(p)
        if shape == "sine":
            out.append(math.sin(2 * math.pi * x))
        elif shape == "saw":
            out.append(2 * x - 1)
        elif shape == "square":
            out.append(1.0 if x < 0.5 else -1.0)
        elif shape == "tri":
            out.append(4 * abs(x - 0.5) - 1)
    return out


def noise(seconds):
    return [rng.uniform(-1, 1) for _ in range(n_samples(seconds))]


def lowpass(sig, cutoff):
    """One-pole low-pass; cutoff may be a function of time."""
    out, y = [], 0.0
    c = cutoff if callable(cutoff) else (lambda _t, v=cutoff: v)
    for i, x in enumerate(sig):
        a = 1 - math.exp(-2 * math.pi * max(c(i / RATE), 1.0) / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(sig, cutoff):
    lp = lowpass(sig, cutoff)
    return [x - y for x, y in zip(sig, lp)]


def bandpass(sig, centre, q=2.0):
    """RBJ biquad band-pass (constant peak gain)."""
    w = 2 * math.pi * centre / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in sig:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def env(sig, attack, decay, sustain=0.0, release=0.0, hold=0.0):
    """ADSR-like: attack, hold at 1, exponential-ish decay to sustain, release at the end."""
    out = []
    total = len(sig) / RATE
    for i, x in enumerate(sig):
        t = i / RATE
        if t < attack:
            g = t / attack if attack > 0 else 1
        elif t < attack + hold:
            g = 1
        else:
            td = t - attack - hold
            g = sustain + (1 - sustain) * math.exp(-td / decay) if decay > 0 else sustain
        if release > 0 and t > total - release:
            g *= max(0.0, (total - t) / release)
        out.append(x * g)
    return out


def mix(*sigs):
    n = max(len(s) for s in sigs)
    out = [0.0] * n
    for s in sigs:
        for i, x in enumerate(s):
            out[i] += x
    return out


def gain(sig, g):
    return [x * g for x in sig]


def place(dst, src, at_seconds, g=1.0):
    start = n_samples(at_seconds)
    need = start + len(src)
    if need > len(dst):
        dst.extend([0.0] * (need - len(dst)))
    for i, x in enumerate(src):
        dst[start + i] += x * g
    return dst


def normalise(sig, peak=0.89):
    m = max((abs(x) for x in sig), default=0)
    return sig if m == 0 else [x * peak / m for x in sig]


def fade_edges(sig, seconds=0.004):
    n = min(n_samples(seconds), len(sig) // 2)
    for i in range(n):
        g = i / n
        sig[i] *= g
        sig[-1 - i] *= g
    return sig


def softclip(sig, drive=1.0):
    return [math.tanh(x * drive) for x in sig]


def loop_crossfade(sig, seconds):
    """Makes the end flow into the start: the tail is blended into the head and cut."""
    n = n_samples(seconds)
    body = sig[:-n]
    tail = sig[-n:]
    for i in range(n):
        g = i / n
        body[i] = body[i] * g + tail[i] * (1 - g)
    return body


# [SECTION] Effects

def engine_hum():
    # Rotor thump (about 18 Hz blades) over a turbine whine; loops seamlessly at 2 s.
    secs = 2.0
    base = osc(36, secs, "saw")
    base = lowpass(base, 240)
    thump = [0.5 + 0.5 * math.sin(2 * math.pi * 18 * i / RATE) ** 8 for i in range(n_samples(secs))]
    rotor = [b * t for b, t in zip(base, thump)]
    whine = gain(osc(1180, secs, "sine"), 0.05)
    hiss = gain(lowpass(noise(secs), 1800), 0.25)
    return normalise(mix(rotor, whine, hiss), 0.7)


def gun_shot(pitch=1.0, length=0.16):
    crack = env(highpass(noise(length), 900 * pitch), 0.001, 0.025)
    body = env(osc(lambda t: 140 * pitch * (1 - 2 * t), length, "square"), 0.001, 0.03)
    body = lowpass(body, 900)
    return fade_edges(normalise(softclip(mix(crack, gain(body, 0.6)), 2.5)))


def bomb_release():
    clunk = env(lowpass(noise(0.25), 500), 0.001, 0.05)
    whistle = env(osc(lambda t: 1400 - 900 * t, 0.9, "sine"), 0.05, 0.6, 0.0, 0.2)
    return fade_edges(normalise(mix(clunk, gain(whistle, 0.35))))


def missile_launch(kind):
    # Fast: short bright hiss; medium: fuller; slow: long, deep roar.
    length, lo, hi, tone = {"fast": (1.2, 1800, 5000, 420),
                            "medium": (1.8, 900, 3000, 260),
                            "slow": (2.6, 400, 1600, 140)}[kind]
    roar = lowpass(noise(length), lambda t: hi - (hi - lo) * min(1, t / length))
    roar = env(roar, 0.03, length * 0.55, 0.0, 0.3)
    ignite = env(osc(lambda t: tone * (1 + 0.6 * t), length, "saw"), 0.005, 0.25)
    ignite = lowpass(ignite, 1200)
    return fade_edges(normalise(softclip(mix(roar, gain(ignite, 0.4)), 1.6)))


def enemy_missile_fire():
    whoosh = env(bandpass(noise(1.0), 1200, 1.2), 0.02, 0.35, 0, 0.2)
    pop = env(lowpass(noise(0.2), 300), 0.001, 0.04)
    return fade_edges(normalise(mix(whoosh, gain(pop, 1.2))))


def bullet_hit(variant=0):
    length = 0.22
    ping = env(osc(2400 + 500 * variant, length, "sine"), 0.001, 0.04)
    thud = env(lowpass(noise(length), 2500), 0.001, 0.02)
    return fade_edges(normalise(mix(gain(ping, 0.5), thud)))


def blast(variant):
    length = [1.6, 2.0, 1.3][variant]
    rumble = lowpass(noise(length), lambda t: 1400 * math.exp(-t * 2.5) + 90)
    rumble = env(rumble, 0.003, [0.45, 0.6, 0.35][variant], 0, 0.3)
    crack = env(highpass(noise(0.15), 1500), 0.0005, 0.02)
    sub = env(osc(lambda t: 55 - 20 * t, length, "sine"), 0.002, 0.4)
    return fade_edges(normalise(softclip(mix(rumble, gain(crack, 0.6), gain(sub, 0.8)), 2.0)))


def artillery():
    boom = blast(0)[: n_samples(1.0)]
    return fade_edges(normalise(mix(boom, gain(env(noise(1.0), 0.0005, 0.01), 0.3))))


def bullet_passing(variant):
    # A supersonic crack with a short Doppler whizz.
    length = 0.35
    f0 = [3200, 2600][variant]
    whizz = env(bandpass(noise(length), f0, 3.0), 0.01, 0.08)
    tone = env(osc(lambda t: f0 * (1.2 - 0.8 * t / length), length, "sine"), 0.01, 0.07)
    return fade_edges(normalise(mix(whizz, gain(tone, 0.25))))


def missile_passing():
    length = 1.4
    centre = lambda t: 2200 - 1500 * t / length  # falling pitch as it goes by
    sig = []
    src = noise(length)
    # Piecewise band-pass sweep: filter in short blocks, each with its own centre.
    block = n_samples(0.05)
    for b in range(0, len(src), block):
        sig.extend(bandpass(src[b:b + block], centre(b / RATE), 2.0))
    level = [math.exp(-((i / RATE - 0.55) ** 2) / 0.08) for i in range(len(sig))]
    return fade_edges(normalise([x * g for x, g in zip(sig, level)]))


def heli_alarm():
    # Two-tone warble, loops at 1 s.
    secs = 1.0
    f = lambda t: 880 if (t % 0.5) < 0.25 else 660
    return normalise(lowpass(osc(f, secs, "square"), 3000), 0.6)


def missile_alert():
    # Fast beeps, loops at 0.5 s.
    sig = silence(0.5)
    beep = env(osc(1760, 0.08, "square"), 0.002, 0.2, 1.0, 0.01)
    place(sig, lowpass(beep, 4000), 0.0)
    place(sig, lowpass(beep, 4000), 0.25)
    return normalise(sig, 0.6)


def click(freq=1800, length=0.05):
    s = env(mix(osc(freq, length, "sine"), gain(highpass(noise(length), 3000), 0.5)), 0.0005, 0.008)
    return fade_edges(normalise(s, 0.7))


def empty_gun():
    return fade_edges(normalise(mix(click(900, 0.08), silence(0.08)), 0.6))


def supply_receive():
    sig = silence(0.7)
    for k, f in enumerate([784, 988, 1175, 1568]):
        n = env(osc(f, 0.25, "tri"), 0.005, 0.12)
        place(sig, n, k * 0.09, 0.7)
    return fade_edges(normalise(sig))


def level_complete():
    notes = [(523, 0.0, 0.18), (659, 0.18, 0.18), (784, 0.36, 0.18), (1047, 0.54, 0.9),
             (784, 0.54, 0.9), (659, 0.54, 0.9)]
    sig = silence(2.2)
    for f, at, d in notes:
        tone = mix(osc(f, d + 0.4, "tri"), gain(osc(2 * f, d + 0.4, "sine"), 0.25))
        place(sig, env(tone, 0.01, d * 0.7, 0.0, 0.3), at, 0.5)
    return fade_edges(normalise(sig))


# [SECTION] Music: short loops built from a chord progression, bass, arpeggio and drums.

def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def kick():
    return env(osc(lambda t: 120 * math.exp(-t * 25) + 45, 0.3, "sine"), 0.001, 0.12)


def snare():
    return mix(env(highpass(noise(0.2), 1500), 0.001, 0.05),
               gain(env(osc(190, 0.2, "sine"), 0.001, 0.04), 0.5))


def hat():
    return gain(env(highpass(noise(0.05), 6000), 0.0005, 0.012), 0.5)


def music_loop(bpm, chords, arp_shape, drums, seconds_per_chord_beats=4, lead=None):
    beat = 60.0 / bpm
    bars = len(chords)
    total = bars * seconds_per_chord_beats * beat
    sig = silence(total + 1.0)
    for bar, chord in enumerate(chords):
        t0 = bar * seconds_per_chord_beats * beat
        root = chord[0]
        # Pad
        for n in chord:
            pad = lowpass(osc(midi(n), seconds_per_chord_beats * beat + 0.3, "saw"), 1400)
            place(sig, env(pad, 0.15, 2.0, 0.5, 0.3), t0, 0.06)
        # Bass on each beat
        for b in range(seconds_per_chord_beats):
            bass = lowpass(osc(midi(root - 12), beat * 0.9, "square"), 500)
            place(sig, env(bass, 0.005, 0.25, 0.3, 0.05), t0 + b * beat, 0.16)
        # Arpeggio in eighths
        for k in range(seconds_per_chord_beats * 2):
            n = chord[arp_shape[k % len(arp_shape)] % len(chord)] + 12
            a = env(osc(midi(n), beat * 0.45, "tri"), 0.003, 0.12)
            place(sig, a, t0 + k * beat / 2, 0.09)
        # Drums
        for b in range(seconds_per_chord_beats):
            tb = t0 + b * beat
            if drums:
                if b % 2 == 0:
                    place(sig, kick(), tb, 0.5)
                else:
                    place(sig, snare(), tb, 0.25)
                place(sig, hat(), tb + beat / 2, 0.6)
            elif b == 0:
                place(sig, kick(), tb, 0.3)
        if lead:
            for (beat_off, n, d) in lead.get(bar % len(lead), []):
                tone = env(osc(midi(n), d * beat + 0.2, "square"), 0.01, d * beat * 0.6, 0.0, 0.15)
                place(sig, lowpass(tone, 2500), t0 + beat_off * beat, 0.07)
    # Wrap the tail (release of the last notes) into the head so the loop is seamless.
    n_total = n_samples(total)
    body, tail = sig[:n_total], sig[n_total:]
    for i, x in enumerate(tail):
        body[i] += x
    return normalise(softclip(body, 1.2), 0.8)


def menu_music():
    # 8 bars of 4 beats at 120 bpm = 16 s; calm, hopeful.
    chords = [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]] * 2
    lead = {0: [(0, 76, 1.5), (2, 74, 0.5), (2.5, 72, 1.5)], 2: [(0, 72, 1), (1, 74, 1), (2, 76, 2)]}
    return music_loop(120, chords, [0, 1, 2, 1], drums=False, lead=lead)


def mission_music():
    # 8 bars at 136 bpm ~ 14.1 s; driving minor loop.
    chords = [[50, 53, 57], [50, 53, 57], [46, 50, 53], [48, 52, 55]] * 2
    lead = {1: [(0, 74, 0.5), (0.5, 72, 0.5), (1, 69, 1)], 3: [(2, 67, 0.5), (2.5, 69, 1.5)]}
    return music_loop(136, chords, [0, 2, 1, 2], drums=True, lead=lead)


# [SECTION] Voices: spoken with espeak-ng when present, through a radio band-pass with static.

def espeak(text, voice="en-us", speed=165, pitch=40):
    exe = shutil.which("espeak-ng") or shutil.which("espeak")
    if not exe:
        return None
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "v.wav")
        subprocess.run([exe, "-v", voice, "-s", str(speed), "-p", str(pitch), "-w", path, text],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with wave.open(path, "rb") as w:
            src_rate, width, ch = w.getframerate(), w.getsampwidth(), w.getnchannels()
            raw = w.readframes(w.getnframes())
    if width != 2:
        return None
    vals = struct.unpack("<%dh" % (len(raw) // 2), raw)[::ch]
    vals = [v / 32768.0 for v in vals]
    # Linear resample to RATE.
    out = []
    step = src_rate / RATE
    pos = 0.0
    while pos < len(vals) - 1:
        i = int(pos)
        f = pos - i
        out.append(vals[i] * (1 - f) + vals[i + 1] * f)
        pos += step
    return out


def radio(sig, static=0.08):
    band = bandpass(highpass(sig, 300), 1500, 0.7)
    band = softclip(gain(normalise(band), 2.2), 1.0)
    hiss = gain(bandpass(noise(len(band) / RATE), 2500, 0.5), static)
    squelch = gain(env(highpass(noise(0.12), 2000), 0.001, 0.03), 0.5)
    out = silence(0.12) + mix(band, hiss)
    out = place(out, squelch, 0.0)
    out = place(out, squelch, len(out) / RATE)
    return fade_edges(normalise(out, 0.8))


def blip_voice(syllables):
    # Fallback: a pitched babble that reads as speech over the radio.
    sig = []
    for _ in range(syllables):
        f = rng.uniform(140, 220)
        d = rng.uniform(0.08, 0.16)
        s = env(lowpass(osc(f, d, "saw"), 1200), 0.01, d * 0.6)
        sig += s + silence(rng.uniform(0.02, 0.06))
    return sig


CHATTER = [
    "Eagle one, targets sighted north of the ridge.",
    "Copy that, moving in. Watch the anti air.",
    "Command to all units, stay low and keep moving.",
    "Hostile armour on the road, engage at will.",
    "Ground team is pinned down, we need air support.",
]

PRAISE = {"NiceShot": "Nice shot!", "TargetDestroyed": "Target destroyed."}


def voice(text, over_radio=True):
    spoken = espeak(text)
    if spoken is None:
        spoken = blip_voice(max(3, len(text.split()) * 2))
    return radio(spoken) if over_radio else fade_edges(normalise(spoken))


# [SECTION] Output

def write_wav(path, sig):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(x * 32767))))) for x in sig)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content", "sounds")
    clips = {
        "Heli/EngineHum": engine_hum,
        "Weapons/Gun0": lambda: gun_shot(1.0),
        "Weapons/Gun1": lambda: gun_shot(0.8, 0.2),
        "Weapons/Gun2": lambda: gun_shot(1.25, 0.12),
        "Weapons/BombRelease": bomb_release,
        "Weapons/MissileFast": lambda: missile_launch("fast"),
        "Weapons/MissileMedium": lambda: missile_launch("medium"),
        "Weapons/MissileSlow": lambda: missile_launch("slow"),
        "Weapons/EnemyMissileFire": enemy_missile_fire,
        "Weapons/EmptyGun": empty_gun,
        "Impacts/BulletHit": bullet_hit,
        "Impacts/Artillery": artillery,
        "Impacts/Blast0": lambda: blast(0),
        "Impacts/Blast1": lambda: blast(1),
        "Impacts/Blast2": lambda: blast(2),
        "Passing/Bullet0": lambda: bullet_passing(0),
        "Passing/Bullet1": lambda: bullet_passing(1),
        "Passing/Missile": missile_passing,
        "Alerts/HeliAlarm": heli_alarm,
        "Alerts/MissileAlert": missile_alert,
        "UI/ButtonClick": click,
        "UI/TypeClick": lambda: click(3200, 0.03),
        "Pickups/SupplyReceive": supply_receive,
        "Music/LevelComplete": level_complete,
        "Music/MenuLoop": menu_music,
        "Music/MissionLoop": mission_music,
    }
    for name, text in PRAISE.items():
        clips["Voice/" + name] = lambda t=text: voice(t, over_radio=True)
    for i, text in enumerate(CHATTER):
        clips["Radio/Chatter%d" % i] = lambda t=text: voice(t)
    total = 0
    for name, make in clips.items():
        sig = make()
        path = os.path.join(out, name + ".wav")
        write_wav(path, sig)
        total += os.path.getsize(path)
        print("%-28s %6.2f s" % (name, len(sig) / RATE))
    print("total %.2f MB" % (total / 1e6))


if __name__ == "__main__":
    main()
