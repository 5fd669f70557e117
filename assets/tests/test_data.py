#!/usr/bin/python3
"""The level list, the strings and the awards bundle hold every key the game reads."""

import json
import os
import unittest

import testlib
from testlib import common, res

UI_KEYS = ["tvl_swipe_to_scroll", "tvl_mulligan_first_shot", "tvl_mulligan_twice", "tvl_purchase_max_reached",
           "tvl_purchase_not_enough", "tvl_tour_score", "tvl_9_holes_par", "tvl_best_score",
           "tvl_score_overall_par_label", "tvl_score_even", "tvl_saving_score"]
# Courses the award and tip rules name, with the names their award texts use.
NAMED_WORLDS = {2: "Dapper Dunes", 3: "Moon Base", 4: "The Slew", 5: "Funky Town", 11: "Ice Flows",
                13: "Purple Haze", 15: None, 16: None, 26: "The Woods", 28: "The Graveyard", 29: "The Temple",
                30: "Tropics", 31: "Key Lime Links", 32: "Parkland", 33: None, 34: "Haunted Hills",
                35: "Parkland 2"}
POWER_NAMES = {"0": "Mulligan", "1": "Sticky Ball", "2": "Super Shot", "3": "Hazard Swap", "5": "Nitro",
               "6": "Ice Ball", "7": "Air Brakes"}


class LevelListAndStrings(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = common.read_plist(res("Levels.plist"))
        cls.strings = testlib.read_strings_xml(res("strings.xml"))
        cls.awards = common.load_awards()

    def worlds(self):
        return [w for g in range(3) for w in self.levels["LevelGroup%d" % g]]

    def test_three_packs_and_no_others(self):
        for g in range(3):
            self.assertTrue(self.levels.get("LevelGroup%d" % g), "LevelGroup%d missing or empty" % g)
        for g in range(3, 10):
            self.assertNotIn("LevelGroup%d" % g, self.levels)
        ws = self.worlds()
        self.assertEqual(len(ws), len(set(ws)), "a world is listed twice")
        self.assertGreaterEqual(len(ws), 10)

    def test_named_courses_exist_with_their_names(self):
        numbers = {int(w[5:]) for w in self.worlds()}
        for n, title in NAMED_WORLDS.items():
            self.assertIn(n, numbers, "World%d missing" % n)
            key = self.levels["World%dName" % n]
            self.assertIn(key, self.strings, "World%d name key %s has no text" % (n, key))
            if title:
                self.assertEqual(self.strings[key], title)

    def test_every_hole_has_a_par(self):
        for w in self.worlds():
            self.assertIn(w + "Name", self.levels)
            for n in range(1, 10):
                par = self.levels.get("%s/Level%d/Par" % (w, n))
                self.assertIsNotNone(par, "%s/Level%d has no par" % (w, n))
                self.assertTrue(par.isdigit() and 2 <= int(par) <= 7, "%s/Level%d par %r" % (w, n, par))

    def test_songs_exist(self):
        for w in self.worlds():
            song = self.levels.get(w + "Song")
            if song:
                self.assertTrue(os.path.isfile(res(song)), "%s song %s missing" % (w, song))

    def test_power_catalogue(self):
        powers = self.levels["Powers"]
        self.assertEqual(powers[0], "0", "the mulligan comes first")
        self.assertNotIn("4", powers)
        for t in powers:
            for suffix in ("Name", "Desc", "UnlockDesc"):
                key = self.levels.get("Power%s%s" % (t, suffix))
                self.assertIn(key, self.strings, "Power%s%s" % (t, suffix))
                self.assertTrue(self.strings[key].strip())
            self.assertEqual(self.strings[self.levels["Power%sName" % t]], POWER_NAMES[t])

    def test_award_list_and_rewards(self):
        listed = self.levels["Achievements"]
        self.assertEqual(listed, [a.number for a in self.awards])
        self.assertEqual(len(listed), 39)
        for a in listed:
            self.assertTrue(self.levels[a].isdigit() and int(self.levels[a]) > 0)

    def test_ui_texts(self):
        for k in UI_KEYS:
            self.assertTrue(self.strings.get(k, "").strip(), k)

    def test_strings_file_reads_as_the_game_reads_it(self):
        # no nested elements and no backslashes other than the escaped apostrophe
        raw = open(res("strings.xml"), encoding="utf-8").read()
        self.assertNotIn("\\", raw.replace("\\'", ""))


class AwardsBundle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = common.read_conf(testlib.ARGS.service_conf, "award_prefix")
        cls.awards = common.load_awards()
        base = os.path.join(testlib.ARGS.social, "SCAwards.bundle")
        with open(os.path.join(base, "Info.json"), encoding="utf-8") as f:
            cls.info = json.load(f)
        with open(os.path.join(base, "en.lproj", "Localizable.strings"), encoding="utf-8") as f:
            cls.strings = testlib.parse_strings_file(f.read())

    def test_info_lists_all_awards(self):
        self.assertIsInstance(self.info.get("achievable_list_identifier"), str)
        ids = [a["identifier"] for a in self.info["awards"]]
        self.assertEqual(ids, ["%s.%s" % (self.prefix, a.short) for a in self.awards])
        self.assertEqual(len(set(ids)), 39)
        for a in self.info["awards"]:
            self.assertIsInstance(a["rewardMoney"]["amount"], int)
            self.assertIsInstance(a["rewardMoney"]["currency"], str)
            self.assertEqual((a["counterMin"], a["counterRange"]), (0, 1))

    def test_titles_and_descriptions(self):
        entries = dict(self.strings)
        for a in self.awards:
            ident = "%s.%s" % (self.prefix, a.short)
            self.assertEqual(entries.get("Award.%s.title" % ident), a.title)
            self.assertEqual(entries.get("Award.%s.description" % ident), a.description)
        self.assertEqual(entries["Award.%s.hardcore.title" % self.prefix], " Wowza, Hardcore")

    def test_strings_parser_rejects_bad_syntax(self):
        # the parser used above must not accept what the client would refuse
        for bad in ['"a" = "b"', '"a" = two words;', '"a = "b";', 'a = "b\\']:
            with self.assertRaises(ValueError, msg=bad):
                testlib.parse_strings_file(bad)
        self.assertEqual(testlib.parse_strings_file('/* c */ "k" = "v"; // x\nk2;'), [("k", "v"), ("k2", None)])


if __name__ == "__main__":
    testlib.run()
