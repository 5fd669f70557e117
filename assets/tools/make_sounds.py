#!/usr/bin/python3
"""Synthesises the sound effects and the looping music tracks, levels them by
class and encodes them to OGG with oggenc.

    make_sounds.py --out RESOURCES --work DIR NAME [NAME ...]
        NAME is an effect ("Hit.ogg") or a music track ("PellTheme.ogg",
        "World32Song.ogg"); "--list" prints every name.

Levels: golf actions at -11 LUFS and interface sounds and jingles at -15 LUFS
(the loudest 400 ms), music at -23 LUFS (integrated), so effects stand well
above the music; nothing passes -1 dBFS, even between samples.
"""

import argparse
import os
import subprocess
import sys
import wave
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import loudness  # noqa: E402
import music  # noqa: E402
import sound_effects  # noqa: E402
import synth  # noqa: E402
from synth import RATE  # noqa: E402

GOLF_LUFS = -11.0
INTERFACE_LUFS = -15.0
MUSIC_LUFS = -23.0
CEILING_DB = -1.0       # oversampled peak of the encoded file
PAD = 0.05              # silence after an effect
RELEASE = 0.03          # an effect's fade-out

EFFECTS = ["BallHole.ogg", "Sand.ogg", "Ground.ogg", "Put.ogg", "Water.ogg", "Hit.ogg", "ButtonSound.ogg",
           "Achievement.ogg", "Message.ogg", "SuperShot.ogg", "Tinge.ogg", "Applause.ogg", "Hurt.ogg",
           "Special.ogg", "IceHitTarget.ogg", "HazardSwap.ogg", "StickyHitTarget.ogg", "StickyHit.ogg",
           "AirBrakes2.ogg", "Mulligan.ogg", "LockAndLoad.ogg", "FullPowerFinal.ogg", "Nitro.ogg", "Purchase.ogg"]


def target(name):
    """(loudness target in LUFS, how it is measured) of a sound."""
    if name in sound_effects.GOLF:
        return GOLF_LUFS, "momentary"
    if name in sound_effects.INTERFACE:
        return INTERFACE_LUFS, "momentary"
    return MUSIC_LUFS, "integrated"


def music_themes():
    """Every music track with the theme of its course ("home" for the menu theme),
    in the course table's order."""
    import common
    out = {"PellTheme.ogg": "home"}
    for w in common.load_worlds():
        if w.song and w.song not in out:
            out[w.song] = w.theme
    return out


def music_names():
    return list(music_themes())


def music_styles():
    """The style of every track; tracks without a style of their own take one that
    no other track shares key, mode and tempo with."""
    styles, taken = {}, set()
    for name, theme in music_themes().items():
        if theme in music.STYLES:
            s = music.style_for(theme, name)
            taken.add((s["key"], s["mode"], s["bpm"]))
    for name, theme in music_themes().items():
        s = music.style_for(theme, name, taken)
        taken.add((s["key"], s["mode"], s["bpm"]))
        styles[name] = s
    return styles


def score(name):
    return music.compose(music_styles()[name], name)


def synthesise(name):
    """Samples of one file before levelling."""
    seed = zlib.crc32(name.encode())
    sig = sound_effects.effect(name, np.random.default_rng(seed))
    if sig is None:
        return music.render(score(name))
    return sig


def level(name, sig, ceiling_db, offset=0.0):
    """A sound levelled to its class (moved by `offset` LU), its peaks limited to
    ceiling_db. An effect then fades out (limiting would have flattened a fade made
    before it) and a little silence follows."""
    goal, how = target(name)
    if name not in EFFECTS:
        return synth.normalise(sig, goal + offset, how, ceiling_db, loop=True)
    sig = synth.normalise(sig, goal + offset, how, ceiling_db)
    return np.concatenate([synth.apply_release(sig, RELEASE), np.zeros(synth.samples(PAD))])


def measure(name, sig):
    """(loudness in LUFS as its class is measured, oversampled peak in dBFS)."""
    loop = name not in EFFECTS
    meter = loudness.momentary_max if target(name)[1] == "momentary" else loudness.integrated
    return meter(sig, RATE, loop=loop), loudness.true_peak_db(sig, loop=loop)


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
        raw = synthesise(name)
        # lossy coding moves peaks and, for hiss, loudness a little: limit harder and
        # correct the level until the decoded file is on target and under the ceiling
        ceiling, offset, last_off = CEILING_DB - 0.5, 0.0, None
        for _ in range(8):
            write_wav(wav, level(name, raw, ceiling, offset))
            # a fixed stream serial per file keeps the output the same from build to build
            serial = str(zlib.crc32(name.encode()) & 0x7FFFFFFF)
            subprocess.run([a.oggenc, "-Q", "-q", "3", "-s", serial, "-o", out + ".tmp", wav],
                           check=True)
            subprocess.run([a.oggdec, "-Q", "-o", back, out + ".tmp"], check=True)
            got, peak = measure(name, loudness.read_wav(back)[0])
            off_target = target(name)[0] - got
            # a short hit may not reach its level under the ceiling: then as near as it gets
            stuck = last_off is not None and abs(off_target - last_off) < 0.2
            if peak <= CEILING_DB and (abs(off_target) <= 0.5 or stuck):
                break
            if peak > CEILING_DB:
                ceiling -= peak - CEILING_DB + 0.1
            offset += off_target
            last_off = off_target
        else:
            sys.exit("make_sounds: %s keeps passing %.1f dBFS" % (name, CEILING_DB))
        os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
