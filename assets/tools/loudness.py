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


def ending(x, rate, floor_db=-50.0):
    """How a one-shot sound ends, from its 1 ms envelope, with levels in dB
    relative to its loudest millisecond:
      end_ms     where the sound last rises above floor_db,
      tail_ms    how long the file runs on after that,
      last_db    the level of the 2 ms just before the end,
      before_db  the loudest millisecond 10 to 40 ms before the end.
    A release shows as last_db far below before_db (or far below the peak);
    a sound that stops dead keeps last_db close to before_db."""
    env = envelope_db(x, rate)
    top = env.max()
    rel = env - top
    above = np.nonzero(rel > floor_db)[0]
    end = int(above[-1]) + 1 if above.size else 0
    last = rel[max(0, end - 2):end]
    last_db = float(10 * np.log10(np.mean(10 ** (last / 10)))) if last.size else SILENT
    before = rel[max(0, end - 40):max(0, end - 10)]
    before_db = float(before.max()) if before.size else float(rel[:end].max() if end else SILENT)
    return dict(end_ms=end, tail_ms=env.size - end, last_db=last_db, before_db=before_db)


def has_release(x, rate):
    """True when the sound fades out before the file ends: it falls to 50 dB
    below its peak with silence after, and its last 2 ms are either 40 dB below
    the peak or 15 dB below where it stood 10 to 40 ms earlier."""
    e = ending(x, rate)
    if e["tail_ms"] < 5:
        return False
    return e["last_db"] <= -40 or e["last_db"] <= e["before_db"] - 15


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
