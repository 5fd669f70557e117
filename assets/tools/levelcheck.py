#!/usr/bin/python3
"""Checks the level files of holes against the level format and the placement
rules a playable hole needs.

    levelcheck.py RESOURCES World32 Level3 [World32 Level4 ...]
    levelcheck.py RESOURCES --all        every hole of every world of Levels.plist

Exit status 0 when every hole passes; problems are printed one a line.
"""

import math
import os
import re
import sys

NUM = r"-?\d+(?:\.\d+)?"
OBJECT_FORMS = [
    ("START", re.compile(r"^START\{(%s),(%s)\}$" % (NUM, NUM))),
    ("GREEN", re.compile(r"^GREEN\{(%s),(%s):(%s)/(%s)\}$" % (NUM, NUM, NUM, NUM))),
    ("FLAG", re.compile(r"^FLAG\{(%s),(%s)\}$" % (NUM, NUM))),
    ("WATER", re.compile(r"^WATER\{(%s),(%s):(%s)/(%s)\}$" % (NUM, NUM, NUM, NUM))),
    ("SAND", re.compile(r"^SAND\{(%s),(%s):(%s)/(%s)\}$" % (NUM, NUM, NUM, NUM))),
    ("POWER", re.compile(r"^POWER\{(%s),(%s):(-?\d+)\}$" % (NUM, NUM))),
    ("SUPER1", re.compile(r"^SUPER1\{(%s),(%s):(\d+)\}$" % (NUM, NUM))),
    ("TORCH", re.compile(r"^TORCH\{(-?\d+),(-?\d+)\}$")),
]
# every keyword the loader reacts to, in the loader's test order
OBJECT_KEYWORDS = ["GRADIENT{", "START{", "GREEN{", "FLAG{", "WATER{", "TRACKR{", "TRACKL{", "SAND{",
                   "POWER{", "SUPER1{", "TORCH{", "SMOKE{"]
GEOMETRY_KEYWORDS = ["--total-sections:", "--section ", "--segment:", "{", "--end-segment:", "--end-section "]
BALL_R = 3.5
REST = 3.6
MAX_POINTS = 10000
MAX_GREENS = 50
WELD = 0.05   # px: Box2D's linear slop (0.005 m) at 10 px per metre


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def crlf_lines(data, name, errs):
    text = data.decode("ascii", errors="replace")
    if "\ufffd" in text:
        errs.append("%s: not plain ASCII" % name)
    parts = text.split("\n")
    if parts and parts[-1] == "":
        parts.pop()
    else:
        errs.append("%s: no line break after the last line" % name)
    out = []
    for i, p in enumerate(parts, 1):
        if not p.endswith("\r"):
            errs.append("%s:%d: line does not end with CR LF" % (name, i))
        out.append(p.rstrip("\r"))
    return out


def point_in_poly(x, y, poly):
    inside = False
    n = len(poly)
    for i in range(n):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if xc > x:
                inside = not inside
    return inside


def signed_area(poly):
    return 0.5 * sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                     for i in range(len(poly)))


def _cross(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def self_intersects(poly):
    """True when two non-adjacent edges of the closed polygon cross (bucketed by x)."""
    n = len(poly)
    edges = [(poly[i], poly[(i + 1) % n]) for i in range(n)]
    cell = 32.0
    buckets = {}
    for i, (a, b) in enumerate(edges):
        for c in range(int(math.floor(min(a[0], b[0]) / cell)), int(math.floor(max(a[0], b[0]) / cell)) + 1):
            buckets.setdefault(c, []).append(i)
    seen = set()
    for lst in buckets.values():
        for ii in range(len(lst)):
            for jj in range(ii + 1, len(lst)):
                i, j = lst[ii], lst[jj]
                if abs(i - j) <= 1 or {i, j} == {0, n - 1} or (i, j) in seen:
                    continue
                seen.add((i, j))
                p1, p2 = edges[i]
                p3, p4 = edges[j]
                d1, d2 = _cross(p3, p4, p1), _cross(p3, p4, p2)
                d3, d4 = _cross(p1, p2, p3), _cross(p1, p2, p4)
                if d1 * d2 < 0 and d3 * d4 < 0:
                    return True
    return False


def check_hole(res, world, level):
    """Returns a list of problems of one hole (empty when it passes)."""
    errs = []
    folder = os.path.join(res, world, level)
    tag = "%s/%s" % (world, level)
    dyn_path = os.path.join(folder, level + "-dynamic.level")
    geo_path = os.path.join(folder, level + ".level")
    obj_path = os.path.join(folder, level + "-objects.level")
    for p in (dyn_path, geo_path):
        if not os.path.isfile(p):
            return ["%s: missing %s" % (tag, os.path.basename(p))]
    texts = []
    if os.path.exists(obj_path):
        texts.append(("objects", _read(obj_path)))
    texts.append(("dynamic", _read(dyn_path)))

    # ---- object lines
    width = None
    objs = {k: [] for k, _ in OBJECT_FORMS}
    for which, data in texts:
        for i, line in enumerate(crlf_lines(data, tag + " " + which, errs), 1):
            where = "%s %s:%d" % (tag, which, i)
            if "WIDTH" in line:
                if which != "dynamic" or width is not None:
                    errs.append("%s: extra WIDTH line" % where)
                    continue
                m = re.match(r"^WIDTH\{(\d+)\}$", line)
                if not m:
                    errs.append("%s: bad WIDTH line %r" % (where, line))
                    continue
                width = int(m.group(1))
                continue
            kws = [k for k in OBJECT_KEYWORDS if k in line]
            if not kws:
                if line.strip():
                    errs.append("%s: line without keyword %r" % (where, line))
                continue
            kw = kws[0][:-1]
            form = dict(OBJECT_FORMS).get(kw)
            if form is None:
                errs.append("%s: ignored keyword %s" % (where, kw))
                continue
            m = form.match(line)
            if not m:
                errs.append("%s: malformed %s line %r" % (where, kw, line))
                continue
            objs[kw].append([float(g) for g in m.groups()])
    if width is None or width <= 0:
        errs.append("%s: no WIDTH line" % tag)
        return errs
    A = int(math.ceil(width / 512.0))
    if len(objs["START"]) != 1:
        errs.append("%s: %d START lines (one needed)" % (tag, len(objs["START"])))
    if len(objs["FLAG"]) != 1:
        errs.append("%s: %d FLAG lines (one needed)" % (tag, len(objs["FLAG"])))
    if not objs["GREEN"] or len(objs["GREEN"]) > MAX_GREENS:
        errs.append("%s: %d greens (1 to %d)" % (tag, len(objs["GREEN"]), MAX_GREENS))
    for x, y, h, w in objs["WATER"]:
        if w < 6 or h <= 0:
            errs.append("%s: water at x=%g too small" % (tag, x))
    for x, y, h, w in objs["SAND"] + objs["GREEN"]:
        if w <= 0 or h <= 0:
            errs.append("%s: empty area at x=%g" % (tag, x))

    # ---- geometry
    raw = _read(geo_path)
    section = 0
    total = None
    segs = []
    cur = None
    open_sections = []
    ends = 0
    for i, line in enumerate(crlf_lines(raw, tag + " geometry", errs), 1):
        where = "%s geometry:%d" % (tag, i)
        kws = [k for k in GEOMETRY_KEYWORDS if k in line]
        if not kws:
            if line.strip():
                errs.append("%s: line without keyword %r" % (where, line))
            continue
        kw = kws[0]
        if kw == "--total-sections:":
            m = re.match(r"^--total-sections:(\d+)$", line)
            if not m or total is not None:
                errs.append("%s: bad total-sections line" % where)
            else:
                total = int(m.group(1))
        elif kw == "--section ":
            m = re.match(r"^--section (\d+)$", line)
            if not m or cur is not None or open_sections:
                errs.append("%s: bad or nested section line" % where)
                continue
            section = int(m.group(1))
            open_sections.append(section)
        elif kw == "--segment:":
            if line != "--segment:" or cur is not None:
                errs.append("%s: bad or nested segment line" % where)
            cur = []
        elif kw == "{":
            m = re.match(r"^\{(%s),(%s)\}$" % (NUM, NUM), line)
            if not m or cur is None:
                errs.append("%s: bad point line %r" % (where, line))
                continue
            x, y = float(m.group(1)), float(m.group(2))
            sx = (section % A) * 512 + x
            sy = y + (section // A) * 512
            cur.append((sx, 512 - sy))          # scene coordinates, y up
        elif kw == "--end-segment:":
            if line != "--end-segment:" or cur is None:
                errs.append("%s: end of a segment that was not begun" % where)
                continue
            segs.append(cur)
            cur = None
        elif kw == "--end-section ":
            m = re.match(r"^--end-section (\d+)$", line)
            if not m or not open_sections or int(m.group(1)) != open_sections[-1] or cur is not None:
                errs.append("%s: bad end-section line" % where)
                continue
            open_sections.pop()
            ends += 1
    if cur is not None or open_sections:
        errs.append("%s: geometry ends inside a segment or section" % tag)
    if total is None:
        errs.append("%s: no total-sections line" % tag)
    if ends == 0:
        errs.append("%s: no end-section line, so the foreground tiles are never loaded" % tag)
    if not segs:
        errs.append("%s: no terrain segment" % tag)
    for k, seg in enumerate(segs):
        name = "%s segment %d" % (tag, k)
        if len(seg) < 3 or len(seg) + 1 > MAX_POINTS:
            errs.append("%s: %d points" % (name, len(seg)))
            continue
        for (x0, y0), (x1, y1) in zip(seg, seg[1:] + seg[:1]):
            if math.hypot(x1 - x0, y1 - y0) <= WELD * 10:
                errs.append("%s: near-duplicate points at (%g, %g)" % (name, x1, y1))
                break
        if signed_area(seg) <= 0:
            errs.append("%s: not counter-clockwise (scene y up)" % name)
        if self_intersects(seg):
            errs.append("%s: crosses itself" % name)

    def solid(x, y):
        return any(point_in_poly(x, y, s) for s in segs)

    # ---- placement
    if segs and len(objs["START"]) == 1:
        x, y = objs["START"][0]
        sy = 512 - y
        if solid(x, sy) or not solid(x, sy - REST - 0.5):
            errs.append("%s: START not resting on the ground" % tag)
        for dx in (-12, 12):
            if solid(x + dx, sy - 0.5) or not solid(x + dx, sy - REST - 0.5):
                errs.append("%s: START not on flat ground" % tag)
                break
    if segs and len(objs["FLAG"]) == 1:
        x, y = objs["FLAG"][0]
        fy = 512 - y
        if solid(x, fy):
            errs.append("%s: FLAG inside the ground" % tag)
        # the cup: solid just under the flag, open to both sides for the ball
        if not solid(x, fy - BALL_R):
            errs.append("%s: FLAG not a few pixels above the cup bottom" % tag)
        if solid(x - BALL_R, fy + 1) or solid(x + BALL_R, fy + 1):
            errs.append("%s: the cup is too narrow for the ball" % tag)
        bottom = fy
        while bottom > 0 and not solid(x, bottom - 0.25):
            bottom -= 0.25
        rest = bottom + BALL_R + 0.1
        if abs(rest - fy) > BALL_R:
            errs.append("%s: a ball in the cup does not touch the flag" % tag)
        if not any(gx < x < gx + gw and (512 - gy) < rest < (512 - gy) + gh for gx, gy, gh, gw in objs["GREEN"]):
            errs.append("%s: no green around the cup" % tag)
    # ---- foreground tiles
    tiles = 0
    while os.path.exists(os.path.join(folder, "images", "foreground-%d.png" % tiles)):
        tiles += 1
    if tiles < A or tiles % A:
        errs.append("%s: %d foreground tiles for %d across" % (tag, tiles, A))
    else:
        try:
            from PIL import Image
        except ImportError:
            return errs
        images = []
        for m in range(tiles):
            with Image.open(os.path.join(folder, "images", "foreground-%d.png" % m)) as im:
                if im.size != (512, 512) or im.mode != "RGBA":
                    errs.append("%s: tile %d is %s %s, not 512x512 RGBA" % (tag, m, im.size, im.mode))
                    return errs
                images.append(im.getchannel("A").load())
        if segs:
            errs += _tile_errors(tag, A, images, solid, objs)
    return errs


def _tile_errors(tag, A, alphas, solid, objs):
    """The tiles match the geometry: open where the ball flies and over the hazard areas
    (the hazard pictures lie behind the tiles), solid ground under the tee."""
    errs = []

    def alpha(x, y):
        col, row = int(x // 512), int((512 - y) // 512)
        m = row * A + col
        if x < 0 or y > 512 or col >= A or m >= len(alphas):
            return None
        return alphas[m][int(x) % 512, int(512 - y) % 512]

    def open_air(x, y):
        # clear of every edge by a few pixels (the edges are smoothed and grass stands on them)
        return not any(solid(x + dx, y + dy) for dx in (-6, 0, 6) for dy in (-8, 0, 6))

    torches = [t[0] for t in objs["TORCH"]]
    if len(objs["START"]) == 1:
        x, y = objs["START"][0]
        sy = 512 - y
        above = (x, sy + 16)
        if open_air(*above) and not any(abs(x - t) < 12 for t in torches) and alpha(*above):
            errs.append("%s: the tile is not clear in the sky over the tee" % tag)
        if alpha(x, sy - REST - 4) != 255:
            errs.append("%s: the tile shows no ground under the tee" % tag)
    for kind in ("WATER", "SAND"):
        for ax, ay, h, w in objs[kind]:
            bottom = 512 - ay
            for fx in (0.25, 0.5, 0.75):
                for fy in (0.3, 0.6):
                    p = (ax + w * fx, bottom + h * fy)
                    if open_air(*p) and (alpha(*p) or 0) > 8:
                        errs.append("%s: the tile hides the %s area at x=%g" % (tag, kind.lower(), ax))
                        break
                else:
                    continue
                break
    return errs


def main(argv):
    res = argv[1]
    pairs = []
    if argv[2:] == ["--all"]:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import common
        d = common.read_plist(os.path.join(res, "Levels.plist"))
        for g in range(3):
            for w in d.get("LevelGroup%d" % g, []):
                pairs += [(w, "Level%d" % n) for n in range(1, 10)]
    else:
        rest = argv[2:]
        pairs = list(zip(rest[::2], rest[1::2]))
    bad = 0
    for w, l in pairs:
        for e in check_hole(res, w, l):
            print(e)
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
