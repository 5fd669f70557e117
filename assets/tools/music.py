"""The composed music: one looping track per course and the menu theme.

Each track has a style (key, mode, tempo, chord progressions, drum pattern, bass
line, pad and lead sounds) chosen to fit its course's theme. `compose` writes
the score: a form of four sections (A A' B A) whose melody repeats a short motif
on each chord, moves mostly by step, resolves its leaps and ends each phrase on
a chord tone. `render` plays the score into a seamless loop: chords hold the
whole bar and release into the next, and whatever rings past the loop's end is
added back onto its start.
"""

import zlib

import numpy as np

import synth
from synth import RATE, apply_release, decay_env, fm, samples, sos_filter

# --- musical material ------------------------------------------------------------

MODES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "lydian": [0, 2, 4, 6, 7, 9, 11],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "harmonic": [0, 2, 3, 5, 7, 8, 11],
}
MAJOR_LIKE = {"major", "lydian", "mixolydian"}

# chord progressions as scale degrees (0 = tonic), one chord a bar: the A and the B section
PROGRESSIONS = {
    "pop": ([0, 4, 5, 3], [3, 4, 2, 5]),          # I V vi IV | IV V iii vi
    "doowop": ([0, 5, 3, 4], [1, 4, 0, 5]),       # I vi IV V | ii V I vi
    "anthem": ([0, 3, 5, 4], [5, 3, 0, 4]),       # I IV vi V | vi IV I V
    "folk": ([0, 3, 0, 4], [3, 0, 1, 4]),         # I IV I V | IV I ii V
    "jazzy": ([0, 5, 1, 4], [2, 5, 1, 4]),        # I vi ii V | iii vi ii V (sevenths)
    "aeolian": ([0, 6, 5, 6], [5, 2, 6, 0]),      # i VII VI VII | VI III VII i
    "epic": ([0, 5, 2, 6], [3, 5, 6, 4]),         # i VI III VII | iv VI VII v
    "lament": ([0, 3, 6, 2], [5, 3, 4, 4]),       # i iv VII III | VI iv v v
    "modal": ([0, 3, 0, 3], [6, 3, 5, 4]),        # i IV i IV (dorian) | VII IV VI v
    "spooky": ([0, 5, 3, 4], [3, 0, 5, 4]),       # i VI iv V (harmonic minor) | iv i VI V
}
SEVENTHS = {"jazzy"}

# melody rhythms of one bar in sixteenths (negative: a rest)
RHYTHMS = {
    "run": [2, 2, 2, 2, 4, 4],
    "dotted": [3, 1, 4, 3, 1, 4],
    "sync": [2, 4, 2, 4, 4],
    "calm": [4, 4, 8],
    "skip": [2, 2, 4, -2, 2, 4],
    "gallop": [3, 1, 2, 2, 3, 1, 4],
    "lilt": [4, 2, 2, 4, 4],
}
CADENCES = {"short": [4, 4, 8], "long": [2, 2, 4, 8], "held": [4, 12]}

# drum patterns: sixteen steps a bar, "x" a hit, "o" a soft hit
DRUMS = {
    "rock": dict(kick="x.......x.x.....", snare="....x.......x...", hat="x.x.x.x.x.x.x.x."),
    "halftime": dict(kick="x.........x.....", snare="........x.......", hat="x.o.x.o.x.o.x.o."),
    "shuffle": dict(kick="x.....x.x.......", snare="....x.......x..o", hat="x.ox.ox.ox.ox.o.", swing=0.28),
    "funk": dict(kick="x..x..x...x..x..", snare="....x..o.o..x...", hat="xoxoxoxoxoxoxoxo"),
    "disco": dict(kick="x...x...x...x...", snare="....x.......x...", hat="o.x.o.x.o.x.o.x.", open=True),
    "tribal": dict(kick="x..x....x..x....", tom="....x.x.....x.xo", shaker="xoxoxoxoxoxoxoxo"),
    "sparse": dict(kick="x.......x.......", rim="....x.......x...", shaker="..o...o...o...o."),
    "calypso": dict(kick="x..x..x.x..x..x.", rim="..x..x....x..x..", shaker="xoxoxoxoxoxoxoxo"),
}
FILLS = {"snare": "....x.x.xoxoxxxx", "tom": "....x.x.x.x.xxxx", "rim": "....x.x.x.xoxoxx"}

# bass lines: (beat offset, chord tone: 0 root, 1 third, 2 fifth, 3 octave, "a" approach to the next root, length in beats)
BASSLINES = {
    "roots": [(0, 0, 0.9), (1, 0, 0.9), (2, 0, 0.9), (3, 0, 0.9)],
    "octaves": [(h * 0.5, 3 if h % 2 else 0, 0.42) for h in range(8)],
    "rootfifth": [(0, 0, 1.8), (2, 2, 1.8)],
    "walk": [(0, 0, 0.9), (1, 1, 0.9), (2, 2, 0.9), (3, "a", 0.9)],
    "sync": [(0, 0, 1.3), (1.5, 0, 0.45), (2, 2, 0.9), (3.5, 3, 0.45)],
}

# every course's style, by theme; a theme that is not here gets a style drawn from the pools
_STYLE_TABLE = """
# theme     key  mode        bpm  prog     drums     bass       pad      lead      rhythms      echo
home        G    major       108  pop      rock      octaves    warm     pluck     run/calm     no
parkland    C    major       112  anthem   rock      rootfifth  warm     whistle   dotted/calm  no
parkland2   D    major       104  doowop   shuffle   walk       organ    square    lilt/sync    no
dunes       E    harmonic     96  spooky   tribal    rootfifth  strings  reed      gallop/calm  no
slew        A    dorian       88  modal    shuffle   walk       organ    twang     skip/lilt    no
funky       Bb   dorian      116  modal    funk      sync       organ    square    sync/run     no
sunset      F    major        92  jazzy    halftime  roots      warm     epiano    lilt/calm    no
ice         D    lydian      100  folk     sparse    rootfifth  glass    bell      calm/run     yes
purple      C    minor       108  epic     disco     octaves    strings  square    run/dotted   no
moon        F#   minor        84  aeolian  halftime  rootfifth  glass    whistle   calm/lilt    yes
frost       B    minor        96  lament   sparse    roots      strings  bell      lilt/calm    yes
temple      D    harmonic     90  spooky   tribal    rootfifth  strings  flute     dotted/calm  no
tropics     A    major       120  folk     calypso   sync       warm     marimba   sync/run     no
woods       Eb   major        98  doowop   rock      rootfifth  strings  flute     lilt/dotted  no
graveyard   G    harmonic     80  spooky   sparse    roots      organ    organ     calm/dotted  yes
keylime     Bb   major       124  pop      disco     octaves    warm     pluck     run/sync     no
canyon      A    minor       100  epic     shuffle   rootfifth  strings  twang     gallop/calm  no
haunted     C#   harmonic     76  spooky   sparse    roots      organ    theremin  calm/lilt    yes
"""
_KEYS = {"C": 0, "C#": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "Ab": 8, "A": 9, "Bb": 10, "B": 11}


def _read_styles(text):
    out = {}
    for line in text.strip().splitlines():
        if line.startswith("#"):
            continue
        theme, key, mode, bpm, prog, drums, bass, pad, lead, rhythms, echo = line.split()
        out[theme] = dict(key=_KEYS[key], mode=mode, bpm=int(bpm), prog=prog, drums=drums, bass=bass, pad=pad,
                          lead=lead, rhythm=tuple(rhythms.split("/")), echo=echo == "yes")
    return out


STYLES = _read_styles(_STYLE_TABLE)
LEADS = ["pluck", "square", "whistle", "flute", "bell", "marimba", "reed", "twang", "epiano", "organ", "theremin"]
PADS = ["warm", "organ", "strings", "glass"]


def style_for(theme, name, taken=()):
    """The style of a track: its theme's, or one drawn from the pools (seeded by
    the file name) that shares key, mode and tempo with no other track."""
    if theme in STYLES:
        return dict(STYLES[theme])
    rng = np.random.default_rng(zlib.crc32(name.encode()))
    mode = ["major", "minor", "dorian", "mixolydian"][int(rng.integers(0, 4))]
    progs = [p for p in PROGRESSIONS if (p in ("pop", "doowop", "anthem", "folk", "jazzy")) == (mode in MAJOR_LIKE)]
    s = dict(key=int(rng.integers(0, 12)), mode=mode, bpm=int(rng.integers(88, 124)),
             prog=progs[int(rng.integers(0, len(progs)))], drums=list(DRUMS)[int(rng.integers(0, len(DRUMS)))],
             bass=list(BASSLINES)[int(rng.integers(0, len(BASSLINES)))], pad=PADS[int(rng.integers(0, len(PADS)))],
             lead=LEADS[int(rng.integers(0, len(LEADS)))],
             rhythm=tuple(rng.choice(sorted(RHYTHMS), 2, replace=False)))
    while (s["key"], s["mode"], s["bpm"]) in taken:
        s["bpm"] += 1
    return s


# --- the score ---------------------------------------------------------------------

class Note:
    """A note of a part; `at` and `length` count in bars."""
    __slots__ = ("at", "length", "midi", "vel", "part")

    def __init__(self, at, length, midi, vel, part):
        self.at, self.length, self.midi, self.vel, self.part = at, length, midi, vel, part


class Score:
    """What a track plays: notes by part, the chords bar by bar, the form, and the
    melody's phrases (lists of lead notes) for checking its shape."""

    def __init__(self, style, bars):
        self.style = style
        self.bars = bars
        self.bpm = style["bpm"]
        self.notes = []
        self.chords = []        # per bar: pitch classes of the chord
        self.sections = []      # (label, first bar, bars)
        self.phrases = []       # lists of Note of the lead, one per phrase

    @property
    def seconds(self):
        return self.bars * 4 * 60.0 / self.bpm


def _scale_pcs(style):
    return [(style["key"] + s) % 12 for s in MODES[style["mode"]]]


def _chord(style, degree, seventh=False):
    """Pitch classes (root first) of the diatonic chord on a scale degree."""
    sc = MODES[style["mode"]]
    tones = [sc[(degree + k) % 7] + 12 * ((degree + k) // 7) for k in ((0, 2, 4, 6) if seventh else (0, 2, 4))]
    return [(style["key"] + t) % 12 for t in tones]


def _local_scale(style, chord):
    """The scale the melody walks on over a chord: the mode, with any note a
    semitone from a chord tone bent onto the chord tone (so a V chord in minor
    gets its leading note)."""
    pcs = set(_scale_pcs(style))
    for c in chord:
        if c not in pcs:
            for d in (-1, 1):
                if (c + d) % 12 in pcs:
                    pcs.discard((c + d) % 12)
            pcs.add(c)
    # no augmented seconds to walk over: the lower note moves up (as in melodic minor)
    out = sorted(pcs)
    for i in range(len(out)):
        lo, hi = out[i], out[(i + 1) % len(out)]
        if (hi - lo) % 12 == 3 and lo not in chord:
            out[i] = (lo + 1) % 12
    return sorted(set(out))


def _scale_notes(pcs, lo=40, hi=100):
    return [m for m in range(lo, hi) if m % 12 in pcs]


LEAD_RANGE = (62, 86)


def _nearest(cands, target):
    return min(cands, key=lambda m: (abs(m - target), m))


def _walk(start, contour, scale_notes):
    """Pitches from a start note moved by scale steps."""
    i = scale_notes.index(start)
    out = [start]
    for step in contour:
        i = max(0, min(len(scale_notes) - 1, i + step))
        out.append(scale_notes[i])
    return out


def _make_contour(rng, count):
    """Scale-step moves for a motif of `count` notes: mostly steps, at most one
    leap (a fourth or fifth) that turns back by step, and ending near where it
    began, so that the motif can be moved from chord to chord without climbing
    out of range."""
    for _ in range(200):
        moves = []
        leap_at = int(rng.integers(0, count - 2)) if count > 3 and rng.random() < 0.6 else -1
        direction = 1 if rng.random() < 0.5 else -1
        while len(moves) < count - 1:
            i = len(moves)
            if i == leap_at:
                size = int(rng.choice([3, 3, 4]))
                moves += [direction * size, -direction]
                direction = -direction
                continue
            r = rng.random()
            moves.append(0 if r < 0.15 else (direction if r < 0.85 else 2 * direction))
            if rng.random() < 0.35:
                direction = -direction
        moves = moves[:count - 1]
        walk = np.cumsum(moves)
        if abs(walk[-1]) <= 1 and np.max(np.abs(walk)) <= 4 and any(moves) and abs(moves[-1]) < 3:
            return moves
    return [1, 1, -1, -1, 0, 0, 0][:count - 1]


def _motif(rng, rhythm_name):
    rhythm = RHYTHMS[rhythm_name]
    count = sum(1 for d in rhythm if d > 0)
    return dict(rhythm=rhythm, contour=_make_contour(rng, count))


def leaps_resolved(pitches):
    """True when every leap (more than a major third) is followed by a step
    (one or two semitones) the other way."""
    d = np.diff(pitches)
    return all(abs(d[i]) <= 4 or (0 < abs(d[i + 1]) <= 2 and np.sign(d[i + 1]) == -np.sign(d[i]))
               for i in range(len(d) - 1))


def _phrase(score, bar0, chords, motif, prev, end, vary, register=0):
    """A four-bar phrase: the motif on each of the first three chords (the third
    time varied), then a cadence onto a chord tone of the last chord (its root
    when `end` is "root", its third or fifth when "open"). Each time the motif
    starts on the tone of its chord nearest to where it started before."""
    style = score.style
    lo, hi = LEAD_RANGE[0] + register, LEAD_RANGE[1] + register
    notes = []
    anchor = prev if prev else (lo + hi) // 2 - 2
    for b in range(3):
        chord = chords[b]
        sn = _scale_notes(_local_scale(style, chord))
        contour = [-c for c in motif["contour"]] if (b == 2 and vary) else list(motif["contour"])
        best = None
        for start in sorted((m for m in range(lo, hi) if m % 12 in chord), key=lambda m: (abs(m - anchor), m)):
            pitches = _walk(start, contour, sn)
            if max(pitches) > hi or min(pitches) < lo:
                continue
            # every leap, the one into the bar too, must turn back by step
            if leaps_resolved(([prev] if prev else []) + pitches):
                best = pitches
                break
            best = best or pitches
        pitches = best
        at = 0
        k = 0
        for d in motif["rhythm"]:
            if d > 0:
                notes.append(Note(bar0 + b + at / 16.0, d / 16.0, pitches[k], 0.85 if at % 4 else 1.0, "lead"))
                k += 1
            at += abs(d)
        anchor = pitches[0]
        prev = pitches[-1]
    # the cadence: step down (or up) onto the goal
    chord = chords[3]
    sn = _scale_notes(_local_scale(style, chord))
    goals = [m for m in range(lo, hi) if m % 12 in ((chord[0],) if end == "root" else chord[1:3])]
    goal = _nearest(goals, prev)
    rhythm = CADENCES["long" if len(motif["rhythm"]) > 4 else "short"]
    gi = sn.index(goal)
    side = 1 if prev >= goal else -1
    approach = [sn[max(0, min(len(sn) - 1, gi + side * k))] for k in range(len(rhythm) - 1, 0, -1)] + [goal]
    at = 0
    for d, m in zip(rhythm, approach):
        notes.append(Note(bar0 + 3 + at / 16.0, d / 16.0, m, 0.9, "lead"))
        at += d
    score.phrases.append(notes)
    score.notes.extend(notes)
    return goal


def _pad_voicing(chord, prev):
    """Chord tones around middle C, gathered near the previous chord so the pad
    moves smoothly from bar to bar."""
    cands = [[m for m in range(52, 76) if m % 12 == pc] for pc in chord]
    if prev is None:
        return sorted(_nearest(c, 60 + 4 * i) for i, c in enumerate(cands))
    out = []
    for c in cands:
        out.append(_nearest(c, int(np.mean(prev))))
    return sorted(out)


def compose(style, name=""):
    """The score of a track: A A' B A, each section one or two four-bar phrases."""
    rng = np.random.default_rng(zlib.crc32(("score:" + name).encode()))
    beat = 60.0 / style["bpm"]
    # sections of four bars when sixteen bars already run 36 s, else of eight
    per = 4 if 16 * 4 * beat >= 36 else 8
    score = Score(style, 4 * per)
    prog_a, prog_b = PROGRESSIONS[style["prog"]]
    seventh = style["prog"] in SEVENTHS
    motif_a = _motif(rng, style["rhythm"][0])
    motif_b = _motif(rng, style["rhythm"][1])
    prev = None
    bar = 0
    for label in ("A", "A'", "B", "A"):
        score.sections.append((label, bar, per))
        prog = prog_b if label == "B" else prog_a
        motif = motif_b if label == "B" else motif_a
        if label != "B":
            prev = None     # every A starts the tune afresh, so the last A restates the first
        for p in range(per // 4):
            last = p == per // 4 - 1
            chords = [_chord(style, d, seventh) for d in prog]
            end = "root" if (last and label != "B") else "open"
            prev = _phrase(score, bar, chords, motif, prev, end, vary=(label == "A'" or p == 1),
                           register=3 if label == "B" else 0)
            score.chords.extend(chords)
            bar += 4
    _accompany(score)
    return score


def _accompany(score):
    """Pad chords, the bass line and, in the B section, a broken chord."""
    style = score.style
    prev = None
    bass_line = BASSLINES[style["bass"]]
    for bar, chord in enumerate(score.chords):
        voicing = _pad_voicing(chord, prev)
        prev = voicing
        label = next(lbl for lbl, b0, n in score.sections if b0 <= bar < b0 + n)
        for m in voicing:
            score.notes.append(Note(bar, 1.0, m, 0.8, "pad"))
        root = 40 + (chord[0] - 40) % 12      # E2 to D#3
        nxt = score.chords[(bar + 1) % len(score.chords)][0]
        for beat, tone, length in bass_line:
            if tone == "a":
                target = 40 + (nxt - 40) % 12
                m = target - 1 if target - 1 >= 40 else target + 1
            else:
                m = root + ([0, (chord[1] - chord[0]) % 12, (chord[2] - chord[0]) % 12, 12][tone])
            score.notes.append(Note(bar + beat / 4.0, length / 4.0, m, 0.9 if beat == 0 else 0.75, "bass"))
        if label == "B":
            # the B section adds a broken chord an octave up
            arp = sorted(voicing) + [voicing[0] + 12]
            for e in range(8):
                score.notes.append(Note(bar + e / 8.0, 0.45 / 4.0, arp[[0, 1, 2, 3, 2, 1, 0, 1][e]] + 12, 0.6, "arp"))


# --- instruments ---------------------------------------------------------------------

def hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def _lead_note(kind, f, hold):
    if kind == "pluck":
        e = synth.envelope(hold, 0.003, decay=5.0, sustain=0.25, release=0.06)
        return synth.additive(f, e.size, synth.harmonics("saw", 24), bright=6.0) * e * 0.6
    if kind == "twang":
        e = synth.envelope(hold, 0.002, decay=7.0, sustain=0.2, release=0.06)
        return synth.additive(f, e.size, synth.harmonics("saw", 24), bright=4.0, vibrato=0.004, vib_rate=6) * e * 0.6
    if kind == "square":
        e = synth.envelope(hold, 0.01, decay=2.0, sustain=0.7, release=0.06)
        return synth.additive(f, e.size, synth.harmonics("square", 24) * _tilt(24, 0.12), vibrato=0.003) * e * 0.7
    if kind == "reed":
        e = synth.envelope(hold, 0.03, decay=1.0, sustain=0.8, release=0.07)
        amps = synth.harmonics("square", 16) * _tilt(16, 0.2)
        amps[1] = 0.25
        return synth.additive(f, e.size, amps, vibrato=0.006, vib_rate=5.5) * e * 0.7
    if kind == "whistle":
        e = synth.envelope(hold, 0.03, decay=0.8, sustain=0.8, release=0.07)
        return synth.additive(f, e.size, np.array([1.0, 0.3, 0.15, 0.08, 0.04]), vibrato=0.005, vib_rate=5.0) * e
    if kind == "theremin":
        e = synth.envelope(hold, 0.06, decay=0.5, sustain=0.85, release=0.1)
        return synth.additive(f, e.size, np.array([1.0, 0.3, 0.15, 0.06]), vibrato=0.012, vib_rate=6.0) * e
    if kind == "flute":
        e = synth.envelope(hold, 0.04, decay=0.8, sustain=0.8, release=0.07)
        tone = synth.additive(f, e.size, np.array([1.0, 0.45, 0.2, 0.1, 0.05]), vibrato=0.004, vib_rate=4.8)
        breath = sos_filter(np.random.default_rng(int(f * 100)).standard_normal(e.size), "band", (f * 1.5, f * 4))
        return (tone + 0.08 * breath / (np.max(np.abs(breath)) + 1e-9)) * e
    if kind == "bell":
        e = synth.envelope(hold + 0.4, 0.002, decay=4.0, sustain=0.0, release=0.08)
        return fm(f, e.size, ratio=3.5, index=2.0, index_decay=5.0) * e * 0.8
    if kind == "marimba":
        e = synth.envelope(hold, 0.002, decay=9.0, sustain=0.05, release=0.05)
        return (0.8 * np.sin(2 * np.pi * f * np.arange(e.size) / RATE)
                + 0.25 * fm(f * 4, e.size, 1.0, 0.5, 20.0) * decay_env(e.size, 30)) * e
    if kind == "epiano":
        e = synth.envelope(hold, 0.003, decay=2.5, sustain=0.3, release=0.08)
        return fm(f, e.size, ratio=1.0, index=1.5, index_decay=4.0) * e * 0.8
    if kind == "organ":
        e = synth.envelope(hold, 0.01, release=0.05)
        amps = np.zeros(8)
        amps[[0, 1, 2, 3, 7]] = [1.0, 0.6, 0.4, 0.25, 0.15]
        return synth.additive(f, e.size, amps, vibrato=0.002, vib_rate=6.5) * e * 0.6
    raise ValueError(kind)


def _tilt(count, per):
    """A gentle roll-off of upper harmonics (a softer, still bright wave)."""
    return np.exp(-per * np.arange(count))


def _pad_note(kind, f, hold):
    if kind == "warm":
        e = synth.envelope(hold, 0.08, release=0.12)
        amps = synth.harmonics("saw", 16) * _tilt(16, 0.15)
        x = synth.additive(f * 1.003, e.size, amps) + synth.additive(f / 1.003, e.size, amps, phase=1.0)
        return x * e * 0.5
    if kind == "organ":
        e = synth.envelope(hold, 0.03, release=0.1)
        amps = np.zeros(8)
        amps[[0, 1, 3, 7]] = [1.0, 0.5, 0.25, 0.1]
        return synth.additive(f, e.size, amps) * e * 0.6
    if kind == "strings":
        e = synth.envelope(hold, 0.18, release=0.15)
        amps = synth.harmonics("saw", 20) * _tilt(20, 0.1)
        x = (synth.additive(f * 1.004, e.size, amps, vibrato=0.002, vib_rate=5.2)
             + synth.additive(f / 1.004, e.size, amps, phase=2.0, vibrato=0.002, vib_rate=4.6))
        return x * e * 0.45
    if kind == "glass":
        e = synth.envelope(hold, 0.1, release=0.15)
        return (fm(f, e.size, ratio=2.0, index=0.8) + 0.3 * np.sin(4 * np.pi * f * np.arange(e.size) / RATE)) * e * 0.6
    raise ValueError(kind)


def _bass_note(f, hold):
    e = synth.envelope(hold, 0.005, decay=3.0, sustain=0.6, release=0.05)
    amps = synth.harmonics("saw", 20) * _tilt(20, 0.18)
    amps[0] *= 0.7      # heard through its harmonics on small speakers too
    return synth.additive(f, e.size, amps) * e


def _arp_note(f, hold):
    e = synth.envelope(hold, 0.002, decay=10.0, sustain=0.0, release=0.05)
    return fm(f, e.size, ratio=2.0, index=1.0, index_decay=8.0) * e


def _drum(kind, rng):
    if kind == "kick":
        n = samples(0.32)
        body = synth.additive(150, n, np.array([1.0, 0.3, 0.1]), f_end=50) * decay_env(n, 20)
        click = synth.knock(rng, (1200, 3200), (2, 3), (1.0, 0.6), 0.012) * 0.5
        return apply_release(synth.mix((0, body, 1.0), (0, click, 0.5)), 0.02)
    if kind == "snare":
        n = samples(0.22)
        rattle = synth.noise(0.22, rng, band=(2000, 10000)) * decay_env(n, 20)
        shell = synth.additive(190, n, np.array([1.0, 0.5]), f_end=170) * decay_env(n, 30)
        return apply_release(0.8 * rattle + 0.5 * shell, 0.02)
    if kind == "hat":
        n = samples(0.06)
        return apply_release(synth.noise(0.06, rng, high=7000) * decay_env(n, 70), 0.01)
    if kind == "openhat":
        n = samples(0.25)
        return apply_release(synth.noise(0.25, rng, high=6500) * decay_env(n, 12), 0.03)
    if kind == "tom":
        n = samples(0.3)
        return apply_release(synth.additive(160, n, np.array([1.0, 0.4, 0.2]), f_end=110) * decay_env(n, 12), 0.02)
    if kind == "crash":
        n = samples(1.4)
        wash = synth.noise(1.4, rng, band=(3500, 10000)) * decay_env(n, 3.2, 0.002)
        return apply_release(wash, 0.1)
    if kind == "shaker":
        n = samples(0.07)
        return apply_release(synth.noise(0.07, rng, band=(4000, 10000)) * decay_env(n, 45, 0.008), 0.01)
    if kind == "rim":
        return apply_release(synth.knock(rng, (1700, 3300), (8, 10), (1.0, 0.5), 0.08) * decay_env(samples(0.08), 50),
                             0.01)
    raise ValueError(kind)


DRUM_GAIN = {"crash": 0.35, "kick": 1.0, "snare": 0.8, "hat": 0.8, "openhat": 0.5, "tom": 0.7, "shaker": 0.7, "rim": 0.5}
# the balance of the parts: RMS of each part's loop in dB (the mix is levelled afterwards)
PART_LEVEL = {"lead": -17.0, "pad": -21.0, "bass": -19.0, "arp": -26.0, "drums": -18.0}
DRUM_CREST = 15.0   # dB from the kit's RMS to its highest peak


def _drum_hits(score, rng):
    """(seconds, kind, velocity) of every drum hit: a cymbal opens each section, a
    fill closes it, and the B section lifts with a shaker or open hat on the off-beats."""
    style = score.style
    pat = DRUMS[style["drums"]]
    swing = pat.get("swing", 0.0)
    beat = 60.0 / score.bpm
    hits = []
    ends = {b0 + n - 1 for _, b0, n in score.sections}
    fill_kind = "tom" if "tom" in pat else ("rim" if "rim" in pat else "snare")
    starts = {b0: label for label, b0, _ in score.sections}
    in_b = {b for label, b0, n in score.sections if label == "B" for b in range(b0, b0 + n)}
    lift = "shaker" if "shaker" in pat else "openhat"
    for bar in range(score.bars):
        if bar in starts:
            hits.append((bar * 4 * beat, "crash", 1.0 if starts[bar] == "B" else 0.7))
        if bar in in_b:
            for i in (2, 6, 10, 14):
                hits.append(((bar * 4 + i / 4.0 + (swing * 0.5 if swing else 0)) * beat, lift, 0.5))
        for kind, steps in pat.items():
            if kind in ("swing", "open"):
                continue
            if bar in ends and kind == fill_kind:
                steps = FILLS[fill_kind]
            for i, c in enumerate(steps):
                if c == ".":
                    continue
                at = (bar * 4 + i / 4.0)
                if swing and i % 4 == 2:
                    at += swing * 0.5
                k = "openhat" if kind == "hat" and pat.get("open") and c == "o" else kind
                # a drummer never hits twice quite alike
                hits.append((at * beat, k, (1.0 if c == "x" else 0.55) * rng.uniform(0.9, 1.05)))
    return hits


def render(score):
    """The loop as samples: every part mixed, and the ringing past the end of
    the loop folded back onto its start."""
    style = score.style
    beat = 60.0 / score.bpm
    n = samples(score.seconds)
    tail = samples(2.5)
    stems = {p: np.zeros(n + tail) for p in PART_LEVEL}
    cache = {}

    def put(stem, at, sig):
        i = samples(at)
        j = min(stem.size, i + sig.size)
        stem[i:j] += sig[:j - i]

    for nt in score.notes:
        hold = nt.length * 4 * beat
        if nt.part == "pad":
            # the chord holds the whole bar; its release runs into the next one
            hold = 4 * beat - 0.04
        key = (nt.part, nt.midi, round(hold, 4))
        if key not in cache:
            f = hz(nt.midi)
            if nt.part == "lead":
                cache[key] = _lead_note(style["lead"], f, hold * 0.92)
            elif nt.part == "pad":
                cache[key] = _pad_note(style["pad"], f, hold)
            elif nt.part == "bass":
                cache[key] = _bass_note(f, hold * 0.95)
            else:
                cache[key] = _arp_note(f, hold)
        put(stems[nt.part], nt.at * 4 * beat, nt.vel * cache[key])
    rng = np.random.default_rng(zlib.crc32(("drums:" + style["drums"]).encode()))
    kits = {}
    for at, kind, vel in _drum_hits(score, rng):
        if kind not in kits:
            kits[kind] = _drum(kind, rng)
        put(stems["drums"], at, vel * DRUM_GAIN[kind] * kits[kind])
    loop = np.zeros(n)
    for part, stem in stems.items():
        part_loop = stem[:n].copy()
        part_loop[:tail] += stem[n:n + tail]
        if part == "lead" and style.get("echo"):
            # a dotted-eighth echo, itself looping round
            d = samples(0.75 * beat)
            part_loop = part_loop + 0.35 * np.roll(part_loop, d) + 0.15 * np.roll(part_loop, 2 * d)
        rms = np.sqrt(np.mean(part_loop * part_loop))
        if rms == 0:
            continue
        part_loop = part_loop * 10 ** (PART_LEVEL[part] / 20) / rms
        if part == "drums":
            # tame the hits' peaks so the kit sits in the mix instead of poking out of it
            part_loop = synth.limit(part_loop, PART_LEVEL[part] + DRUM_CREST, loop=True, between_samples=False)
            part_loop *= 10 ** (PART_LEVEL[part] / 20) / np.sqrt(np.mean(part_loop * part_loop))
        loop += part_loop
    return presence(loop)


def presence(loop, gain=1.0, corner=2500.0):
    """Lifts the mix above about 2.5 kHz (small speakers and a bright sound);
    filtered as a loop, so that the seam gets the same treatment as the rest."""
    lead_in = samples(0.5)
    x = np.concatenate([loop[-lead_in:], loop])
    return loop + gain * sos_filter(x, "high", corner)[lead_in:]


def track(name, theme, taken=()):
    style = style_for(theme, name, taken)
    score = compose(style, name)
    return score, render(score)
