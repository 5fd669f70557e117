#!/usr/bin/python3
"""Packs the frame pictures into the main sprite sheet and writes its property lists.

    pack_sheet.py --frames DIR --out RESOURCES
Frames are neither rotated nor trimmed; both plists are identical and name
MainSpriteSheet.png as their texture.
"""

import argparse
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

MAX = 2048
PAD = 2


def pack(sizes, width):
    """Shelf packing, tallest first. Returns {name: (x, y)} and the used height."""
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    pos = {}
    x = y = PAD
    shelf = 0
    for n in order:
        w, h = sizes[n]
        if x + w + PAD > width:
            x, y, shelf = PAD, y + shelf + PAD, 0
        pos[n] = (x, y)
        x += w + PAD
        shelf = max(shelf, h)
    return pos, y + shelf + PAD


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--frames", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    sys.path.insert(0, os.path.join(common.ASSETS, "art"))
    import pictures
    names = sorted(n for n, (place, fam, fn) in pictures.PICTURES.items() if place in ("frame", "both"))
    images = {n: Image.open(os.path.join(a.frames, n)).convert("RGBA") for n in names}
    sizes = {n: im.size for n, im in images.items()}
    pos, used = pack(sizes, MAX)
    height = 256
    while height < used:
        height *= 2
    if height > MAX:
        sys.exit("pack_sheet: the frames need %d px, more than %d" % (used, MAX))
    sheet = Image.new("RGBA", (MAX, height), (0, 0, 0, 0))
    frames = {}
    for n in sorted(names):
        x, y = pos[n]
        w, h = sizes[n]
        sheet.paste(images[n], (x, y))
        frames[n] = {"frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h), "offset": "{0,0}", "rotated": False,
                     "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h), "sourceSize": "{%d,%d}" % (w, h)}
    meta = {"format": 2, "textureFileName": "MainSpriteSheet.png", "size": "{%d,%d}" % (MAX, height)}
    text = common.plist_text({"frames": frames, "metadata": meta})
    sheet.save(os.path.join(a.out, "MainSpriteSheet.png"))
    common.write_if_changed(os.path.join(a.out, "MainSpriteSheet-hd.plist"), text)
    common.write_if_changed(os.path.join(a.out, "MainSpriteSheet.plist"), text)


if __name__ == "__main__":
    main()
