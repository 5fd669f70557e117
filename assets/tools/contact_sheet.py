#!/usr/bin/python3
"""Draws every frame of the main sprite sheet with its name into one PNG, for a
person to look at.

    contact_sheet.py --resources RESOURCES --out contact-sheet.png [--files]
With --files the image files of the art and the course backdrops follow the frames.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

CELL_W, CELL_H, LABEL = 200, 150, 18


def checker(w, h):
    img = Image.new("RGBA", (w, h), (200, 200, 200, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, 10):
        for x in range(0, w, 10):
            if (x // 10 + y // 10) % 2:
                d.rectangle((x, y, x + 9, y + 9), fill=(235, 235, 235, 255))
    return img


def cells(items, title, font, cols=10):
    rows = (len(items) + cols - 1) // cols
    img = Image.new("RGBA", (cols * CELL_W, rows * CELL_H + 40), (255, 255, 255, 255))
    d = ImageDraw.Draw(img)
    d.text((8, 8), title, fill=(0, 0, 0, 255), font=font)
    for i, (name, pic) in enumerate(items):
        cx, cy = (i % cols) * CELL_W, (i // cols) * CELL_H + 40
        box_w, box_h = CELL_W - 10, CELL_H - LABEL - 10
        bg = checker(box_w, box_h)
        p = pic.copy()
        p.thumbnail((box_w, box_h))
        bg.alpha_composite(p, ((box_w - p.width) // 2, (box_h - p.height) // 2))
        img.paste(bg, (cx + 5, cy + 5))
        label = "%s %dx%d" % (name, pic.width, pic.height)
        d.text((cx + 5, cy + CELL_H - LABEL - 2), label[:30], fill=(0, 0, 0, 255), font=font)
    return img


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--files", action="store_true")
    a = ap.parse_args()
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12)
    except OSError:
        font = ImageFont.load_default()
    plist = common.read_plist(os.path.join(a.resources, "MainSpriteSheet-hd.plist"))
    sheet = Image.open(os.path.join(a.resources, plist["metadata"]["textureFileName"])).convert("RGBA")
    items = []
    for name in sorted(plist["frames"], key=str.lower):
        nums = [int(v) for v in plist["frames"][name]["frame"].replace("{", "").replace("}", "").split(",")]
        x, y, w, h = nums
        items.append((name, sheet.crop((x, y, x + w, y + h))))
    parts = [cells(items, "MainSpriteSheet.png: %d frames" % len(items), font)]
    if a.files:
        sys.path.insert(0, os.path.join(common.ASSETS, "art"))
        import pictures
        files = []
        for name, (place, fam, fn) in sorted(pictures.PICTURES.items(), key=lambda kv: (kv[1][1], kv[0].lower())):
            if place in ("file", "both") and os.path.exists(os.path.join(a.resources, name)):
                files.append((name, Image.open(os.path.join(a.resources, name)).convert("RGBA")))
        parts.append(cells(files, "Image files", font))
        levels = common.read_plist(os.path.join(a.resources, "Levels.plist"))
        backdrops = []
        for g in range(3):
            for world in levels.get("LevelGroup%d" % g, []):
                path = os.path.join(a.resources, world, "Background.png")
                if os.path.exists(path):
                    backdrops.append((world + "/Background.png", Image.open(path).convert("RGBA")))
        parts.append(cells(backdrops, "Course backdrops", font))
    W = max(p.width for p in parts)
    out = Image.new("RGB", (W, sum(p.height for p in parts)), "white")
    y = 0
    for p in parts:
        out.paste(p, (0, y))
        y += p.height
    out.save(a.out)


if __name__ == "__main__":
    main()
