"""Loudness and peak measurement of the game's sounds: K-weighted loudness
(momentary maximum over 400 ms and gated integrated loudness), the 4x
oversampled ("true") peak, a short-time level envelope and the check that a
sound ends on a release rather than stopping dead."""

import wave

import numpy as np
from scipy import signal

# K-weighting: a high shelf (+4 dB above about 1.7 kHz, the head's effect) and
# a high pass at about 38 Hz, given as analogue prototypes so that they can be
# made for any sample rate.
_SHELF_F0 = 1681.974450955533
_SHELF_GAIN_DB = 3.999843853973347
_SHELF_Q = 0.7071752369554196
_HP_F0 = 38.13547087602444
_HP_Q = 0.5003270373238773

MOMENTARY = 0.4     # seconds
SILENT = -120.0     # what "no signal" reads as, in LUFS or dB


def k_weighting(rate):
    """(b, a) of the two K-weighting stages for a sample rate."""
    k = np.tan(np.pi * _SHELF_F0 / rate)
    vh = 10 ** (_SHELF_GAIN_DB / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / _SHELF_Q + k * k
    shelf_b = np.array([vh + vb * k / _SHELF_Q + k * k, 2 * (k * k - vh), vh - vb * k / _SHELF_Q + k * k]) / a0
    shelf_a = np.array([1.0, 2 * (k * k - 1) / a0, (1 - k / _SHELF_Q + k * k) / a0])
    k = np.tan(np.pi * _HP_F0 / rate)
    a0 = 1 + k / _HP_Q + k * k
    hp_b = np.array([1.0, -2.0, 1.0])
    hp_a = np.array([1.0, 2 * (k * k - 1) / a0, (1 - k / _HP_Q + k * k) / a0])
    return (shelf_b, shelf_a), (hp_b, hp_a)


def k_weighted(x, rate):
    (b1, a1), (b2, a2) = k_weighting(rate)
    return signal.lfilter(b2, a2, signal.lfilter(b1, a1, np.asarray(x, dtype=float)))


def _lufs(mean_square):
    return -0.691 + 10 * np.log10(np.maximum(mean_square, 1e-30))


def momentary_max(x, rate, loop=False):
    """Loudest 400 ms window, in LUFS. A one-shot sound is heard with silence
    around it; a loop is measured as it plays, wrapping round its end."""
    win = int(round(MOMENTARY * rate))
    x = np.asarray(x, dtype=float)
    if loop:
        x = np.concatenate([x, x[:win]])
    else:
        x = np.concatenate([np.zeros(win), x, np.zeros(win)])
    y = k_weighted(x, rate)
    c = np.concatenate([[0.0], np.cumsum(y * y)])
    ms = (c[win:] - c[:-win]) / win
    return float(_lufs(ms.max())) if ms.size else SILENT


def integrated(x, rate, loop=False):
    """Gated integrated loudness in LUFS: 400 ms blocks overlapping by 75 %, an
    absolute gate at -70 LUFS and a relative gate 10 LU below the ungated mean."""
    win = int(round(MOMENTARY * rate))
    hop = win // 4
    x = np.asarray(x, dtype=float)
    if loop:
        x = np.concatenate([x, x[:win]])
    y = k_weighted(x, rate)
    c = np.concatenate([[0.0], np.cumsum(y * y)])
    starts = np.arange(0, max(1, y.size - win + 1), hop)
    ms = (c[np.minimum(starts + win, y.size)] - c[starts]) / win
    ms = ms[_lufs(ms) > -70]
    if ms.size == 0:
        return SILENT
    ms = ms[_lufs(ms) > _lufs(ms.mean()) - 10]
    return float(_lufs(ms.mean()))


def true_peak_db(x, loop=False, oversample=4):
    """Peak of the signal upsampled 4x (catches overs between samples), in dBFS."""
    x = np.asarray(x, dtype=float)
    pad = 64
    if loop:
        x = np.concatenate([x[-pad:], x, x[:pad]])
    else:
        x = np.concatenate([np.zeros(pad), x, np.zeros(pad)])
    up = signal.resample_poly(x, oversample, 1)
    peak = float(np.max(np.abs(up)))
    return 20 * np.log10(peak) if peak > 0 else SILENT


def envelope_db(x, rate, frame=0.001):
    """RMS level of consecutive frames (default 1 ms) in dBFS."""
    n = max(1, int(round(frame * rate)))
    x = np.asarray(x, dtype=float)
    m = x.size // n
    fr = x[:m * n].reshape(m, n)
    return 10 * np.log10(np.maximum(np.mean(fr * fr, axis=1), 1e-15))


def ending(x, rate, floor_db=-50.0, window=0.0025):
    """How a one-shot sound ends, from its level in 2.5 ms windows every 0.5 ms:
      tail_ms  how long the file runs on after the sound has fallen to floor_db
               below its peak,
      fall_ms  how long the sound takes from its last moment within 6 dB of
               where it stood 20 to 60 ms before its end, down to that floor.
    A note that stops dead falls in a few milliseconds (the window's own
    smear); a release or a struck sound's decay takes longer."""
    x = np.asarray(x, dtype=float)
    w = max(1, int(round(window * rate)))
    hop = max(1, int(round(0.0005 * rate)))
    c = np.concatenate([[0.0], np.cumsum(x * x)])
    starts = np.arange(0, max(1, x.size - w), hop)
    env = 10 * np.log10(np.maximum((c[np.minimum(starts + w, x.size)] - c[starts]) / w, 1e-15))
    per_ms = 0.001 * rate / hop
    above = np.nonzero(env > env.max() + floor_db)[0]
    end = int(above[-1]) + 1 if above.size else 0
    ref = env[max(0, end - int(60 * per_ms)):max(1, end - int(20 * per_ms))].max()
    near = np.nonzero(env[:end] >= ref - 6)[0]
    last_near = int(near[-1]) if near.size else end
    return dict(fall_ms=(end - last_near) / per_ms, tail_ms=(env.size - end) / per_ms)


def has_release(x, rate, fall_ms=10.0):
    """True when the sound fades out before the file ends: it takes at least
    `fall_ms` to die away and is followed by silence."""
    e = ending(x, rate)
    return e["tail_ms"] >= 5 and e["fall_ms"] >= fall_ms


def low_share(x, rate, below=150.0):
    """Share of a sound's energy under a frequency (small speakers lose it)."""
    x = np.asarray(x, dtype=float)
    power = np.abs(np.fft.rfft(x)) ** 2
    f = np.fft.rfftfreq(x.size, 1 / rate)
    total = power.sum()
    return float(power[f < below].sum() / total) if total > 0 else 0.0


def read_wav(path):
    """Samples of a 16-bit mono or stereo WAV as floats in -1..1 (channels averaged), and its rate."""
    with wave.open(path) as w:
        rate = w.getframerate()
        ch = w.getnchannels()
        pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0
    if ch > 1:
        pcm = pcm.reshape(-1, ch).mean(axis=1)
    return pcm, rate
