"""The game's sound effects, each a small recipe of synth parts. Every part ends
on a release, and the recipes are seeded by the file name (make_sounds.py)."""

import numpy as np

from synth import (RATE, additive, apply_release, decay_env, fm, knock, mix, noise, note, resonator,
                   samples, sos_filter)


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def burst(rng, sec, rate, band=None, low=None, high=None, attack=0.001, order=2):
    """Filtered noise with a percussive envelope and a release at its end."""
    x = noise(sec, rng, band=band, low=low, high=high, order=order)
    return apply_release(x * decay_env(x.size, rate, attack), 0.01)


def thump(f0, f1, sec, rate, harm=(1.0, 0.35, 0.15)):
    """A pitched drop (a body hitting something) with a few harmonics."""
    n = samples(sec)
    body = additive(f0, n, np.array(harm), f_end=f1) * decay_env(n, rate, 0.001)
    return apply_release(body, 0.01)


def chime(freq, hold, ring=0.25, gain=1.0):
    """A bright bell-like note: FM partials over a sine, with a soft release."""
    n = samples(hold + ring)
    t = np.arange(n) / RATE
    body = 0.7 * fm(freq, n, ratio=2.0, index=1.2, index_decay=6.0) + 0.3 * np.sin(2 * np.pi * freq * 2 * t)
    e = decay_env(n, 3.0 / (hold + ring), 0.003)
    return gain * apply_release(body * e, min(0.05, ring))


def clap(rng, centre):
    """One hand clap: a few very close noise bursts through a hollow band."""
    n = samples(0.06)
    exc = np.zeros(n)
    for k, at in enumerate((0.0, 0.004, 0.009)):
        i = samples(at)
        m = samples(0.012)
        exc[i:i + m] += rng.standard_normal(m) * np.exp(-np.arange(m) / (0.002 * RATE)) * (1.0, 0.7, 1.0)[k]
    body = sos_filter(exc, "band", (centre * 0.6, centre * 1.9))
    body = body * decay_env(n, 55, 0.0005)
    return apply_release(body / (np.max(np.abs(body)) + 1e-12), 0.008)


def applause(rng, sec=3.6, clappers=28):
    n = samples(sec)
    out = np.zeros(n + samples(0.1))
    for _ in range(clappers):
        kernel = clap(rng, rng.uniform(900, 2600))
        rate = rng.uniform(3.6, 5.6)          # claps per second
        at = rng.uniform(0, 0.25)
        gain = rng.uniform(0.4, 1.0)
        stop = sec * rng.uniform(0.75, 1.0)
        while at < stop:
            i = samples(at)
            out[i:i + kernel.size] += gain * rng.uniform(0.6, 1.0) * kernel[:out.size - i]
            at += 1.0 / rate * rng.uniform(0.85, 1.15)
    # the crowd joins in, holds, and dies down
    t = np.arange(out.size) / RATE
    shape = np.minimum(1.0, t / 0.35) * np.clip((sec - t) / 1.6, 0.0, 1.0) ** 1.5
    return apply_release(out * shape, 0.05)


def bubbles(rng, count, start, spread, f_lo=350, f_hi=900):
    parts = []
    for _ in range(count):
        f = rng.uniform(f_lo, f_hi)
        d = rng.uniform(0.03, 0.06)
        n = samples(d)
        b = np.sin(2 * np.pi * np.cumsum(f * (1 + 0.9 * np.linspace(0, 1, n) ** 1.5)) / RATE)
        b = apply_release(b * decay_env(n, 30, 0.002), 0.008)
        parts.append((start + rng.uniform(0, spread), b, rng.uniform(0.25, 0.6)))
    return parts


def effect(name, rng):
    """Samples of one effect (before levelling), or None for a name that is not an effect."""
    if name == "Hit.ogg":
        # the drive: a hard crack of club on ball, a wooden body, then the ball's whoosh
        return mix((0, burst(rng, 0.015, 300, high=2500), 1.0),
                   (0, knock(rng, (1150, 2650, 4100), (9, 12, 14), (1.0, 0.7, 0.4), 0.12) * decay_env(samples(0.12), 45), 0.9),
                   (0, thump(240, 170, 0.06, 60), 0.4),
                   (0.02, burst(rng, 0.3, 13, band=(1400, 4200), attack=0.03), 0.3))
    if name == "Put.ogg":
        # the putt: a short woody "tock"
        body = knock(rng, (820, 1640, 2900), (70, 45, 30), (1.0, 0.4, 0.2), 0.22) * decay_env(samples(0.22), 12)
        return mix((0, body, 1.0), (0, burst(rng, 0.008, 500, high=3000), 0.25), (0, thump(410, 380, 0.1, 40), 0.4))
    if name == "BallHole.ogg":
        # the ball drops into the cup, rattles round it and settles
        parts = []
        at, g = 0.0, 1.0
        for k in range(7):
            k_sig = knock(rng, (1500 + 120 * k, 2800, 650), (10, 14, 8), (1.0, 0.5, 0.6), 0.09) * decay_env(samples(0.09), 50)
            parts.append((at, k_sig, g))
            at += 0.085 * 0.78 ** k
            g *= 0.78
        parts.append((at + 0.02, thump(210, 160, 0.14, 28), 0.5))
        parts.append((0.0, burst(rng, 0.05, 80, band=(2000, 6000)), 0.3))
        return mix(*parts)
    if name == "Sand.ogg":
        # into a bunker: a gritty spray of sand
        grit = noise(0.42, rng, band=(700, 5000))
        grains = np.repeat(rng.uniform(0.3, 1.0, samples(0.42) // 40 + 1), 40)[:grit.size]
        return mix((0, apply_release(grit * grains * decay_env(grit.size, 9, 0.006), 0.03), 1.0),
                   (0, thump(180, 140, 0.07, 50), 0.35))
    if name == "Ground.ogg":
        # a hard landing: a thud with its body in the low mids, turf on top
        return mix((0, thump(230, 130, 0.2, 15, harm=(1.0, 0.6, 0.3, 0.15)), 1.0),
                   (0, burst(rng, 0.18, 22, band=(180, 900)), 0.7),
                   (0, burst(rng, 0.05, 70, band=(1500, 5000)), 0.3))
    if name == "Water.ogg":
        # a splash: a bright burst of spray, then water closing over the ball and bubbles
        parts = [(0, burst(rng, 0.22, 16, band=(1200, 8500), attack=0.003), 1.0),
                 (0.005, burst(rng, 0.4, 9, band=(300, 2200), attack=0.01), 0.6),
                 (0.0, thump(160, 110, 0.1, 35), 0.3)]
        parts += bubbles(rng, 12, 0.12, 0.55)
        return mix(*parts)
    if name == "Tinge.ogg":
        # a fireball into water: a hiss of steam with crackles
        hiss = burst(rng, 0.75, 4.5, high=3000, attack=0.01)
        crack = np.zeros(hiss.size)
        for _ in range(40):
            i = int(rng.integers(0, hiss.size - 200))
            crack[i:i + 60] += rng.standard_normal(60) * np.exp(-np.arange(60) / 12) * rng.uniform(0.3, 1.0)
        crack = sos_filter(crack, "high", 2000) * decay_env(hiss.size, 3)
        return mix((0, hiss, 0.8), (0, apply_release(crack, 0.02), 0.5), (0, burst(rng, 0.3, 10, band=(400, 1500)), 0.4))
    if name == "Applause.ogg":
        return applause(rng)
    if name == "SuperShot.ogg":
        # a super shot: the crack of the drive and a rising surge
        surge = note(180, 0.5, "saw", attack=0.05, decay=3, sustain=0.3, release=0.08, f_end=720)
        surge = sos_filter(surge, "low", 3500)
        return mix((0, burst(rng, 0.02, 250, high=2000), 1.0),
                   (0, knock(rng, (1150, 2650), (9, 12), (1.0, 0.6), 0.1) * decay_env(samples(0.1), 45), 0.8),
                   (0.02, surge, 0.35), (0.02, burst(rng, 0.55, 5, band=(600, 5000), attack=0.08), 0.3))
    if name == "StickyHit.ogg":
        # the sticky shot: a duller hit with a wet smack
        return mix((0, burst(rng, 0.02, 200, band=(1500, 5000)), 0.8),
                   (0, knock(rng, (700, 1400), (6, 8), (1.0, 0.5), 0.1) * decay_env(samples(0.1), 40), 0.8),
                   (0.02, _squelch(rng, 0.3), 1.0))
    if name == "StickyHitTarget.ogg":
        # the sticky ball sticks: a squelch and a soft thud
        return mix((0, _squelch(rng, 0.28), 1.0), (0, thump(200, 140, 0.12, 30), 0.5))
    if name == "IceHitTarget.ogg":
        # the ice ball meets water and freezes it: a crack and ringing ice
        ring = sum(g * chime(f, 0.1, 0.35) for f, g in ((2350, 1.0), (3520, 0.6), (4980, 0.4)))
        return mix((0, burst(rng, 0.03, 120, high=2500), 1.0), (0.005, ring, 0.5),
                   (0.04, burst(rng, 0.2, 20, band=(3000, 9000)), 0.25))
    if name == "FullPowerFinal.ogg":
        # the full-power shot: a big crack, a boom and a long whoosh
        return mix((0, burst(rng, 0.02, 220, high=1800), 1.0),
                   (0, knock(rng, (1000, 2400, 3900), (8, 11, 12), (1.0, 0.7, 0.4), 0.14) * decay_env(samples(0.14), 38), 0.9),
                   (0, thump(160, 90, 0.2, 18, harm=(1.0, 0.5, 0.3, 0.2)), 0.5),
                   (0.03, burst(rng, 0.6, 5, band=(700, 4500), attack=0.06), 0.6))
    # --- interface sounds and jingles
    if name == "ButtonSound.ogg":
        # a soft, short press: a tick and a blip that fades rather than clicks
        return mix((0, note(1320, 0.03, "tri", attack=0.002, decay=40, sustain=0.0, release=0.03), 1.0),
                   (0, burst(rng, 0.006, 400, band=(2000, 6000)), 0.25))
    if name == "Achievement.ogg":
        notes = [72, 76, 79, 84]
        parts = [(i * 0.09, chime(hz(m), 0.09 if i < 3 else 0.25, 0.3 if i < 3 else 0.5), 1.0) for i, m in enumerate(notes)]
        return mix(*parts)
    if name == "Message.ogg":
        return mix((0, chime(hz(79), 0.12, 0.3), 1.0), (0.14, chime(hz(84), 0.2, 0.45), 1.0))
    if name == "Special.ogg":
        notes = [84, 88, 91, 96, 100]
        return mix(*[(i * 0.06, chime(hz(m), 0.06, 0.25 if i < 4 else 0.45), 0.9) for i, m in enumerate(notes)])
    if name == "Purchase.ogg":
        # a till's "ka-ching": a latch click and two bright coin rings
        return mix((0, burst(rng, 0.03, 150, band=(2000, 7000)), 0.7),
                   (0.06, chime(hz(83), 0.1, 0.4), 0.8), (0.12, chime(hz(88), 0.15, 0.55), 0.8))
    if name == "Hurt.ogg":
        # the refusal buzzer: two short, low, beating buzzes
        def buzz(f):
            n = note(f, 0.11, "square", attack=0.004, release=0.03) + note(f * 1.03, 0.11, "square", attack=0.004, release=0.03)
            return sos_filter(n, "low", 2800)
        return mix((0, buzz(196), 1.0), (0.16, buzz(175), 1.0))
    if name == "HazardSwap.ogg":
        up = note(300, 0.22, "tri", attack=0.02, release=0.06, f_end=900)
        down = note(900, 0.24, "tri", attack=0.02, release=0.08, f_end=300)
        return mix((0, up, 0.6), (0.22, down, 0.6), (0, burst(rng, 0.5, 4, band=(500, 2500), attack=0.05), 0.25))
    if name == "AirBrakes2.ogg":
        # air brakes: a flap and a falling hiss of air
        hiss = noise(0.5, rng, band=(1500, 7000)) * decay_env(samples(0.5), 5, 0.02)
        hiss = sos_filter(hiss, "low", 4000)
        return mix((0, apply_release(hiss, 0.06), 1.0), (0, thump(260, 180, 0.05, 60), 0.4))
    if name == "Mulligan.ogg":
        # a rewind: a falling sweep, then a quick rise back
        return mix((0, note(900, 0.2, "tri", attack=0.01, release=0.05, f_end=300), 0.7),
                   (0.22, note(300, 0.16, "tri", attack=0.01, release=0.06, f_end=700), 0.6))
    if name == "LockAndLoad.ogg":
        # arming a power-up: two mechanical clicks and a rising charge
        clk = lambda: knock(rng, (2200, 3600), (6, 8), (1.0, 0.6), 0.04) * decay_env(samples(0.04), 120)
        return mix((0, clk(), 1.0), (0.12, clk(), 1.0),
                   (0.12, note(440, 0.26, "square", attack=0.01, release=0.06, f_end=880) * 0.5, 0.5))
    if name == "Nitro.ogg":
        # nitro: a rocket's roar that rises and fades
        roar = noise(0.6, rng, band=(200, 3000)) * decay_env(samples(0.6), 3, 0.02)
        rise = note(150, 0.5, "square", attack=0.02, decay=2, sustain=0.4, release=0.1, f_end=500)
        return mix((0, apply_release(roar, 0.08), 0.8), (0, sos_filter(rise, "low", 2500), 0.35))
    return None


def _squelch(rng, sec):
    """A wet smack: noise through a band that slides up, like a mouth opening."""
    n = samples(sec)
    x = rng.standard_normal(n)
    out = np.zeros(n)
    seg = samples(0.01)
    for i in range(0, n, seg):
        f = 350 + 900 * (i / n)
        out[i:i + seg] = resonator(x[max(0, i - seg):i + seg], f, 3)[-min(seg, n - i):]
    out = sos_filter(out, "low", 2500)
    out = out / (np.max(np.abs(out)) + 1e-12) * decay_env(n, 14, 0.003)
    return apply_release(out, 0.02)


# which sounds are golf actions and which are interface sounds and jingles
GOLF = ["BallHole.ogg", "Sand.ogg", "Ground.ogg", "Put.ogg", "Water.ogg", "Hit.ogg", "SuperShot.ogg", "Tinge.ogg",
        "Applause.ogg", "IceHitTarget.ogg", "StickyHitTarget.ogg", "StickyHit.ogg", "FullPowerFinal.ogg"]
INTERFACE = ["ButtonSound.ogg", "Achievement.ogg", "Message.ogg", "Hurt.ogg", "Special.ogg", "HazardSwap.ogg",
             "AirBrakes2.ogg", "Mulligan.ogg", "LockAndLoad.ogg", "Nitro.ogg", "Purchase.ogg"]
