#!/usr/bin/python3
"""Every hole of every course in the level list is there, follows the level format
and gives the award and tip rules a course they can be earned on."""

import os
import re
import unittest

import testlib  # noqa: F401  (sets the tool path)
import levelcheck  # noqa: E402
from testlib import common, res

# Holes that an award asks to be finished in one stroke.
ACE_HOLES = [("World3", 1), ("World11", 2), ("World13", 6), ("World26", 8), ("World30", 4), ("World31", 3),
             ("World34", 7)] + [("World32", n) for n in range(1, 10)]
FULL_SHOT_REACH = 1150   # px a full swing carries on flat ground, with room to spare


def objects(world, n):
    path = res(world, "Level%d" % n, "Level%d-dynamic.level" % n)
    out = {}
    with open(path, encoding="ascii", newline="") as f:
        text = f.read()
    for line in text.split("\r\n"):
        m = re.match(r"^([A-Z0-9]+)\{(.*)\}$", line)
        if m:
            out.setdefault(m.group(1), []).append([float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", m.group(2))])
    return out


class Courses(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = common.read_plist(res("Levels.plist"))
        cls.worlds = [w for g in range(3) for w in cls.levels["LevelGroup%d" % g]]

    def test_every_hole_passes_the_format_check(self):
        problems = []
        for w in self.worlds:
            for n in range(1, 10):
                problems += levelcheck.check_hole(testlib.ARGS.resources, w, "Level%d" % n)
            self.assertTrue(os.path.isfile(res(w, "Background.png")), w + " has no backdrop")
        self.assertEqual(problems, [])

    def test_no_tenth_hole(self):
        for w in self.worlds:
            self.assertFalse(os.path.exists(res(w, "Level10")), w)

    def test_ace_holes_are_in_reach(self):
        for w, n in ACE_HOLES:
            o = objects(w, n)
            d = abs(o["FLAG"][0][0] - o["START"][0][0])
            self.assertLess(d, FULL_SHOT_REACH, "%s/Level%d: cup %d px away" % (w, n, d))

    def test_holes_that_need_a_score_of_zero_or_less(self):
        # two strokes plus the bonuses must reach 0 (World13/Level7) or below (World28/Level3, after an ace)
        for w, n in (("World13", 7), ("World28", 3)):
            bonus = sum(v for x, y, v in objects(w, n).get("POWER", []) if v < 0)
            self.assertLessEqual(bonus, -2, "%s/Level%d bonus %d" % (w, n, bonus))

    def test_temple_hole_has_six_waters(self):
        self.assertGreaterEqual(len(objects("World29", 3).get("WATER", [])), 6)

    def test_hazards_the_award_texts_name(self):
        def has(w, kind):
            return any(objects(w, n).get(kind) for n in range(1, 10))
        for w in ("World4", "World11", "World15", "World5", "World34", "World35"):
            self.assertTrue(has(w, "WATER"), w + " has no water")
        self.assertTrue(has("World4", "SAND"), "The Slew has no sand trap")

    def test_hidden_egg_seven_and_a_long_green(self):
        eggs = [int(e[2]) for w in self.worlds for n in range(1, 10) for e in objects(w, n).get("SUPER1", [])]
        self.assertIn(7, eggs)
        longest = 0
        for w in self.worlds:
            for n in range(1, 10):
                o = objects(w, n)
                fx = o["FLAG"][0][0]
                for gx, gy, gh, gw in o["GREEN"]:
                    longest = max(longest, fx - gx, gx + gw - fx)
        self.assertGreater(longest, 205, "no green allows a putt from more than 20.5 m")

    def test_level_caps_are_listed_holes(self):
        for k in self.levels:
            if k.endswith("/LevelCap"):
                w, lvl, _ = k.split("/")
                self.assertIn(w, self.worlds)
                self.assertTrue(os.path.isdir(res(w, lvl)))


if __name__ == "__main__":
    testlib.run()
