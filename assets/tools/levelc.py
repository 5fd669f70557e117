#!/usr/bin/python3
"""Level compiler: turns hole descriptions into the game's level files.

    levelc.py --hole FILE.hole --out DIR --level Level1 [--theme parkland]
        compiles one hole into DIR/Level1-dynamic.level, DIR/Level1.level and
        DIR/images/foreground-<m>.png
    levelc.py --world World32 --out RESOURCES
        compiles every hole of a course of the course table (hand-shaped or
        generated) into RESOURCES/World32/Level<n>/ and draws the course's
        RESOURCES/World32/Background.png
"""

import argparse
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
import holes  # noqa: E402
from themes import THEMES  # noqa: E402

SS = 2  # supersampling of the tile art


def hole_for(world, n):
    if world.hand:
        path = os.path.join(common.ASSETS, "courses", world.name, "Level%d.hole" % n)
        with open(path, encoding="utf-8") as f:
            return holes.parse_hole(f.read(), "%s/Level%d" % (world.name, n))
    return holes.generate_hole(world, n)


def _rgb(hexs, a=255):
    hexs = hexs.lstrip("#")
    return (int(hexs[0:2], 16), int(hexs[2:4], 16), int(hexs[4:6], 16), a)


def _shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3]) + (c[3],)


def render_tiles(geo, theme, seed):
    """Terrain art of the whole band, cut into 512 x 512 tiles (left to right)."""
    t = THEMES[theme]
    W = geo.right
    S = SS
    img_w, img_h = W * S, holes.BAND * S

    def to_img(p):
        return (p[0] * S, (holes.BAND - p[1]) * S)

    mask = Image.new("L", (img_w, img_h), 0)
    md = ImageDraw.Draw(mask)
    for poly in geo.polygons:
        md.polygon([to_img(p) for p in poly], fill=255)
    # the cup is painted as a dark hole (the ball is drawn in front of it)
    cx, cl = geo.hole.cup, geo.cup_level
    cup_shape = [to_img((cx - holes.CUP_HALF_TOP, cl)), to_img((cx - holes.CUP_HALF_BOTTOM, cl - holes.CUP_DEPTH)),
                 to_img((cx + holes.CUP_HALF_BOTTOM, cl - holes.CUP_DEPTH)), to_img((cx + holes.CUP_HALF_TOP, cl))]
    md.polygon(cup_shape, fill=255)

    soil = _rgb(t["soil"])
    art = Image.new("RGBA", (img_w, img_h), soil)
    d = ImageDraw.Draw(art)
    rng = random.Random(seed)
    # soil speckles and stones
    for _ in range(int(W * 0.35)):
        x, y = rng.uniform(0, img_w), rng.uniform(0, img_h)
        r = rng.uniform(2, 7) * S / 2
        d.ellipse((x - r, y - r * 0.7, x + r, y + r * 0.7), fill=_rgb(t["soil2"]))
    for _ in range(int(W * 0.05)):
        x, y = rng.uniform(0, img_w), rng.uniform(0, img_h)
        r = rng.uniform(4, 10) * S / 2
        d.ellipse((x - r, y - r * 0.6, x + r, y + r * 0.6), fill=_rgb(t["rock"]), outline=_shade(_rgb(t["rock"]), 0.7), width=S)
    # darker soil deeper down: horizontal bands following the surface
    surf = geo.surface
    for depth, f in ((60, 0.9), (140, 0.8)):
        band = [to_img((x, geo.H(x) - depth)) for x in range(0, W + 1, 16)]
        poly = band + [(img_w, img_h), (0, img_h)]
        layer = Image.new("RGBA", (img_w, img_h), (0, 0, 0, 0))
        ImageDraw.Draw(layer).polygon(poly, fill=(0, 0, 0, int(255 * (1 - f))))
        art = Image.alpha_composite(art, layer)
    d = ImageDraw.Draw(art)

    # grass along the walkable surface, putting green in its colour, pit walls in rock
    def in_range(x, ranges):
        return any(a <= x <= b for a, b in ranges)
    pits = [(a, b) for a, b, lvl, dd, k in geo.pits]
    cup = geo.hole.cup
    g0, g1 = geo.hole.green
    grass, green, rock = _rgb(t["grass"]), _rgb(t["green"]), _rgb(t["rock"])
    for (x0, y0), (x1, y1) in zip(surf, surf[1:]):
        xm = (x0 + x1) / 2
        steep = abs(y1 - y0) > 1.6 * abs(x1 - x0)
        if in_range(xm, pits) or abs(xm - cup) < holes.CUP_HALF_TOP:
            col, width = rock, 6
        elif steep:
            col, width = _shade(grass, 0.8), 8
        else:
            col, width = (green if g0 <= xm <= g1 else grass), 16
        d.line([to_img((x0, y0)), to_img((x1, y1))], fill=col, width=width * S)
        d.ellipse(_disc(to_img((x1, y1)), width * S / 2), fill=col)
    # grass blades: short darker strokes just under the edge
    for x0, y0 in surf[::2]:
        if in_range(x0, pits) or g0 <= x0 <= g1:
            continue
        px, py = to_img((x0, y0))
        d.line([(px, py + 9 * S), (px + 2 * S, py + 3 * S)], fill=_shade(grass, 0.75), width=S)
    # platform edges
    for poly in geo.polygons[1:]:
        pts = [to_img(p) for p in poly]
        d.line(pts + pts[:1], fill=grass, width=10 * S)
    # the outline of the ground, then the cup: a dark hole
    for poly in geo.polygons:
        pts = [to_img(p) for p in poly]
        d.line(pts + pts[:1], fill=_shade(_rgb(t["soil"]), 0.45), width=3 * S)
    d.polygon(cup_shape, fill=(30, 22, 15, 255))

    art.putalpha(Image.composite(art.getchannel("A"), Image.new("L", art.size, 0), mask))
    art = Image.alpha_composite(art, _fringe(geo, t, S, to_img))

    # torch posts stand on the ground (in front of the sky, outside the terrain mask)
    post = Image.new("RGBA", (img_w, img_h), (0, 0, 0, 0))
    pd = ImageDraw.Draw(post)
    for (tx, ty) in geo.torch_points:
        base = geo.H(tx)
        x, y_top = to_img((tx, ty - 4))
        _, y_bot = to_img((tx, base - 3))
        pd.rectangle((x - 2.5 * S, y_top, x + 2.5 * S, y_bot), fill=(92, 58, 30, 255), outline=(50, 30, 12, 255), width=S)
        pd.polygon([(x - 7 * S, y_top), (x + 7 * S, y_top), (x + 4 * S, y_top + 7 * S), (x - 4 * S, y_top + 7 * S)],
                   fill=(120, 120, 130, 255), outline=(60, 60, 70, 255))
    art = Image.alpha_composite(art, post)

    art = art.resize((W, holes.BAND), Image.LANCZOS)
    tiles = []
    for i in range(geo.hole.across):
        tiles.append(art.crop((i * holes.TILE, 0, (i + 1) * holes.TILE, holes.BAND)))
    return tiles


FRINGE = 4.0   # px the grass stands above the edge the ball rolls on


def _fringe(geo, t, S, to_img):
    """Grass standing a few pixels above the walkable edges (the ground's surface and the
    tops of ledges). The ball is drawn 5 px above its body and the golfer stands at the
    ball's height, so this is where both meet the ground on screen. Pits and the cup
    keep their bare edges: the hazard pictures behind the tiles show there."""
    layer = Image.new("RGBA", (int(geo.right * S), holes.BAND * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    grass, green = _rgb(t["grass"]), _rgb(t["green"])
    g0, g1 = geo.hole.green
    cup = geo.hole.cup

    def bare(x):
        return abs(x - cup) < holes.CUP_HALF_TOP + 0.5 or any(a - 0.5 <= x <= b + 0.5 for a, b, _, _, _ in geo.pits)

    edges = list(zip(geo.surface, geo.surface[1:]))
    for poly in geo.polygons[1:]:
        # ledges are counter-clockwise (y up): their top edges run from right to left
        edges += [((q[0], q[1]), (p[0], p[1])) for p, q in zip(poly, poly[1:] + poly[:1]) if q[0] < p[0]]
    for (x0, y0), (x1, y1) in edges:
        if abs(y1 - y0) > 1.6 * abs(x1 - x0) or bare((x0 + x1) / 2):
            continue
        on_green = g0 <= (x0 + x1) / 2 <= g1
        col = green if on_green else grass
        n = max(1, int(abs(x1 - x0) / 1.5))
        top = []
        for i in range(n + 1):
            f = i / n
            x = x0 + (x1 - x0) * f
            wave = 0 if on_green else 0.7 * math.sin(x * math.pi / 3)
            top.append((x, y0 + (y1 - y0) * f + FRINGE + wave))
        # down over the ground's outline too, so the fringe's own top line is the edge seen
        pts = [to_img((x0, y0 - 2))] + [to_img(p) for p in top] + [to_img((x1, y1 - 2))]
        d.polygon(pts, fill=col)
        d.line([to_img(p) for p in top], fill=_shade(col, 0.55), width=S)
    return layer


def _disc(c, r):
    return (c[0] - r, c[1] - r, c[0] + r, c[1] + r)


def compile_hole(hole, out_dir, level, theme, seed=1):
    geo = holes.Geometry(hole)
    common.write_if_changed(os.path.join(out_dir, level + "-dynamic.level"), geo.dynamic_text())
    common.write_if_changed(os.path.join(out_dir, level + ".level"), geo.geometry_text())
    img_dir = os.path.join(out_dir, "images")
    os.makedirs(img_dir, exist_ok=True)
    for m, tile in enumerate(render_tiles(geo, theme, seed)):
        tile.save(os.path.join(img_dir, "foreground-%d.png" % m), optimize=False, compress_level=6)
    # no stale tiles beyond this hole's count
    m = hole.across
    while os.path.exists(os.path.join(img_dir, "foreground-%d.png" % m)):
        os.remove(os.path.join(img_dir, "foreground-%d.png" % m))
        m += 1
    return geo


def _wrap_ellipse(d, cx, cy, rx, ry, fill, size=512):
    for ox in (-size, 0, size):
        for oy in (-size, 0, size):
            d.ellipse((cx - rx + ox, cy - ry + oy, cx + rx + ox, cy + ry + oy), fill=fill)


def background(theme, seed):
    """A 512 x 512 backdrop that repeats seamlessly in both directions."""
    t = THEMES[theme]
    size = 512
    c1, c2 = _rgb(t["sky1"]), _rgb(t["sky2"])
    img = Image.new("RGBA", (size, size), c1)
    px = img.load()
    for y in range(size):
        f = 0.5 - 0.5 * math.cos(2 * math.pi * y / size)   # periodic vertical shading
        col = tuple(int(c1[i] + (c2[i] - c1[i]) * f) for i in range(3)) + (255,)
        for x in range(size):
            px[x, y] = col
    d = ImageDraw.Draw(img)
    rng = random.Random(seed)
    deco = t["deco"]
    light = _shade(c2, 1.08)
    if deco in ("clouds", "haze", "sun"):
        for _ in range(7 if deco != "haze" else 12):
            cx, cy = rng.uniform(0, size), rng.uniform(0, size)
            for k in range(5):
                _wrap_ellipse(d, cx + k * 22 - 44, cy + rng.uniform(-8, 8), rng.uniform(22, 36), rng.uniform(14, 22),
                              (255, 255, 255, 150 if deco == "clouds" else 70))
        if deco == "sun":
            _wrap_ellipse(d, 380, 140, 46, 46, (255, 236, 150, 255))
    elif deco in ("stars", "moon"):
        for _ in range(140):
            cx, cy, r = rng.uniform(0, size), rng.uniform(0, size), rng.choice([1, 1, 1.5, 2])
            _wrap_ellipse(d, cx, cy, r, r, (255, 255, 230, 255))
        if deco == "moon":
            _wrap_ellipse(d, 140, 120, 40, 40, (240, 236, 200, 255))
            _wrap_ellipse(d, 158, 110, 36, 36, c1)
        else:
            _wrap_ellipse(d, 360, 330, 30, 30, (90, 140, 220, 255))
            _wrap_ellipse(d, 352, 322, 10, 7, (70, 170, 90, 255))
    elif deco == "snow":
        for _ in range(120):
            cx, cy, r = rng.uniform(0, size), rng.uniform(0, size), rng.uniform(1.5, 3.5)
            _wrap_ellipse(d, cx, cy, r, r, (255, 255, 255, 200))
    else:
        # silhouettes along two horizons (dunes, reeds, trees, palms, pillars, crosses, mesas, discs)
        sil = _shade(c1, 0.82)
        for row, base_y in ((0, 300), (1, 470)):
            x = rng.uniform(0, 40)
            while x < size:
                w = rng.uniform(30, 70)
                h = rng.uniform(40, 110)
                _motif(d, deco, x, base_y, w, h, sil, size)
                x += w + rng.uniform(30, 80)
    return img.convert("RGB")


def _motif(d, deco, x, by, w, h, col, size):
    for ox in (-size, 0, size):
        X = x + ox
        if deco == "dunes":
            d.ellipse((X - w, by - h * 0.5, X + w * 1.5, by + h * 0.5), fill=col)
        elif deco == "reeds":
            for k in range(5):
                d.line([(X + k * 6, by), (X + k * 6 + 4, by - h * (0.6 + 0.1 * k))], fill=col, width=3)
                d.ellipse((X + k * 6 + 1, by - h * (0.6 + 0.1 * k) - 10, X + k * 6 + 7, by - h * (0.6 + 0.1 * k) + 6), fill=col)
        elif deco == "trees":
            d.rectangle((X + w / 2 - 4, by - h * 0.4, X + w / 2 + 4, by), fill=col)
            d.polygon([(X, by - h * 0.3), (X + w / 2, by - h), (X + w, by - h * 0.3)], fill=col)
        elif deco == "palms":
            d.line([(X + w / 2, by), (X + w / 2 + 8, by - h)], fill=col, width=6)
            for a in range(0, 360, 60):
                r = math.radians(a)
                d.line([(X + w / 2 + 8, by - h), (X + w / 2 + 8 + 26 * math.cos(r), by - h + 14 * math.sin(r) + 8)], fill=col, width=5)
        elif deco == "pillars":
            d.rectangle((X, by - h, X + 16, by), fill=col)
            d.rectangle((X - 4, by - h - 8, X + 20, by - h), fill=col)
        elif deco == "crosses":
            d.rectangle((X + 10, by - h * 0.6, X + 16, by), fill=col)
            d.rectangle((X, by - h * 0.45, X + 26, by - h * 0.38), fill=col)
            d.rounded_rectangle((X + 30, by - h * 0.4, X + 52, by), radius=10, fill=col)
        elif deco == "mesas":
            d.polygon([(X - 10, by), (X + 8, by - h), (X + w + 20, by - h), (X + w + 38, by)], fill=col)
        elif deco == "discs":
            d.ellipse((X, by - h, X + w, by - h + w), fill=col)
            d.ellipse((X + w / 3, by - h + w / 3, X + 2 * w / 3, by - h + 2 * w / 3), fill=_shade(col, 1.3))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hole")
    ap.add_argument("--level", default="Level1")
    ap.add_argument("--theme", default="parkland")
    ap.add_argument("--world")
    ap.add_argument("--out", required=True)
    ap.add_argument("--stamp")
    a = ap.parse_args()
    if a.hole:
        with open(a.hole, encoding="utf-8") as f:
            hole = holes.parse_hole(f.read(), a.hole)
        compile_hole(hole, a.out, a.level, a.theme)
    elif a.world:
        worlds = {w.name: w for w in common.load_worlds()}
        w = worlds[a.world]
        for n in range(1, 10):
            hole = hole_for(w, n)
            compile_hole(hole, os.path.join(a.out, w.name, "Level%d" % n), "Level%d" % n, w.theme, w.seed + n)
        background(w.theme, w.seed).save(os.path.join(a.out, w.name, "Background.png"))
    else:
        ap.error("give --hole or --world")
    if a.stamp:
        with open(a.stamp, "w") as f:
            f.write("ok\n")


if __name__ == "__main__":
    try:
        main()
    except holes.HoleError as e:
        sys.stderr.write("levelc: %s\n" % e)
        sys.exit(1)
