#!/usr/bin/python3
"""Every asset name of the manifest (assets/manifest.txt) resolves in the generated
resources: frames in the sheet, files, fonts with every glyph the texts need,
sounds that decode without clipping, particle files with the fields they need."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import wave

from PIL import Image, ImageFont

import testlib
from testlib import common, res


def load_manifest(levels):
    worlds = [w for g in range(3) for w in levels["LevelGroup%d" % g]]
    expand = {
        "{world}": worlds,
        "{k}": [w[5:] for w in worlds],
        "{t}": levels["Powers"],
        "{u}": [t for t in levels["Powers"] if t != "0"],
        "{award}": None,
    }
    out = []
    with open(os.path.join(testlib.ARGS.source, "manifest.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            kind, name = line.split()
            if "{award}" in name:
                out += [(kind, a.picture) for a in common.load_awards()]
                continue
            names = [name]
            for key, values in expand.items():
                if key in name and values is not None:
                    names = [n.replace(key, v) for n in names for v in values]
            out += [(kind, n) for n in names]
    return out


def rect_of(text):
    return [int(float(v)) for v in re.findall(r"-?\d+(?:\.\d+)?", text)]


def parse_fnt(path):
    info = {"chars": {}, "pages": {}}
    with open(path, encoding="utf-8") as f:
        for line in f:
            tag, _, rest = line.strip().partition(" ")
            fields = dict((k, v.strip('"')) for k, v in re.findall(r'(\w+)=("[^"]*"|\S+)', rest))
            if tag == "common":
                info["common"] = {k: int(v) for k, v in fields.items()}
            elif tag == "page":
                info["pages"][int(fields["id"])] = fields["file"]
            elif tag == "char":
                info["chars"][int(fields["id"])] = {k: int(v) for k, v in fields.items()}
            elif tag == "chars":
                info["count"] = int(fields["count"])
    return info


class Manifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = common.read_plist(res("Levels.plist"))
        cls.entries = load_manifest(cls.levels)
        cls.sheet = common.read_plist(res("MainSpriteSheet-hd.plist"))

    def names(self, *kinds):
        return [n for k, n in self.entries if k in kinds]

    def test_sheet_plists_and_texture(self):
        with open(res("MainSpriteSheet-hd.plist"), "rb") as a, open(res("MainSpriteSheet.plist"), "rb") as b:
            self.assertEqual(a.read(), b.read(), "the two sheet plists differ")
        meta = self.sheet["metadata"]
        self.assertEqual(meta["textureFileName"], "MainSpriteSheet.png")
        with Image.open(res("MainSpriteSheet.png")) as im:
            W, H = im.size
            self.assertEqual(im.mode, "RGBA")
        self.assertLessEqual(max(W, H), 2048)
        self.assertEqual(rect_of(meta["size"]), [W, H])
        boxes = []
        for name, fr in self.sheet["frames"].items():
            x, y, w, h = rect_of(fr["frame"])
            self.assertTrue(w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= W and y + h <= H, name)
            self.assertIs(fr["rotated"], False, name)
            self.assertEqual(rect_of(fr["sourceSize"]), [w, h], name + " is trimmed")
            self.assertEqual(rect_of(fr["offset"]), [0, 0], name)
            boxes.append((x, y, w, h, name))
        boxes.sort()
        for i, (x, y, w, h, n) in enumerate(boxes):
            for x2, y2, w2, h2, n2 in boxes[i + 1:]:
                if x2 >= x + w:
                    break
                self.assertFalse(y2 < y + h and y < y2 + h2, "%s overlaps %s" % (n, n2))

    def test_every_frame_resolves(self):
        missing = [n for n in self.names("frame", "both") if n not in self.sheet["frames"]]
        self.assertEqual(missing, [])

    def test_every_file_resolves(self):
        for n in self.names("file", "both"):
            with self.subTest(name=n):
                self.assertTrue(os.path.isfile(res(n)), n + " missing")
                with Image.open(res(n)) as im:
                    im.verify()
        for n in self.names("data"):
            self.assertTrue(os.path.isfile(res(n)), n + " missing")
        for n in self.names("social"):
            self.assertTrue(os.path.isfile(os.path.join(testlib.ARGS.social, n)), n + " missing")

    def test_pictures_that_must_share_a_size(self):
        def size(n):
            with Image.open(res(n)) as im:
                return im.size
        groups = [
            [a.picture for a in common.load_awards()] + ["Achievement.png", "AchievementUnknown.png"],
            ["filter-off.png", "filter-on.png"],
            ["Power%sScreenUnlocked.png" % t for t in self.levels["Powers"] if t != "0"],
        ]
        for g in groups:
            self.assertEqual(len({size(n) for n in g}), 1, g)

    def test_backdrops_tile_and_are_opaque(self):
        for n in ["HomeBg.png"] + [w + "/Background.png" for g in range(3) for w in self.levels["LevelGroup%d" % g]]:
            with Image.open(res(n)) as im:
                if n != "HomeBg.png":
                    self.assertEqual(im.size, (512, 512), n)
                self.assertTrue(im.mode == "RGB" or im.getchannel("A").getextrema()[0] == 255, n + " has transparency")

    def test_hazard_pictures_cover_every_area(self):
        widest = {"WATER": 0, "SAND": 0}
        deepest = {"WATER": 0, "SAND": 0}
        values = set()
        for g in range(3):
            for w in self.levels["LevelGroup%d" % g]:
                for n in range(1, 10):
                    with open(res(w, "Level%d" % n, "Level%d-dynamic.level" % n), encoding="ascii") as f:
                        for line in f:
                            m = re.match(r"^(WATER|SAND)\{[^:]*:([\d.]+)/([\d.]+)\}", line)
                            if m:
                                widest[m.group(1)] = max(widest[m.group(1)], float(m.group(3)))
                                deepest[m.group(1)] = max(deepest[m.group(1)], float(m.group(2)))
                            m = re.match(r"^POWER\{[^:]*:(-?\d+)\}", line)
                            if m:
                                values.add(int(m.group(1)))
        # shown at half scale, water scrolling by up to 22 px, 10 px above the area
        for pic, kind, scroll in (("Water.png", "WATER", 22), ("WaterDark.png", "WATER", 22), ("Ice.png", "WATER", 0),
                                  ("Sand.png", "SAND", 0), ("Sand.png", "WATER", 0)):
            with Image.open(res(pic)) as im:
                self.assertGreaterEqual(im.width, 2 * (widest[kind] + scroll), pic)
                self.assertGreaterEqual(im.height, 2 * (deepest[kind] + 10), pic)
        # every bubble value used has its label frame
        for v in values:
            label = "bonusBad%d.png" % v if v > 0 else "bonus%d.png" % -v
            self.assertIn(label, self.sheet["frames"], "bubble value %d" % v)

    def test_fonts_have_every_glyph(self):
        texts = ""
        strings = testlib.read_strings_xml(res("strings.xml"))
        texts += "".join(strings.values())
        with open(os.path.join(testlib.ARGS.source, "data", "fixed_texts.txt"), encoding="utf-8") as f:
            texts += "".join(l for l in f if not l.startswith("#")).replace("\\n", "")
        for a in common.load_awards():
            texts += a.title + a.description
        needed = {ord(c) for c in texts if c not in "\r\n"} | set(range(32, 127))
        for n in self.names("font"):
            with self.subTest(font=n):
                fnt = parse_fnt(res(n))
                self.assertEqual(fnt["count"], len(fnt["chars"]))
                self.assertEqual(sorted(needed - set(fnt["chars"])), [])
                page = res(os.path.dirname(n), fnt["pages"][0])
                with Image.open(page) as im:
                    self.assertEqual(im.size, (fnt["common"]["scaleW"], fnt["common"]["scaleH"]))
                for cid, c in fnt["chars"].items():
                    self.assertTrue(c["x"] + c["width"] <= im.width and c["y"] + c["height"] <= im.height, chr(cid))
                    self.assertGreater(c["xadvance"], 0, chr(cid))
        self.assertEqual(parse_fnt(res("schoolhouse-hd.fnt"))["pages"][0], "schoolhouse_0.png")

    def test_truetype_face(self):
        for n in self.names("ttf"):
            font = ImageFont.truetype(res(n), 40)
            self.assertGreater(font.getlength("Hello World"), 100)
            self.assertGreater(font.getlength("\u00e9\u00fc\u00df"), 20)

    def test_sounds_decode_without_clipping(self):
        tmp = tempfile.mkdtemp(prefix="assets-sound-")
        try:
            for kind, n in self.entries:
                if kind not in ("sound", "music"):
                    continue
                songs = [n]
                if kind == "music":
                    songs += sorted({v for k, v in self.levels.items() if k.endswith("Song")})
                for s in songs:
                    with self.subTest(sound=s):
                        wav = os.path.join(tmp, "out.wav")
                        subprocess.run(["oggdec", "-Q", "-o", wav, res(s)], check=True)
                        with wave.open(wav) as w:
                            frames = w.readframes(w.getnframes())
                            secs = w.getnframes() / w.getframerate()
                        import array
                        pcm = array.array("h", frames)
                        peak = max(abs(v) for v in pcm)
                        self.assertLess(peak, 32000, s + " clips")
                        self.assertGreater(peak, 3000, s + " is silent")
                        if kind == "sound":
                            self.assertLess(secs, 4.0, s)
                        else:
                            self.assertGreater(secs, 8.0, s)
        finally:
            shutil.rmtree(tmp)

    def test_particle_files(self):
        base_keys = ["maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "emitterType",
                     "angle", "angleVariance", "speed", "speedVariance", "gravityx", "gravityy", "sourcePositionx",
                     "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "startParticleSize",
                     "startParticleSizeVariance", "finishParticleSize", "blendFuncSource", "blendFuncDestination",
                     "textureFileName"] + ["%sColor%s%s" % (p, v, c) for p in ("start", "finish") for v in ("", "Variance")
                                           for c in ("Red", "Green", "Blue", "Alpha")]
        trails = {"sticky.plist", "supershot.plist", "nitro.plist", "ice.plist", "brakes.plist", "fullstrength.plist",
                  "torch.plist", "ice-flow.plist"}
        bursts = {"nitroburst.plist", "incup.plist"}
        names = self.names("particle")
        self.assertEqual(set(names), trails | bursts)
        for n in names:
            with self.subTest(particle=n):
                d = common.read_plist(res(n))
                for k in base_keys:
                    self.assertIn(k, d)
                self.assertTrue(os.path.isfile(res(d["textureFileName"])))
                self.assertIn((d["blendFuncSource"], d["blendFuncDestination"]), [(770, 771), (770, 1)])
                self.assertGreater(d["maxParticles"], 0)
                self.assertGreater(d["particleLifespan"], 0)
                if n in trails:
                    self.assertEqual(d["duration"], -1)
                else:
                    self.assertTrue(0 < d["duration"] <= 1.0)
        full = common.read_plist(res("fullstrength.plist"))
        for k in ("startParticleSize", "startParticleSizeVariance", "speed", "speedVariance"):
            self.assertNotEqual(full[k], 0, k)
        flow = common.read_plist(res("ice-flow.plist"))
        self.assertLess(flow["particleLifespan"] + flow["particleLifespanVariance"], 2.7)
        self.assertLess(flow["sourcePositionVariancey"], 5)


if __name__ == "__main__":
    testlib.run()
