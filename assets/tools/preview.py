#!/usr/bin/python3
"""Draws a whole hole (backdrop, hazards, terrain tiles, objects) into one PNG
for a person to look at: preview.py RESOURCES World32 Level3 out.png"""
import os
import re
import sys

from PIL import Image, ImageDraw


def main():
    res, world, level, out = sys.argv[1:5]
    folder = os.path.join(res, world, level)
    dyn = open(os.path.join(folder, level + "-dynamic.level")).read()
    width = int(re.search(r"WIDTH\{(\d+)", dyn).group(1))
    tiles = []
    m = 0
    while os.path.exists(os.path.join(folder, "images", "foreground-%d.png" % m)):
        tiles.append(Image.open(os.path.join(folder, "images", "foreground-%d.png" % m)).convert("RGBA"))
        m += 1
    W = 512 * len(tiles)
    img = Image.new("RGBA", (W, 512))
    bg = Image.open(os.path.join(res, world, "Background.png")).convert("RGBA")
    for x in range(0, W, 512):
        img.paste(bg, (x, 0))
    d = ImageDraw.Draw(img)
    def nums(s):
        # the numbers inside the braces (a name like SUPER1 carries a digit of its own)
        return [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", s[s.find("{"):])]
    for line in dyn.splitlines():
        v = nums(line)
        if line.startswith("WATER") or line.startswith("SAND"):
            x, y, h, w = v
            d.rectangle((x, y - h, x + w, y), fill=(40, 110, 220, 255) if line.startswith("WATER") else (230, 200, 120, 255))
    for i, t in enumerate(tiles):
        img.alpha_composite(t, (512 * i, 0))
    d = ImageDraw.Draw(img)
    for line in dyn.splitlines():
        v = nums(line)
        if line.startswith("START"):
            x, y = v
            d.ellipse((x - 3.5, y - 3.5, x + 3.5, y + 3.5), fill="white", outline="black")
        elif line.startswith("FLAG"):
            x, y = v
            d.line((x, y, x, y - 40), fill="black", width=2)
            d.polygon([(x, y - 40), (x + 18, y - 34), (x, y - 28)], fill="red")
        elif line.startswith("GREEN"):
            x, y, h, w = v
            d.rectangle((x, y - h, x + w, y), outline=(255, 255, 0, 255))
        elif line.startswith("POWER"):
            x, y, val = v
            d.ellipse((x - 12, y - 12, x + 12, y + 12), outline="yellow" if val < 0 else "red", width=2)
            d.text((x - 6, y - 6), "%+d" % val, fill="black")
        elif line.startswith("SUPER1"):
            x, y, n = v
            d.ellipse((x - 14, y - 14, x + 14, y + 14), outline="magenta", width=1)
        elif line.startswith("TORCH"):
            x, y = v
            d.ellipse((x - 5, y - 8, x + 5, y + 2), fill="orange")
    d.line((width, 0, width, 512), fill="red", width=1)
    img.convert("RGB").save(out)


main()
