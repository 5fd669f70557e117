#!/usr/bin/python3
"""Synthesises the sound effects and the looping music tracks, and encodes them
to OGG with oggenc.

    make_sounds.py --out RESOURCES --work DIR NAME [NAME ...]
        NAME is an effect ("Hit.ogg") or a music track ("PellTheme.ogg",
        "World32Song.ogg"); "--list" prints every name.
"""

import argparse
import os
import subprocess
import sys
import wave
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

RATE = 22050
PEAK = 0.8          # about -2 dB below full scale


def t_axis(sec):
    return np.arange(int(RATE * sec)) / RATE


def env(n, attack=0.005, decay=8.0):
    t = np.arange(n) / RATE
    a = np.minimum(1.0, t / max(attack, 1e-4))
    return a * np.exp(-decay * t)


def tone(freq, sec, decay=6.0, attack=0.005, shape="sine", f_end=None):
    t = t_axis(sec)
    f = np.full_like(t, float(freq)) if f_end is None else np.linspace(freq, f_end, t.size)
    ph = 2 * np.pi * np.cumsum(f) / RATE
    if shape == "sine":
        w = np.sin(ph)
    elif shape == "square":
        w = np.tanh(4 * np.sin(ph))
    elif shape == "tri":
        w = 2 / np.pi * np.arcsin(np.sin(ph))
    else:
        raise ValueError(shape)
    return w * env(t.size, attack, decay)


def noise(sec, rng, decay=10.0, attack=0.002, lowpass=None, highpass=None):
    n = int(RATE * sec)
    x = rng.standard_normal(n)
    if lowpass:
        x = one_pole(x, lowpass)
    if highpass:
        x = x - one_pole(x, highpass)
    return x / (np.max(np.abs(x)) + 1e-9) * env(n, attack, decay)


def one_pole(x, cutoff):
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(x.size):
        acc = (1 - a) * x[i] + a * acc
        y[i] = acc
    return y


def mix(*parts):
    n = max(p[1].size + int(p[0] * RATE) for p in parts)
    out = np.zeros(n)
    for start, sig, gain in parts:
        s = int(start * RATE)
        out[s:s + sig.size] += gain * sig
    return out


def seq(notes, step, decay=6.0, shape="sine", gain=1.0):
    parts = []
    for i, f in enumerate(notes):
        if f:
            parts.append((i * step, tone(f, step * 3, decay, shape=shape), gain))
    return mix(*parts)


def effect(name, rng):
    if name == "BallHole.ogg":
        return mix((0, tone(320, 0.3, 14, f_end=140), 1.0), (0.02, noise(0.08, rng, 40, lowpass=2000), 0.5),
                   (0.12, tone(180, 0.2, 20, f_end=120), 0.6), (0.2, noise(0.05, rng, 50, lowpass=1500), 0.3))
    if name == "Sand.ogg":
        return noise(0.3, rng, 12, attack=0.01, lowpass=1800)
    if name == "Ground.ogg":
        return mix((0, tone(90, 0.25, 18, f_end=55), 1.0), (0, noise(0.12, rng, 35, lowpass=600), 0.6))
    if name == "Put.ogg":
        return mix((0, tone(950, 0.1, 45), 0.8), (0, noise(0.03, rng, 120, lowpass=4000), 0.4))
    if name == "Water.ogg":
        parts = [(0, noise(0.5, rng, 7, attack=0.01, lowpass=1200, highpass=150), 1.0)]
        for k in range(8):
            f = rng.uniform(400, 900)
            parts.append((0.08 + k * 0.05, tone(f, 0.06, 40, f_end=f * 1.8), 0.3))
        return mix(*parts)
    if name == "Hit.ogg":
        return mix((0, noise(0.12, rng, 40, highpass=800), 0.9), (0, tone(1250, 0.15, 30), 0.5),
                   (0, tone(300, 0.1, 40), 0.4))
    if name == "ButtonSound.ogg":
        return tone(660, 0.09, 25, f_end=990)
    if name == "Achievement.ogg":
        return seq([523.25, 659.25, 783.99, 1046.5], 0.09, decay=5)
    if name == "Message.ogg":
        return seq([783.99, 1046.5], 0.14, decay=6)
    if name == "SuperShot.ogg":
        return mix((0, noise(0.6, rng, 4, attack=0.05, lowpass=3000, highpass=300), 0.8),
                   (0, tone(200, 0.6, 3, f_end=900, shape="tri"), 0.4), (0, noise(0.1, rng, 40, highpass=800), 0.7))
    if name == "Tinge.ogg":
        return noise(0.7, rng, 5, attack=0.01, highpass=2500)
    if name == "Applause.ogg":
        parts = []
        for k in range(160):
            parts.append((rng.uniform(0, 2.2) * (1 - 0.2 * rng.random()), noise(0.03, rng, 90, highpass=700), rng.uniform(0.2, 0.5)))
        sig = mix(*parts)
        return sig * np.minimum(1, np.linspace(3, 0, sig.size))
    if name == "Hurt.ogg":
        return tone(320, 0.35, 5, shape="square", f_end=150)
    if name == "Special.ogg":
        return seq([1046.5, 1318.5, 1568.0, 2093.0, 2637.0], 0.06, decay=8)
    if name == "IceHitTarget.ogg":
        return mix((0, noise(0.08, rng, 50, highpass=2000), 1.0), (0, tone(2600, 0.4, 9), 0.4),
                   (0.03, tone(3400, 0.3, 12), 0.3))
    if name == "HazardSwap.ogg":
        return mix((0, tone(300, 0.3, 4, f_end=900, shape="tri"), 0.6), (0.25, tone(900, 0.3, 6, f_end=300, shape="tri"), 0.6),
                   (0, noise(0.55, rng, 4, lowpass=1500), 0.3))
    if name == "StickyHitTarget.ogg":
        return mix((0, noise(0.18, rng, 25, lowpass=700), 1.0), (0, tone(180, 0.25, 12, f_end=90), 0.6))
    if name == "StickyHit.ogg":
        return mix((0, noise(0.1, rng, 40, highpass=800), 0.8), (0.03, noise(0.2, rng, 15, lowpass=600), 0.6),
                   (0.03, tone(240, 0.2, 12, f_end=120), 0.4))
    if name == "AirBrakes2.ogg":
        return noise(0.55, rng, 4, attack=0.02, highpass=1500)
    if name == "Mulligan.ogg":
        return mix((0, tone(900, 0.25, 3, f_end=300, shape="tri"), 0.7), (0.22, tone(300, 0.2, 6, f_end=700, shape="tri"), 0.6))
    if name == "LockAndLoad.ogg":
        return mix((0, noise(0.03, rng, 100, highpass=1500), 1.0), (0.12, noise(0.03, rng, 100, highpass=1200), 1.0),
                   (0.12, tone(440, 0.3, 6, f_end=880), 0.4))
    if name == "FullPowerFinal.ogg":
        return mix((0, noise(0.14, rng, 30, highpass=600), 1.0), (0, tone(900, 0.18, 25), 0.6),
                   (0.02, noise(0.5, rng, 5, lowpass=2500, highpass=400), 0.4))
    if name == "Nitro.ogg":
        return mix((0, noise(0.6, rng, 4, attack=0.01, lowpass=2000), 0.8), (0, tone(150, 0.6, 2, f_end=500, shape="square"), 0.3))
    if name == "Purchase.ogg":
        return mix((0, noise(0.05, rng, 60, highpass=2000), 0.6), (0.05, tone(1568, 0.5, 6), 0.6), (0.12, tone(2093, 0.5, 6), 0.6))
    return None


EFFECTS = ["BallHole.ogg", "Sand.ogg", "Ground.ogg", "Put.ogg", "Water.ogg", "Hit.ogg", "ButtonSound.ogg",
           "Achievement.ogg", "Message.ogg", "SuperShot.ogg", "Tinge.ogg", "Applause.ogg", "Hurt.ogg",
           "Special.ogg", "IceHitTarget.ogg", "HazardSwap.ogg", "StickyHitTarget.ogg", "StickyHit.ogg",
           "AirBrakes2.ogg", "Mulligan.ogg", "LockAndLoad.ogg", "FullPowerFinal.ogg", "Nitro.ogg", "Purchase.ogg"]

SCALES = {"major": [0, 2, 4, 7, 9], "minor": [0, 3, 5, 7, 10]}
PROGRESSIONS = {"major": [[0, 4, 7], [7, 11, 14], [9, 12, 16], [5, 9, 12]],
                "minor": [[0, 3, 7], [8, 12, 15], [3, 7, 10], [10, 14, 17]]}


def music(name, seed):
    """A short looping tune: pad chords, bass, a pentatonic melody and drums. The
    length is a whole number of bars and every note ends inside the loop."""
    rng = np.random.default_rng(seed)
    mood = "minor" if seed % 3 == 0 else "major"
    bpm = int(rng.integers(92, 128))
    beat = 60.0 / bpm
    bars = 8
    n = int(round(bars * 4 * beat * RATE))
    out = np.zeros(n)
    root = 48 + int(rng.integers(0, 7))
    prog = PROGRESSIONS[mood]

    def hz(m):
        return 440.0 * 2 ** ((m - 69) / 12.0)

    def put(sig, at):
        s = int(at * RATE)
        e = min(n, s + sig.size)
        out[s:e] += sig[:e - s]

    for bar in range(bars):
        chord = prog[bar % 4]
        t0 = bar * 4 * beat
        for k in chord:
            put(0.10 * tone(hz(root + 12 + k), 4 * beat * 0.98, 0.6, attack=0.08, shape="tri"), t0)
        for b in range(4):
            put(0.22 * tone(hz(root - 12 + chord[0] + (7 if b % 2 else 0)), beat * 0.9, 5, shape="tri"), t0 + b * beat)
        # melody: eighth notes on the scale, rests now and then
        scale = SCALES[mood]
        for e in range(8):
            if rng.random() < 0.3:
                continue
            deg = int(rng.integers(0, 10))
            m = root + 24 + scale[deg % 5] + 12 * (deg // 5)
            put(0.16 * tone(hz(m), beat * 0.5 * 0.95, 7, attack=0.01), t0 + e * beat * 0.5)
        # drums
        for b in range(4):
            put(0.35 * tone(110, 0.18, 25, f_end=50), t0 + b * beat) if b % 2 == 0 else \
                put(0.18 * noise(0.12, rng, 30, highpass=1500), t0 + b * beat)
            put(0.05 * noise(0.04, rng, 80, highpass=5000), t0 + b * beat + beat / 2)
    return out


def music_names():
    import common
    names = ["PellTheme.ogg"]
    for w in common.load_worlds():
        if w.song and w.song not in names:
            names.append(w.song)
    return names


def render(name):
    seed = zlib.crc32(name.encode())
    rng = np.random.default_rng(seed)
    sig = effect(name, rng)
    if sig is None:
        sig = music(name, seed)
        fade = int(0.004 * RATE)
        sig[:fade] *= np.linspace(0, 1, fade)
        sig[-fade:] *= np.linspace(1, 0, fade)
    else:
        fade = int(0.01 * RATE)
        sig = np.concatenate([sig, np.zeros(int(0.02 * RATE))])
        sig[-fade:] *= np.linspace(1, 0, fade)
    peak = np.max(np.abs(sig))
    return sig * (PEAK / peak if peak > 0 else 1.0)


def write_wav(path, sig):
    pcm = np.clip(np.round(sig * 32767), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--work")
    ap.add_argument("--oggenc", default="oggenc")
    ap.add_argument("--oggdec", default="oggdec")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    if a.list:
        print(" ".join(EFFECTS + music_names()))
        return
    os.makedirs(a.work, exist_ok=True)
    for name in a.names:
        wav = os.path.join(a.work, name[:-4] + ".wav")
        back = os.path.join(a.work, name[:-4] + "-decoded.wav")
        out = os.path.join(a.out, name)
        sig = render(name)
        # lossy coding can push noisy sounds past the peak: lower the level until the
        # decoded file stays clear of full scale
        for _ in range(8):
            write_wav(wav, sig)
            # a fixed stream serial per file keeps the output the same from build to build
            serial = str(zlib.crc32(name.encode()) & 0x7FFFFFFF)
            subprocess.run([a.oggenc, "-Q", "-q", "3", "-s", serial, "-o", out + ".tmp", wav],
                           check=True)
            subprocess.run([a.oggdec, "-Q", "-o", back, out + ".tmp"], check=True)
            with wave.open(back) as w:
                pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
            if np.max(np.abs(pcm.astype(np.int32))) < 0.9 * 32767:
                break
            sig = sig * 0.85
        else:
            sys.exit("make_sounds: %s keeps clipping" % name)
        os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
