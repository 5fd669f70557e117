#!/usr/bin/python3
"""The level compiler refuses bad hole descriptions, and the level checker finds
the faults a broken level file can have."""

import os
import shutil
import tempfile
import unittest

import testlib
import holes  # noqa: E402
import levelc  # noqa: E402
import levelcheck  # noqa: E402

GOOD = """width 1100
par 3
ground 0:200 400:200 700:180 1100:220
start 100
water 300 400 40
cup 800
green 720 900
bubble 500:320 -1
torch 600
"""


class Compiler(unittest.TestCase):
    def test_bad_descriptions_are_refused(self):
        cases = [
            ("features overlap", GOOD.replace("water 300 400 40", "water 80 200 40")),
            ("narrower than 6", GOOD.replace("water 300 400 40", "water 300 304 40")),
            ("must hold the cup", GOOD.replace("green 720 900", "green 720 790")),
            ("too low", GOOD.replace("bubble 500:320", "bubble 500:200")),
            ("torch", GOOD.replace("torch 600", "torch 800")),
            ("needs start", GOOD.replace("start 100\n", "")),
            ("out of the band", GOOD.replace("1100:220", "1100:500")),
            ("unknown statement", GOOD + "lava 1 2\n"),
        ]
        for what, text in cases:
            with self.assertRaises(holes.HoleError, msg=what) as cm:
                holes.Geometry(holes.parse_hole(text, "case"))
            self.assertIn(what, str(cm.exception))

    def test_surface_points_are_apart_and_flag_sits_in_the_cup(self):
        geo = holes.Geometry(holes.parse_hole(GOOD, "good"))
        for (x0, y0), (x1, y1) in zip(geo.surface, geo.surface[1:]):
            self.assertGreater(x1, x0)
            self.assertGreaterEqual(((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5, 1.0)
        fx, fy = geo.flag
        self.assertAlmostEqual(fy, geo.cup_level - holes.CUP_DEPTH + holes.FLAG_ABOVE_BOTTOM)
        # the tee is flat where the ball rests
        self.assertAlmostEqual(geo.H(geo.start[0] - 15), geo.H(geo.start[0] + 15))


class Checker(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="levelcheck-")
        self.folder = os.path.join(self.dir, "World1", "Level1")
        levelc.compile_hole(holes.parse_hole(GOOD, "good"), self.folder, "Level1", "parkland")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.folder, name)

    def edit(self, name, fn):
        with open(self.path(name), "rb") as f:
            data = f.read().decode("ascii")
        with open(self.path(name), "wb") as f:
            f.write(fn(data).encode("ascii"))

    def check(self):
        return levelcheck.check_hole(self.dir, "World1", "Level1")

    def test_compiled_hole_passes(self):
        self.assertEqual(self.check(), [])

    def test_faults_are_found(self):
        def reverse_points(t):
            lines = t.split("\r\n")
            pts = [i for i, l in enumerate(lines) if l.startswith("{")]
            first = pts[0]
            ground_end = lines.index("--end-segment:")
            block = lines[first:ground_end]
            return "\r\n".join(lines[:first] + block[::-1] + lines[ground_end:])

        def dup_point(t):
            i = t.index("{")
            j = t.index("\r\n", i) + 2
            return t[:j] + t[i:j] + t[j:]

        def flag_down(t):
            import re
            return re.sub(r"FLAG\{([\d.]+),([\d.]+)\}", lambda m: "FLAG{%s,%g}" % (m.group(1), float(m.group(2)) + 20), t)

        def start_up(t):
            import re
            return re.sub(r"START\{([\d.]+),([\d.]+)\}", lambda m: "START{%s,%g}" % (m.group(1), float(m.group(2)) - 30), t)

        cases = [
            ("Level1-dynamic.level", lambda t: t.replace("\r\n", "\n"), "CR LF"),
            ("Level1.level", lambda t: t.replace("\r\n", "\n"), "CR LF"),
            ("Level1-dynamic.level", lambda t: "\r\n".join(l for l in t.split("\r\n") if not l.startswith("START")), "START lines"),
            ("Level1-dynamic.level", lambda t: t.replace("WIDTH{1100}", "WIDTH{}"), "WIDTH"),
            ("Level1-dynamic.level", lambda t: t + "note FLAG{10,20} here\r\n", "malformed FLAG"),
            ("Level1-dynamic.level", flag_down, "FLAG inside the ground"),
            ("Level1-dynamic.level", start_up, "START not resting"),
            ("Level1.level", reverse_points, "counter-clockwise"),
            ("Level1.level", dup_point, "near-duplicate"),
            ("Level1.level", lambda t: t.replace("--end-section 0\r\n", ""), "inside a segment or section"),
            ("Level1.level", lambda t: t.replace("--end-section 0\r\n", "").replace("--section 0\r\n", ""),
             "tiles are never loaded"),
            ("Level1.level", lambda t: t.replace("--segment:\r\n", "--segment:\r\n--segment:\r\n", 1), "nested segment"),
        ]
        for name, fn, expect in cases:
            with self.subTest(expect=expect):
                with open(self.path(name), "rb") as f:
                    backup = f.read()
                self.edit(name, fn)
                try:
                    errs = self.check()
                    self.assertTrue(any(expect in e for e in errs), "%s: %s" % (expect, errs))
                finally:
                    with open(self.path(name), "wb") as f:
                        f.write(backup)

    def test_tiles_that_do_not_match_the_ground_are_found(self):
        from PIL import Image, ImageDraw

        def fill(box, colour):
            def paint(im):
                ImageDraw.Draw(im).rectangle(box, fill=colour)
            return paint

        def shift_down(im):
            moved = Image.new("RGBA", im.size, (0, 0, 0, 0))
            moved.paste(im.crop((0, 0, 512, 512 - 40)), (0, 40))
            im.paste(moved)

        # the water of GOOD lies at x 300-400 with its surface near y 200 (tile rows count down)
        cases = [
            (fill((0, 0, 511, 511), (90, 60, 30, 255)), "not clear in the sky over the tee"),
            (fill((0, 0, 511, 511), (0, 0, 0, 0)), "no ground under the tee"),
            (fill((300, 300, 400, 330), (90, 60, 30, 255)), "hides the water area"),
            (shift_down, "no ground under the tee"),
        ]
        tile = self.path("images/foreground-0.png")
        with open(tile, "rb") as f:
            backup = f.read()
        for paint, expect in cases:
            with self.subTest(expect=expect):
                with Image.open(tile) as im:
                    im = im.convert("RGBA")
                paint(im)
                im.save(tile)
                try:
                    errs = self.check()
                    self.assertTrue(any(expect in e for e in errs), "%s: %s" % (expect, errs))
                finally:
                    with open(tile, "wb") as f:
                        f.write(backup)

    def test_missing_tile_is_found(self):
        os.remove(self.path("images/foreground-2.png"))
        self.assertTrue(any("foreground tiles" in e for e in self.check()))


if __name__ == "__main__":
    testlib.run()
