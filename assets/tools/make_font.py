#!/usr/bin/python3
"""Rasterises a TrueType/OpenType face into a bitmap font (text .fnt + one page PNG).

    make_font.py --ttf FACE --size PX --outline PX --fnt OUT.fnt --page NAME.png
                 --texts FILE [--texts FILE ...]
The font holds printable ASCII and every other character found in the text files.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402


def charset(files):
    chars = set(chr(c) for c in range(32, 127))
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if path.endswith(".xml"):
            import html
            text = html.unescape(text)
        for ch in text:
            if ord(ch) >= 32 and ch not in "\x7f":
                chars.add(ch)
    return sorted(chars)


def build(ttf, size, outline, chars, page_name):
    font = ImageFont.truetype(ttf, size)
    ascent, descent = font.getmetrics()
    pad = 2
    glyphs = []
    for ch in chars:
        l, t, r, b = font.getbbox(ch, anchor="ls", stroke_width=outline)
        adv = font.getlength(ch)
        w, h = max(0, r - l), max(0, b - t)
        glyphs.append(dict(ch=ch, l=l, t=t, w=w, h=h, adv=adv))
    # shelf packing into a power-of-two page
    page_w = 512 if size < 32 else 1024
    x = y = pad
    shelf = 0
    for g in sorted(glyphs, key=lambda g: -g["h"]):
        if x + g["w"] + pad > page_w:
            x, y, shelf = pad, y + shelf + pad, 0
        g["x"], g["y"] = x, y
        x += g["w"] + pad
        shelf = max(shelf, g["h"])
    page_h = 1
    while page_h < y + shelf + pad:
        page_h *= 2
    page = Image.new("RGBA", (page_w, page_h), (255, 255, 255, 0))
    d = ImageDraw.Draw(page)
    for g in glyphs:
        if g["w"] and g["h"]:
            d.text((g["x"] - g["l"], g["y"] - g["t"]), g["ch"], font=font, anchor="ls", fill=(255, 255, 255, 255),
                   stroke_width=outline, stroke_fill=(40, 28, 20, 255))
    base = ascent + outline
    line_h = ascent + descent + 2 * outline
    lines = ['info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=%d,%d outline=%d' % (font.getname()[0].replace(' ', ''), size, pad, pad, outline),
             "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_h, base, page_w, page_h),
             'page id=0 file="%s"' % page_name,
             "chars count=%d" % len(glyphs)]
    for g in glyphs:
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(g["ch"]), g["x"], g["y"], g["w"], g["h"], g["l"], base + g["t"],
                        round(g["adv"]) + outline))
    kerns = []
    letters = [c for c in chars if c.isalnum() or c in ".,'"]
    for a in letters:
        for b in letters:
            k = round(font.getlength(a + b) - font.getlength(a) - font.getlength(b))
            if k:
                kerns.append((a, b, k))
    lines.append("kernings count=%d" % len(kerns))
    for a, b, k in kerns:
        lines.append("kerning first=%d second=%d amount=%d" % (ord(a), ord(b), k))
    return "\n".join(lines) + "\n", page


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ttf", required=True)
    ap.add_argument("--size", type=int, required=True)
    ap.add_argument("--outline", type=int, default=2)
    ap.add_argument("--fnt", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--texts", action="append", default=[])
    a = ap.parse_args()
    text, page = build(a.ttf, a.size, a.outline, charset(a.texts), a.page)
    page.save(os.path.join(os.path.dirname(a.fnt), a.page))
    common.write_if_changed(a.fnt, text)


if __name__ == "__main__":
    main()
