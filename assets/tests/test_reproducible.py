#!/usr/bin/python3
"""The generators give the same bytes every time: a sample of every kind of output
is made again in a fresh folder and compared with what the build wrote."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import testlib
from testlib import res

TOOLS = os.path.join(os.path.dirname(testlib.HERE), "tools")


def tool(name, *args):
    subprocess.run([sys.executable, os.path.join(TOOLS, name)] + [str(a) for a in args], check=True)


class Rebuild(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="assets-rebuild-")
        self.out = os.path.join(self.tmp, "res")
        os.makedirs(self.out)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def assertSameFiles(self, made, built, names):
        self.assertTrue(names, "nothing was generated")
        differ = [n for n in names if not filecmp.cmp(os.path.join(made, n), os.path.join(built, n), shallow=False)]
        self.assertEqual(differ, [], "generated again, these differ from the build's")

    def files_under(self, folder):
        return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)

    def test_courses(self):
        # one hand-shaped course and one from the generator
        for world in ("World32", "World13"):
            tool("levelc.py", "--world", world, "--out", self.out, "--stamp", os.path.join(self.tmp, "stamp"))
        self.assertSameFiles(self.out, res(), self.files_under(self.out))

    def test_sounds(self):
        names = ["Hit.ogg", "Applause.ogg", "World32Song.ogg"]
        tool("make_sounds.py", "--out", self.out, "--work", os.path.join(self.tmp, "w"),
             "--oggenc", testlib.ARGS.oggenc, "--oggdec", testlib.ARGS.oggdec, *names)
        self.assertSameFiles(self.out, res(), names)

    def test_pictures_and_sheet(self):
        frames = os.path.join(self.tmp, "frames")
        for family in ("golfer", "awards", "worlds"):
            tool("make_art.py", "--family", family, "--frames", frames, "--files", self.out,
                 "--work", os.path.join(self.tmp, "svg"), "--rsvg", testlib.ARGS.rsvg)
        built_frames = os.path.join(testlib.ARGS.work, "frames")
        self.assertSameFiles(frames, built_frames, self.files_under(frames))
        self.assertSameFiles(self.out, res(), self.files_under(self.out))
        sheet = os.path.join(self.tmp, "sheet")
        os.makedirs(sheet)
        tool("pack_sheet.py", "--frames", built_frames, "--out", sheet)
        self.assertSameFiles(sheet, res(), ["MainSpriteSheet.png", "MainSpriteSheet-hd.plist", "MainSpriteSheet.plist"])

    def test_data_particles_and_font(self):
        social = os.path.join(self.tmp, "social")
        tool("make_data.py", "--resources", self.out, "--social", social, "--service-conf", testlib.ARGS.service_conf)
        tool("make_particles.py", "--out", self.out)
        src = testlib.ARGS.source
        tool("make_font.py", "--ttf", testlib.ARGS.font_face, "--size", 40, "--outline", 3,
             "--fnt", os.path.join(self.out, "schoolhouse.fnt"), "--page", "schoolhouse-low_0.png",
             "--texts", res("strings.xml"), "--texts", os.path.join(src, "data", "fixed_texts.txt"),
             "--texts", os.path.join(src, "data", "awards.txt"))
        self.assertSameFiles(self.out, res(), self.files_under(self.out))
        self.assertSameFiles(social, testlib.ARGS.social, self.files_under(social))


if __name__ == "__main__":
    testlib.run()
