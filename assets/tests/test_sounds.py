#!/usr/bin/python3
"""The sounds as a player hears them: every generated OGG is decoded and measured
(K-weighted loudness by class, the 4x oversampled peak, how effects end, how much
is lost on small speakers), after the meter itself is checked against known
signals."""

import os
import shutil
import subprocess
import tempfile
import unittest

import numpy as np
from scipy import ndimage
from scipy.signal import windows

import testlib
from testlib import common, res

import loudness
import make_sounds
import music
import sound_effects
import synth

TOLERANCE_LU = 2.0


def decode(path, tmp):
    wav = os.path.join(tmp, os.path.basename(path)[:-4] + ".wav")
    subprocess.run([testlib.ARGS.oggdec, "-Q", "-o", wav, path], check=True)
    return loudness.read_wav(wav)


class Meter(unittest.TestCase):
    """The measurements the sound checks rely on, on signals with known answers."""

    def sine(self, freq, amp, sec, rate, phase=0.0):
        return amp * np.sin(2 * np.pi * freq * np.arange(int(sec * rate)) / rate + phase)

    def test_k_weighting_matches_the_published_48_khz_filters(self):
        (b1, a1), (b2, a2) = loudness.k_weighting(48000)
        np.testing.assert_allclose(b1, [1.53512485958697, -2.69169618940638, 1.19839281085285], atol=1e-9)
        np.testing.assert_allclose(a1, [1.0, -1.69065929318241, 0.73248077421585], atol=1e-9)
        np.testing.assert_allclose(b2, [1.0, -2.0, 1.0], atol=1e-12)
        np.testing.assert_allclose(a2, [1.0, -1.99004745483398, 0.99007225036621], atol=1e-9)

    def test_loudness_of_tones(self):
        cases = [  # frequency, amplitude, rate, expected LUFS
            (997, 1.0, 48000, -3.01),
            (997, 0.1, 22050, -23.01),
            (997, 0.1, 44100, -23.01),
        ]
        for freq, amp, rate, want in cases:
            with self.subTest(freq=freq, amp=amp, rate=rate):
                x = self.sine(freq, amp, 3.0, rate)
                self.assertAlmostEqual(loudness.integrated(x, rate), want, delta=0.05)
                self.assertAlmostEqual(loudness.momentary_max(x, rate), want, delta=0.05)
        # the high shelf: 4 kHz reads louder than 1 kHz at the same level, 30 Hz much quieter
        hi = loudness.integrated(self.sine(4000, 0.1, 2, 22050), 22050)
        lo = loudness.integrated(self.sine(30, 0.1, 2, 22050), 22050)
        self.assertGreater(hi, -23.01 + 3)
        self.assertLess(lo, -23.01 - 2)

    def test_gates_and_windows(self):
        rate = 22050
        tone = self.sine(997, 0.1, 10.0, rate)
        # silence around a tone is gated out of the integrated loudness...
        padded = np.concatenate([np.zeros(5 * rate), tone, np.zeros(5 * rate)])
        self.assertAlmostEqual(loudness.integrated(padded, rate), -23.01, delta=0.15)
        # ...but a quiet stretch 6 LU down is counted
        quiet = self.sine(997, 0.05, 10.0, rate)
        self.assertAlmostEqual(loudness.integrated(np.concatenate([tone, quiet]), rate),
                               -23.01 + 10 * np.log10((1 + 0.25) / 2), delta=0.15)
        # ...and a 100 ms blip reads 6 dB under its level over the 400 ms window
        blip = self.sine(997, 0.1, 0.1, rate)
        self.assertAlmostEqual(loudness.momentary_max(blip, rate), -23.01 - 6.02, delta=0.3)

    def test_true_peak_finds_overs_between_samples(self):
        rate = 22050
        # a quarter-rate tone sampled 45 degrees off its crests: samples at 0.707, waveform at 1.0
        x = self.sine(rate / 4, 1.0, 11024 / rate, rate, phase=np.pi / 4)
        self.assertAlmostEqual(20 * np.log10(np.max(np.abs(x))), -3.01, delta=0.01)
        self.assertAlmostEqual(loudness.true_peak_db(x, loop=True), 0.0, delta=0.3)

    def test_release_detection(self):
        rate = 22050
        tone = self.sine(660, 0.5, 0.3, rate)
        pad = np.zeros(int(0.05 * rate))

        def faded(sec):
            out = tone.copy()
            n = int(sec * rate)
            out[-n:] *= np.linspace(1, 0, n)
            return out

        cases = [  # what, samples, has a release
            ("a tone that stops dead", np.concatenate([tone, pad]), False),
            ("a tone with a 4 ms fade", np.concatenate([faded(0.004), pad]), False),
            ("a tone with a 30 ms fade", np.concatenate([faded(0.03), pad]), True),
            ("a sound cut off by the end of the file", faded(0.03), False),
            ("a struck sound", np.concatenate([tone * np.exp(-np.arange(tone.size) / (0.03 * rate)), pad]), True),
        ]
        for what, x, want in cases:
            with self.subTest(what):
                self.assertEqual(loudness.has_release(x, rate), want, loudness.ending(x, rate))


class Synth(unittest.TestCase):
    def test_every_note_ends_on_a_smooth_release(self):
        cases = [  # hold, attack, decay, sustain, release
            (0.2, 0.005, 0.0, 1.0, 0.03),
            (0.05, 0.001, 40.0, 0.0, 0.01),
            (1.0, 0.2, 2.0, 0.5, 0.15),
            (0.001, 0.01, 0.0, 1.0, 0.002),
        ]
        for hold, attack, decay, sustain, release in cases:
            with self.subTest(hold=hold, attack=attack, release=release):
                e = synth.envelope(hold, attack, decay, sustain, release)
                self.assertLess(e[-1], 1e-3)
                self.assertLess(e[0], 0.05)
                # no step larger than a raised-cosine fade over the shortest ramp allows
                ramp = max(2, synth.samples(min(attack, release)))
                self.assertLess(np.max(np.abs(np.diff(e))), 1.6 / ramp + 1e-9)


    def test_oscillators_do_not_alias(self):
        # harmonics past half the sample rate would fold back between the real ones
        n = synth.RATE
        f = 1234.5
        window = windows.blackmanharris(n)
        freqs = np.fft.rfftfreq(n, 1 / synth.RATE)
        harmonic = np.zeros(freqs.size, dtype=bool)
        for k in range(1, int(synth.NYQUIST / f) + 1):
            harmonic |= np.abs(freqs - k * f) <= 6
        tones = [(kind, glide, synth.osc(kind, f, n, f_end=glide))
                 for kind in ("square", "saw", "tri") for glide in (None, 3 * f)]
        # frequency modulation with a whole-number ratio: its sidebands are harmonics too
        tones.append(("fm", None, synth.fm(f, n, ratio=2.0, index=1.5)))
        for kind, glide, x in tones:
            with self.subTest(kind=kind, glide=glide):
                power = np.abs(np.fft.rfft(x * window)) ** 2
                if glide is None:
                    stray = power[~harmonic].sum() / power.sum()
                    self.assertLess(stray, 1e-7)
                else:
                    # a rising tone sweeps up: nothing may come back down below its start
                    self.assertLess(power[freqs < 0.9 * f].sum() / power.sum(), 1e-7)


class Sounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        levels = common.read_plist(res("Levels.plist"))
        songs = sorted({v for k, v in levels.items() if k.endswith("Song")})
        cls.tmp = tempfile.mkdtemp(prefix="assets-sounds-")
        cls.effects = {n: decode(res(n), cls.tmp) for n in make_sounds.EFFECTS}
        cls.music = {n: decode(res(n), cls.tmp) for n in ["PellTheme.ogg"] + songs}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def every(self):
        return list(self.effects.items()) + list(self.music.items())

    def test_every_effect_has_one_class(self):
        golf, ui = set(sound_effects.GOLF), set(sound_effects.INTERFACE)
        self.assertEqual(golf & ui, set())
        self.assertEqual(golf | ui, set(make_sounds.EFFECTS))

    def test_loudness_by_class(self):
        for name, (x, rate) in self.every():
            with self.subTest(sound=name):
                goal, measure = make_sounds.target(name)
                if measure == "momentary":
                    got = loudness.momentary_max(x, rate)
                else:
                    got = loudness.integrated(x, rate, loop=True)
                self.assertLessEqual(abs(got - goal), TOLERANCE_LU,
                                     "%s reads %.1f LUFS (%s), wanted %.0f" % (name, got, measure, goal))

    def test_oversampled_peak_stays_under_the_ceiling(self):
        for name, (x, rate) in self.every():
            with self.subTest(sound=name):
                peak = loudness.true_peak_db(x, loop=name in self.music)
                self.assertLessEqual(peak, make_sounds.CEILING_DB + 0.05, "%s peaks at %.2f dBFS" % (name, peak))

    def test_effects_end_on_a_release(self):
        for name, (x, rate) in self.effects.items():
            with self.subTest(sound=name):
                e = loudness.ending(x, rate)
                self.assertTrue(loudness.has_release(x, rate),
                                "%s dies away in %.1f ms, %.1f ms before the file ends"
                                % (name, e["fall_ms"], e["tail_ms"]))

    def test_small_speakers_keep_most_of_every_sound(self):
        for name, (x, rate) in self.every():
            with self.subTest(sound=name):
                self.assertLess(loudness.low_share(x, rate), 0.5, "%s has most of its energy under 150 Hz" % name)


class Music(unittest.TestCase):
    """The music as composed (the generator's scores) and as decoded."""

    @classmethod
    def setUpClass(cls):
        cls.styles = make_sounds.music_styles()
        cls.scores = {n: make_sounds.score(n) for n in make_sounds.music_names()}
        cls.tmp = tempfile.mkdtemp(prefix="assets-music-")
        cls.decoded = {n: decode(res(n), cls.tmp) for n in cls.scores}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_every_song_of_the_level_list_is_made(self):
        levels = common.read_plist(res("Levels.plist"))
        songs = {v for k, v in levels.items() if k.endswith("Song")}
        self.assertLessEqual(songs, set(self.scores))

    def test_loops_run_whole_bars_for_at_least_30_s(self):
        for name, sc in self.scores.items():
            with self.subTest(track=name):
                x, rate = self.decoded[name]
                self.assertIn(sc.bars, range(16, 33))
                self.assertEqual(sc.bars % 4, 0)
                self.assertGreaterEqual(sc.seconds, 30.0)
                self.assertLessEqual(abs(x.size - sc.seconds * rate), 2, "the file is not the loop's length")

    def test_loops_play_on_without_drop_outs(self):
        # the 10 ms level never falls far below the loudest moment within a second
        # either way, round the loop's end too; a cut chord or a gap reads 40 dB or more
        for name, (x, rate) in self.decoded.items():
            with self.subTest(track=name):
                env = loudness.envelope_db(x, rate, 0.01)
                dip = env - ndimage.maximum_filter1d(env, size=201, mode="wrap")
                self.assertGreater(dip.min(), -35.0, "%s drops out at %.2f s" % (name, dip.argmin() * 0.01))
                # the seam: the last sample runs on into the first like any other pair
                steps = np.abs(np.diff(x))
                self.assertLessEqual(abs(x[0] - x[-1]), np.percentile(steps, 99.9))

    def test_music_is_bright_enough_for_small_speakers(self):
        # cymbals, snare and the harmonics of lead and pad carry above 2 kHz
        for name, (x, rate) in self.decoded.items():
            with self.subTest(track=name):
                self.assertGreater(1 - loudness.low_share(x, rate, 2000.0), 0.03)

    def test_tracks_differ(self):
        keys = [(s["key"], s["mode"], s["bpm"]) for s in self.styles.values()]
        self.assertEqual(len(keys), len(set(keys)), "two tracks share key, mode and tempo")
        for part, least in (("prog", 5), ("drums", 5), ("lead", 5), ("pad", 3), ("bass", 4)):
            with self.subTest(part=part):
                self.assertGreaterEqual(len({s[part] for s in self.styles.values()}), least)

    def test_a_course_with_a_theme_of_its_own_gets_a_style_no_track_shares(self):
        taken = {(s["key"], s["mode"], s["bpm"]) for s in self.styles.values()}
        for name in ("World77Song.ogg", "World78Song.ogg"):
            with self.subTest(track=name):
                # even when its first pick is already in use
                first = music.style_for("no-such-theme", name)
                taken |= {(first["key"], first["mode"], first["bpm"])}
                style = music.style_for("no-such-theme", name, taken)
                self.assertNotIn((style["key"], style["mode"], style["bpm"]), taken)
                sc = music.compose(style, name)
                self.assertGreaterEqual(sc.seconds, 30.0)
                self.assertTrue(any(nt.part == "lead" for nt in sc.notes))

    def test_form(self):
        for name, sc in self.scores.items():
            with self.subTest(track=name):
                labels = [lbl for lbl, _, _ in sc.sections]
                self.assertEqual(labels, ["A", "A'", "B", "A"])
                per = sc.sections[0][2]
                chords = [sc.chords[b0:b0 + n] for _, b0, n in sc.sections]
                self.assertEqual(chords[0], chords[1])
                self.assertEqual(chords[0], chords[3])
                self.assertNotEqual(chords[0], chords[2])
                a1, a2 = (self.lead_in(sc, b0, per) for _, b0, _ in (sc.sections[0], sc.sections[3]))
                self.assertEqual(a1, a2, "the closing A does not bring the tune back")

    def lead_in(self, sc, first, bars):
        return [(round(nt.at - first, 4), nt.length, nt.midi) for nt in sc.notes
                if nt.part == "lead" and first <= nt.at < first + bars]

    def test_motif_moves_with_the_chords(self):
        # in every phrase the first two bars play one rhythm and one shape (in scale
        # steps), each starting on a tone of its own chord
        for name, sc in self.scores.items():
            scale = music._scale_pcs(sc.style)
            for ph in sc.phrases:
                bar0 = int(ph[0].at)
                bars = [[nt for nt in ph if int(nt.at) == bar0 + k] for k in (0, 1)]
                with self.subTest(track=name, bar=bar0):
                    rhythm = [[(round(nt.at % 1, 4), nt.length) for nt in b] for b in bars]
                    self.assertEqual(rhythm[0], rhythm[1])
                    shapes = [self.shape(b, sc.chords[bar0 + k], sc.style) for k, b in enumerate(bars)]
                    self.assertEqual(shapes[0], shapes[1])
                    for k, b in enumerate(bars):
                        self.assertIn(b[0].midi % 12, sc.chords[bar0 + k])
                    self.assertTrue(scale)

    def shape(self, notes, chord, style):
        pcs = music._local_scale(style, chord)
        ladder = [m for m in range(30, 110) if m % 12 in pcs]
        idx = [ladder.index(nt.midi) for nt in notes]
        return list(np.diff(idx))

    def test_melody_moves_mostly_by_step_and_resolves_its_leaps(self):
        for name, sc in self.scores.items():
            with self.subTest(track=name):
                moves = []
                for ph in sc.phrases:
                    d = np.diff([nt.midi for nt in ph])
                    moves += list(d)
                    for i in range(len(d) - 1):
                        if abs(d[i]) > 4:
                            self.assertTrue(0 < abs(d[i + 1]) <= 2 and np.sign(d[i + 1]) == -np.sign(d[i]),
                                            "a leap of %d at bar %.2f is not resolved by step" % (d[i], ph[i].at))
                    last = ph[-1]
                    self.assertIn(last.midi % 12, sc.chords[int(last.at)], "a phrase ends off its chord")
                    self.assertGreaterEqual(last.length, 0.5, "a phrase ends on a short note")
                moves = np.abs(np.array(moves))
                self.assertGreaterEqual(np.mean((moves >= 1) & (moves <= 2)), 0.5, "too few steps")
                self.assertLessEqual(np.mean(moves > 4), 0.25, "too many leaps")
                self.assertLessEqual(np.mean(moves >= 7), 0.1, "too many leaps of a fifth or more")


if __name__ == "__main__":
    testlib.run()
