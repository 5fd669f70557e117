"""Building blocks of the synthesised sounds: band-limited oscillators, notes
with attack and release, filtered noise, resonators, mixing, a peak limiter and
loudness normalisation. Everything is plain numpy/scipy and seeded, so the same
call gives the same samples every time."""

import numpy as np
from scipy import ndimage, signal

import loudness

RATE = 22050
NYQUIST = RATE / 2


def samples(sec):
    return max(0, int(round(sec * RATE)))


# --- envelopes -----------------------------------------------------------------

def fade_curve(n, rising=True):
    """A raised-cosine ramp of n samples (0..1 or 1..0): no corner at either end."""
    if n <= 0:
        return np.zeros(0)
    c = 0.5 - 0.5 * np.cos(np.pi * (np.arange(n) + 0.5) / n)
    return c if rising else c[::-1]


def envelope(hold, attack=0.005, decay=0.0, sustain=1.0, release=0.03):
    """Gain over a note: rises over `attack`, falls exponentially (rate `decay`
    per second) towards `sustain` while the note is held for `hold` seconds,
    then fades to zero over `release`. The result is hold + release long and
    ends at zero, so a note never stops dead."""
    n_hold = max(1, samples(hold))
    t = np.arange(n_hold) / RATE
    body = sustain + (1 - sustain) * np.exp(-decay * t) if decay > 0 else np.ones(n_hold)
    # a note shorter than its attack only rises part of the way
    rise = fade_curve(max(1, samples(attack)))
    na = min(n_hold, rise.size)
    body[:na] *= rise[:na]
    nr = max(2, samples(release))
    tail = body[-1] * fade_curve(nr, rising=False)
    return np.concatenate([body, tail])


def apply_release(x, release=0.03):
    """Fades the end of a sound to zero over `release` seconds."""
    x = np.array(x, dtype=float)
    n = min(x.size, max(2, samples(release)))
    x[x.size - n:] *= fade_curve(n, rising=False)
    return x


# --- oscillators -----------------------------------------------------------------

def _freq_track(freq, n, f_end=None, curve="exp"):
    if f_end is None:
        return np.full(n, float(freq))
    if curve == "exp":
        return float(freq) * (float(f_end) / float(freq)) ** np.linspace(0, 1, n)
    return np.linspace(float(freq), float(f_end), n)


def harmonics(kind, count=64):
    """Harmonic amplitudes (index 0 = fundamental) of the classic wave shapes."""
    k = np.arange(1, count + 1)
    if kind == "sine":
        a = np.zeros(count)
        a[0] = 1.0
    elif kind == "saw":
        a = 1.0 / k
    elif kind == "square":
        a = np.where(k % 2 == 1, 1.0 / k, 0.0)
    elif kind == "tri":
        a = np.where(k % 2 == 1, 1.0 / (k * k), 0.0) * np.where((k // 2) % 2 == 0, 1.0, -1.0)
    else:
        raise ValueError(kind)
    return a


def additive(freq, n, amps, f_end=None, vibrato=0.0, vib_rate=5.0, phase=0.0, curve="exp", bright=None):
    """Sum of harmonics of a (possibly gliding) pitch. Each harmonic is faded out
    as it nears the Nyquist frequency, so square, saw and triangle waves made
    here do not alias. `bright` (per second) makes upper harmonics die away
    faster than the fundamental, as in a plucked string."""
    f = _freq_track(freq, n, f_end, curve)
    if vibrato:
        t = np.arange(n) / RATE
        f = f * (1 + vibrato * np.sin(2 * np.pi * vib_rate * t))
    ph = 2 * np.pi * np.cumsum(f) / RATE + phase
    out = np.zeros(n)
    t = np.arange(n) / RATE if bright else None
    fmax = f.max() if n else 0.0
    for i, a in enumerate(amps):
        if a == 0:
            continue
        k = i + 1
        if k * f.min() >= 0.92 * NYQUIST:
            break
        part = np.sin(k * ph)
        if k * fmax > 0.8 * NYQUIST:
            part *= np.clip((0.92 * NYQUIST - k * f) / (0.12 * NYQUIST), 0.0, 1.0)
        if bright:
            part *= np.exp(-bright * (k - 1) * t)
        out += a * part
    return out


def osc(kind, freq, n, f_end=None, **kw):
    return additive(freq, n, harmonics(kind), f_end=f_end, **kw)


def note(freq, hold, kind="sine", amps=None, attack=0.005, decay=0.0, sustain=1.0, release=0.03,
         f_end=None, **kw):
    """One note of a harmonic tone with its envelope (hold + release long)."""
    e = envelope(hold, attack, decay, sustain, release)
    a = harmonics(kind) if amps is None else amps
    return additive(freq, e.size, a, f_end=f_end, **kw) * e


def fm(freq, n, ratio, index, index_decay=0.0, f_end=None):
    """Two-operator FM: bells (odd ratio) and electric pianos (ratio 1). Its
    sidebands reach far up, so it is made at twice the rate and filtered down:
    whatever lies past our Nyquist frequency is removed instead of folding back."""
    m = 2 * n
    f = _freq_track(freq, m, f_end)
    t = np.arange(m) / (2 * RATE)
    ph = 2 * np.pi * np.cumsum(f) / (2 * RATE)
    idx = index * np.exp(-index_decay * t)
    return signal.resample_poly(np.sin(ph + idx * np.sin(ratio * ph)), 1, 2, window=_HALVING_FIR)[:n]


# low pass for halving the rate: flat to 0.8 of our Nyquist frequency, more than
# 90 dB down before anything could fold back below it
_HALVING_FIR = signal.firwin(161, 0.84 * NYQUIST, window=("kaiser", 9.0), fs=2 * RATE)


# --- noise and filters -----------------------------------------------------------

def sos_filter(x, kind, freq, order=2):
    """Butterworth low/high/band pass (freq: cutoff or (low, high))."""
    if kind == "band":
        lo, hi = freq
        hi = min(hi, 0.95 * NYQUIST)
        sos = signal.butter(order, [lo, hi], btype="bandpass", fs=RATE, output="sos")
    else:
        sos = signal.butter(order, min(freq, 0.95 * NYQUIST), btype="lowpass" if kind == "low" else "highpass",
                            fs=RATE, output="sos")
    return signal.sosfilt(sos, x)


def noise(sec, rng, band=None, low=None, high=None, order=2):
    """White noise, optionally filtered, scaled to a peak of 1."""
    x = rng.standard_normal(samples(sec))
    if band:
        x = sos_filter(x, "band", band, order)
    if low:
        x = sos_filter(x, "low", low, order)
    if high:
        x = sos_filter(x, "high", high, order)
    return x / (np.max(np.abs(x)) + 1e-12)


def resonator(x, freq, q):
    """A ringing band pass (peak gain 1): a knock on wood, plastic or glass."""
    w = 2 * np.pi * freq / RATE
    alpha = np.sin(w) / (2 * q)
    b = np.array([alpha, 0.0, -alpha])
    a = np.array([1 + alpha, -2 * np.cos(w), 1 - alpha])
    return signal.lfilter(b / a[0], a / a[0], x)


def decay_env(n, rate, attack=0.001):
    """Percussive gain: a short raised-cosine rise, then exponential decay."""
    t = np.arange(n) / RATE
    e = np.exp(-rate * t)
    na = min(n, samples(attack))
    e[:na] *= fade_curve(na)
    return e


def knock(rng, freqs, qs, gains, sec, click=0.002):
    """A struck object: a short noise click through resonators."""
    exc = np.zeros(samples(sec))
    nc = max(1, samples(click))
    exc[:nc] = rng.standard_normal(nc) * fade_curve(nc, rising=False)
    out = np.zeros_like(exc)
    for f, q, g in zip(freqs, qs, gains):
        out += g * resonator(exc, f, q)
    # the resonators ring on past `sec`: fade them out rather than cut them off
    return apply_release(out / (np.max(np.abs(out)) + 1e-12), min(0.01, sec / 2))


# --- mixing and levels -----------------------------------------------------------

def mix(*parts):
    """parts: (start seconds, samples, gain); the result is as long as the last part."""
    n = max(samples(s) + x.size for s, x, _ in parts)
    out = np.zeros(n)
    for s, x, g in parts:
        i = samples(s)
        out[i:i + x.size] += g * x
    return out


def limit(x, ceiling_db=-1.5, lookahead=0.0015, loop=False, between_samples=True):
    """Lowers the gain just around peaks that would pass the ceiling, with a
    short smooth gain curve. Peaks are found after 4x oversampling, unless
    `between_samples` is off (for taming a part inside a mix)."""
    ceil = 10 ** (ceiling_db / 20)
    if np.max(np.abs(x)) * 10 ** (4.0 / 20) < ceil:
        return x        # far enough below the ceiling that no peak between samples can reach it
    if between_samples:
        up = signal.resample_poly(np.concatenate([x, x[:64]]) if loop else np.concatenate([x, np.zeros(64)]), 4, 1)
        peaks = np.abs(up).reshape(-1, 4).max(axis=1)[:x.size]
    else:
        peaks = np.abs(x)
    need = np.minimum(1.0, ceil / np.maximum(peaks, 1e-12))
    if need.min() >= 1.0:
        return x
    w = max(1, samples(lookahead))
    g = ndimage.minimum_filter1d(need, size=4 * w + 1, mode="wrap" if loop else "nearest")
    g = ndimage.uniform_filter1d(g, size=2 * w + 1, mode="wrap" if loop else "nearest")
    # every sample's gain is an average of minima over windows that hold it, so
    # it never exceeds what that sample needs
    return x * g


def normalise(x, target, measure="momentary", ceiling_db=-1.5, loop=False):
    """Scales a sound to a loudness target (LUFS), limiting peaks that would pass
    the ceiling. Limiting takes some loudness away, more the harder it works, so
    the gain is found by the secant method on the limited result."""
    meter = loudness.momentary_max if measure == "momentary" else loudness.integrated

    def attempt(gain_db):
        y = limit(x * 10 ** (gain_db / 20), ceiling_db, loop=loop)
        return y, meter(y, RATE, loop=loop)

    g0 = target - meter(x, RATE, loop=loop)
    y, got = attempt(g0)
    g1 = g0 + (target - got)
    for _ in range(12):
        if abs(got - target) < 0.1:
            break
        y1, got1 = attempt(g1)
        slope = (got1 - got) / (g1 - g0) if g1 != g0 else 1.0
        g0, y, got = g1, y1, got1
        g1 = g1 + (target - got1) / max(slope, 0.05)
        g1 = min(g1, g0 + 12.0)
    return y
