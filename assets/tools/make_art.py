#!/usr/bin/python3
"""Draws one family of pictures as SVG and rasterises it with rsvg-convert.

    make_art.py --family NAME --frames DIR --files RESOURCES --work DIR [--rsvg PATH]
    make_art.py --families        prints the family names
    make_art.py --frame-names     prints the names of the sheet's frames
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "art"))
import pictures  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--family")
    ap.add_argument("--frames")
    ap.add_argument("--files")
    ap.add_argument("--work")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--stamp")
    ap.add_argument("--families", action="store_true")
    ap.add_argument("--frame-names", action="store_true")
    a = ap.parse_args()
    if a.families:
        print(" ".join(pictures.families()))
        return
    if a.frame_names:
        print("\n".join(n for n, (place, fam, fn) in sorted(pictures.PICTURES.items()) if place in ("frame", "both")))
        return
    work = os.path.join(a.work, a.family)
    os.makedirs(work, exist_ok=True)
    for name, (place, fam, fn) in sorted(pictures.PICTURES.items()):
        if fam != a.family:
            continue
        svg = os.path.join(work, name[:-4] + ".svg")
        with open(svg, "w", encoding="utf-8") as f:
            f.write(fn())
        outs = []
        if place in ("frame", "both"):
            outs.append(os.path.join(a.frames, name))
        if place in ("file", "both"):
            outs.append(os.path.join(a.files, name))
        for out in outs:
            os.makedirs(os.path.dirname(out), exist_ok=True)
            subprocess.run([a.rsvg, "-f", "png", "-o", out + ".tmp", svg], check=True)
            os.replace(out + ".tmp", out)
    if a.stamp:
        with open(a.stamp, "w") as f:
            f.write("ok\n")


if __name__ == "__main__":
    main()
