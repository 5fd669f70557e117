"""Hole descriptions: the readable hole format, the seeded generator and the
geometry that the level compiler writes.

Coordinates of a description are scene pixels: x from the left wall, h upward
from the bottom of the 512 px band. A hole is one band high.

Hole description format (one statement a line, "#" starts a comment):
    width W                  level width in pixels (the right wall stands at W)
    par P
    ground x:h x:h ...       the ground's top profile, left to right (smoothed)
    start X                  the tee: flattened ground, the ball rests on it
    cup X                    the hole: a small cup in flattened ground, flag in it
    green X0 X1              putting green (must hold the cup)
    water X0 X1 D            water pit of depth D
    sand X0 X1 D             sand trap of depth D
    bubble X:H V             stroke bubble, V strokes added (negative: bonus)
    egg X:H N                hidden egg number N
    torch X                  torch standing on the ground at X
    platform x:h x:h ...     a floating solid polygon
    cap                      the view does not go below the band
    ace                      made for a hole in one (the course report expects aces here)
    terraced                 the ground profile is kept as written (no smoothing): level
                             terraces joined by steep steps, where a ball never stops for
                             an instant on a slope before rolling back
"""

import math
import random

BAND = 512
TILE = 512
BALL_R = 3.5          # ball radius in pixels (0.35 m)
REST = 3.6            # ball centre above a surface at rest (radius + skin)
CUP_HALF_TOP = 7.0    # cup half width at the rim
CUP_HALF_BOTTOM = 4.5
CUP_DEPTH = 7.0
FLAG_ABOVE_BOTTOM = 2.5
WATER_OVER = 3.0      # water box reaches this far above the rim
STEP = 8.0            # profile sampling step
BLEND = 28.0          # blend width around flattened parts


class HoleError(Exception):
    pass


class Hole:
    def __init__(self):
        self.width = 0
        self.par = 0
        self.ground = []
        self.start = None
        self.cup = None
        self.green = None
        self.waters = []
        self.sands = []
        self.bubbles = []
        self.eggs = []
        self.torches = []
        self.platforms = []
        self.cap = False
        self.ace = False
        self.terraced = False
        self.name = ""

    @property
    def across(self):
        return int(math.ceil(self.width / TILE))


def _pt(tok):
    x, _, h = tok.partition(":")
    return (float(x), float(h))


def parse_hole(text, name="hole"):
    hole = Hole()
    hole.name = name
    for lineno, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        tok = line.split()
        kw, args = tok[0], tok[1:]
        try:
            if kw == "width":
                hole.width = int(args[0])
            elif kw == "par":
                hole.par = int(args[0])
            elif kw == "ground":
                hole.ground = [_pt(a) for a in args]
            elif kw == "start":
                hole.start = float(args[0])
            elif kw == "cup":
                hole.cup = float(args[0])
            elif kw == "green":
                hole.green = (float(args[0]), float(args[1]))
            elif kw == "water":
                hole.waters.append((float(args[0]), float(args[1]), float(args[2])))
            elif kw == "sand":
                hole.sands.append((float(args[0]), float(args[1]), float(args[2])))
            elif kw == "bubble":
                x, h = _pt(args[0])
                hole.bubbles.append((x, h, int(args[1])))
            elif kw == "egg":
                x, h = _pt(args[0])
                hole.eggs.append((x, h, int(args[1])))
            elif kw == "torch":
                hole.torches.append(float(args[0]))
            elif kw == "platform":
                hole.platforms.append([_pt(a) for a in args])
            elif kw == "cap":
                hole.cap = True
            elif kw == "ace":
                hole.ace = True
            elif kw == "terraced":
                hole.terraced = True
            else:
                raise HoleError("unknown statement " + kw)
        except (IndexError, ValueError) as e:
            raise HoleError("%s:%d: bad %s line (%s)" % (name, lineno, kw, e))
    return hole


# ---- geometry ---------------------------------------------------------------

def _chaikin(pts, rounds=2):
    for _ in range(rounds):
        out = [pts[0]]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            out.append((0.75 * x0 + 0.25 * x1, 0.75 * y0 + 0.25 * y1))
            out.append((0.25 * x0 + 0.75 * x1, 0.25 * y0 + 0.75 * y1))
        out.append(pts[-1])
        pts = out
    return pts


def _interp(pts, x):
    if x <= pts[0][0]:
        return pts[0][1]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x <= x1:
            if x1 == x0:
                return y1
            t = (x - x0) / (x1 - x0)
            return y0 + t * (y1 - y0)
    return pts[-1][1]


def _smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


class Geometry:
    """The compiled hole: surface, polygons (scene coordinates) and objects."""

    def __init__(self, hole):
        self.hole = hole
        self.right = hole.across * TILE          # the art and ground reach the last tile's edge
        self._build()

    # base ground, then flattened parts blended in
    def _build(self):
        h = self.hole
        if h.width < 512 or h.width > 4096:
            raise HoleError("%s: width %d out of range" % (h.name, h.width))
        if h.start is None or h.cup is None:
            raise HoleError("%s: needs start and cup" % h.name)
        if len(h.ground) < 2:
            raise HoleError("%s: needs a ground profile" % h.name)
        g = sorted(h.ground)
        if g[0][0] > 0:
            g.insert(0, (0.0, g[0][1]))
        if g[-1][0] < self.right:
            g.append((float(self.right), g[-1][1]))
        base = g if h.terraced else _chaikin(g)
        self.base = base

        flats = []   # (a, b, level)
        s = h.start
        flats.append((s - 20, s + 20, _interp(base, s)))
        c = h.cup
        cup_level = _interp(base, c)
        flats.append((c - 22, c + 22, cup_level))
        # the green is level with the cup: a ball that stops on it stays stopped
        if h.green is not None:
            g0, g1 = h.green
            if c - 26 - g0 >= 12:
                flats.append((g0, c - 26, cup_level))
            if g1 - (c + 26) >= 12:
                flats.append((c + 26, g1, cup_level))
        self.pits = []   # (a, b, level, depth, kind)
        for kind, lst in (("water", h.waters), ("sand", h.sands)):
            for a, b, d in lst:
                if b - a < 6:
                    raise HoleError("%s: %s narrower than 6 px" % (h.name, kind))
                lvl = min(_interp(base, a), _interp(base, b))
                flats.append((a - 10, b + 10, lvl))
                self.pits.append((a, b, lvl, d, kind))
        flats.sort()
        for (a0, b0, _), (a1, b1, _) in zip(flats, flats[1:]):
            if a1 < b0 + 4:
                raise HoleError("%s: features overlap near x=%d" % (h.name, a1))
        if flats[0][0] < 8 or flats[-1][1] > h.width - 8:
            raise HoleError("%s: a feature touches a side wall" % h.name)
        self.flats = flats

        def H(x):
            left = right = None
            for f in flats:
                a, b, lvl = f
                if a <= x <= b:
                    return lvl
                if b < x:
                    left = f
                elif right is None and x < a:
                    right = f
            y = _interp(base, x)
            if h.terraced:
                return y   # flats lie on the terraces: no blending into the steps
            if left and right and right[0] - left[1] < 2 * BLEND:
                # a short gap between two flattened parts: join them directly
                t = (x - left[1]) / (right[0] - left[1])
                return left[2] + (right[2] - left[2]) * _smooth(t)
            if left and x < left[1] + BLEND:
                y = y + (left[2] - y) * _smooth(((left[1] + BLEND) - x) / BLEND)
            if right and x > right[0] - BLEND:
                y = y + (right[2] - y) * _smooth((x - (right[0] - BLEND)) / BLEND)
            return y
        self.H = H

        # surface points, left to right
        special = []   # (a, b, points) replacing the samples inside [a, b]
        for a, b, lvl in flats:
            special.append((a, b, [(a, lvl), (b, lvl)]))
        pit_pts = {}
        for a, b, lvl, d, kind in self.pits:
            wall = min(4.0, (b - a) / 4)
            pit_pts[(a, b)] = [(a, lvl), (a + wall, lvl - d), (b - wall, lvl - d), (b, lvl)]
        surf = []
        x = 0.0
        spec = sorted(special)
        xs = []
        while x <= self.right + 1e-6:
            xs.append(x)
            x += STEP
        if xs[-1] < self.right:
            xs.append(float(self.right))
        si = 0
        for x in xs:
            while si < len(spec) and x > spec[si][1]:
                si += 1
            if si < len(spec) and spec[si][0] - 3 <= x <= spec[si][1] + 3:
                continue
            surf.append((x, H(x)))
        for a, b, pts in spec:
            surf.extend(pts)
        surf.sort()
        # pits and cup go inside their flats
        out = []
        for p in surf:
            out.append(p)
        final = []
        for p in out:
            final.append(p)
            for a, b, lvl, d, kind in self.pits:
                if abs(p[0] - (a - 10)) < 1e-6:
                    final.extend(pit_pts[(a, b)])
            if abs(p[0] - (c - 22)) < 1e-6:
                bot = cup_level - CUP_DEPTH
                final.extend([(c - CUP_HALF_TOP, cup_level), (c - CUP_HALF_BOTTOM, bot),
                              (c + CUP_HALF_BOTTOM, bot), (c + CUP_HALF_TOP, cup_level)])
        final.sort(key=lambda p: p[0])
        # drop points closer than 1 px to the previous one
        clean = [final[0]]
        for p in final[1:]:
            if math.hypot(p[0] - clean[-1][0], p[1] - clean[-1][1]) >= 1.0:
                clean.append(p)
        self.surface = clean
        self.cup_level = cup_level
        self.flag = (c, cup_level - CUP_DEPTH + FLAG_ABOVE_BOTTOM)
        self.start = (s, _interp(base, s) + REST)
        for x, y in clean:
            if not (24 <= y <= 470):
                raise HoleError("%s: ground height %.0f at x=%.0f out of the band" % (h.name, y, x))
        xs2 = [p[0] for p in clean]
        if any(b <= a for a, b in zip(xs2, xs2[1:])):
            raise HoleError("%s: surface not strictly left to right" % h.name)

        # the ground loop (counter-clockwise in scene coordinates, y up)
        ground = [(0.0, 0.0), (float(self.right), 0.0)] + list(reversed(clean))
        if ground[2][0] == self.right:
            pass
        if _area(ground) < 0:
            ground.reverse()
        self.polygons = [ground]
        for poly in h.platforms:
            if len(poly) < 3:
                raise HoleError("%s: platform with fewer than 3 points" % h.name)
            p = list(poly)
            if _area(p) < 0:
                p.reverse()
            if _self_intersects(p):
                raise HoleError("%s: platform crosses itself" % h.name)
            for x, y in p:
                if y < H(x) + 12:
                    raise HoleError("%s: platform touches the ground at x=%.0f" % (h.name, x))
            self.polygons.append(p)
        for poly in self.polygons:
            for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
                if math.hypot(x1 - x0, y1 - y0) < 1.0:
                    raise HoleError("%s: near-duplicate polygon points" % h.name)

        # green
        if h.green is None:
            raise HoleError("%s: needs a green" % h.name)
        g0, g1 = h.green
        if not (g0 < c - 22 and c + 22 < g1):
            raise HoleError("%s: the green must hold the cup" % h.name)
        hs = [H(x) for x in _frange(g0, g1, 4)]
        self.green_box = (g0, min(min(hs), cup_level - CUP_DEPTH) - 2, g1 - g0,
                          max(hs) + 12 - (min(min(hs), cup_level - CUP_DEPTH) - 2))
        # start flatness
        if abs(H(s - 20) - H(s + 20)) > 0.01:
            raise HoleError("%s: the tee is not flat" % h.name)
        for x, y, v in h.bubbles:
            if y - H(x) < 16:
                raise HoleError("%s: bubble at x=%.0f too low" % (h.name, x))
        for x, y, n in h.eggs:
            if y - H(x) < 16:
                raise HoleError("%s: egg at x=%.0f too low" % (h.name, x))
        for x in h.torches:
            for a, b, lvl in flats:
                if a - 10 <= x <= b + 10:
                    raise HoleError("%s: torch at x=%.0f on a feature" % (h.name, x))
        self.torch_points = [(x, H(x) + 26) for x in h.torches]
        if h.par < 1:
            raise HoleError("%s: needs a par" % h.name)

    # ---- level file texts (CRLF line ends) ----
    def dynamic_text(self):
        h = self.hole
        L = ["WIDTH{%d}" % h.width]
        L.append("START{%s,%s}" % (_n(self.start[0]), _n(BAND - self.start[1])))
        gx, gy, gw, gh = self.green_box
        L.append("GREEN{%s,%s:%s/%s}" % (_n(gx), _n(BAND - gy), _n(gh), _n(gw)))
        L.append("FLAG{%s,%s}" % (_n(self.flag[0]), _n(BAND - self.flag[1])))
        for a, b, lvl, d, kind in self.pits:
            bottom = lvl - d
            if kind == "water":
                # the water starts inside the pit's walls: a ball resting on the ground at the
                # brink is not in it (it would be put back there after every stroke)
                inset = 0.75 * min(4.0, (b - a) / 4)
                L.append("WATER{%s,%s:%s/%s}" % (_n(a + inset), _n(BAND - bottom), _n(d + WATER_OVER), _n(b - a - 2 * inset)))
        for a, b, lvl, d, kind in self.pits:
            bottom = lvl - d
            if kind == "sand":
                L.append("SAND{%s,%s:%s/%s}" % (_n(a), _n(BAND - bottom), _n(d), _n(b - a)))
        for x, y, v in h.bubbles:
            L.append("POWER{%s,%s:%d}" % (_n(x), _n(BAND - y), v))
        for x, y, n in h.eggs:
            L.append("SUPER1{%s,%s:%d}" % (_n(x), _n(BAND - y), n))
        for x, y in self.torch_points:
            L.append("TORCH{%d,%d}" % (round(x), round(BAND - y)))
        return "".join(l + "\r\n" for l in L)

    def geometry_text(self):
        L = ["--total-sections:1", "--section 0"]
        for poly in self.polygons:
            L.append("--segment:")
            for x, y in poly:
                L.append("{%s,%s}" % (_n(x), _n(BAND - y)))
            L.append("--end-segment:")
        L.append("--end-section 0")
        return "".join(l + "\r\n" for l in L)


def _frange(a, b, step):
    x = a
    while x <= b:
        yield x
        x += step


def _n(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def _area(p):
    return 0.5 * sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(p, p[1:] + p[:1]))


def _segs_cross(p1, p2, p3, p4):
    def orient(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    d1, d2 = orient(p3, p4, p1), orient(p3, p4, p2)
    d3, d4 = orient(p1, p2, p3), orient(p1, p2, p4)
    return (d1 * d2 < 0) and (d3 * d4 < 0)


def _self_intersects(p):
    n = len(p)
    edges = [(p[i], p[(i + 1) % n]) for i in range(n)]
    for i in range(n):
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue
            if _segs_cross(edges[i][0], edges[i][1], edges[j][0], edges[j][1]):
                return True
    return False


# ---- the seeded generator -----------------------------------------------------

def generate_hole(world, n):
    """A hole of a generated course, from the course's seed and settings.

    The shape: a flat tee, a fairway of level terraces joined by steep steps with
    the course's hazards, a step up to a flat green with the cup just behind its
    front edge (a ball cannot run up into the cup), and level ground behind the green.
    A hole made for an ace is 90 to 115 m long, its green a good step up; the
    others lie out of a drive's reach. Later packs have higher steps and shorter
    greens. Pars come from the course report (the "par=N" settings)."""
    opt = world.extra.get(n, {})
    # "reroll=K" draws the hole again from another seed (a designer's way out of a bad draw)
    rng = random.Random(world.seed * 1000 + n + 100000 * int(opt.get("reroll", "0")))
    ace = "ace" in opt
    pack = max(0, min(2, world.pack))
    nwaters = int(opt.get("waters", "0")) or None
    wide = nwaters is not None and nwaters > 3
    longgreen = "longgreen" in opt
    # A full drive carries about 130 m and runs on: the cup of a hole not made for an ace lies out
    # of reach of the tee (from about 190 m on), so its first shot is a drive, not a shot at the cup.
    if wide:
        across = 7
    elif ace:
        across = 3
    else:
        across = rng.choice([[4, 4, 5, 5, 6], [4, 5, 5, 6, 6], [5, 5, 6, 6, 7]][pack])
    width = across * TILE - rng.choice([0, 24, 48, 64])
    hole = Hole()
    hole.name = "%s/Level%d" % (world.name, n)
    hole.width = width
    start = float(rng.randint(70, 130))

    # the green: flat, the cup just behind its front edge (the long green: far along it)
    if longgreen:
        glen = 400.0
    else:
        glen = float(rng.randint(*[(230, 300), (200, 270), (170, 240)][pack]))
    # The cup sits just behind the green's front edge, a step above the fairway: a ball cannot
    # run up onto the green and into the cup; it has to land on the green short of the cup.
    if ace:
        # 90-115 m out: a player's misses there spread wider than the cup catches
        cup = start + rng.randint(900, min(1150, width - 300))
        g0 = cup - rng.randint(24, 32)
        g1 = g0 + glen
    else:
        g1 = width - rng.randint(110, 190)
        g0 = g1 - glen
        cup = g0 + (330.0 if longgreen else rng.randint(24, 34))
    cup = float(round(cup))
    g0, g1 = float(round(g0)), float(round(min(g1, width - 60)))

    # fairway: level terraces joined by steep steps (a ball rests only on the level)
    base_h = float(rng.randint(170, 240))
    lo_step, hi_step = [(10, 30), (15, 45), (20, 60)][pack]
    terraces = []          # (x0, x1, level)
    x, level = 0.0, base_h
    first = True
    end_fairway = g0 - 4
    while x < end_fairway - 1:
        length = rng.uniform(start + 180, start + 320) if first else rng.uniform(170, 420)
        x1 = min(x + length, end_fairway)
        if end_fairway - x1 < 120:
            x1 = end_fairway
        terraces.append((x, x1, level))
        first = False
        x = x1 + 4
        level = max(110.0, min(330.0, level + rng.choice([-1, 1]) * rng.uniform(lo_step, hi_step)))
    rise = rng.uniform(40, 50) if ace else rng.uniform(*[(12, 25), (15, 35), (20, 45)][pack])
    if longgreen:
        rise = 0.0
    green_h = max(120.0, min(360.0, terraces[-1][2] + rise))
    rng.uniform(20, 45)  # once the drop behind the green; still drawn, so the draws after it stay
    pts = []
    for t0, t1, lvl in terraces:
        pts += [(t0, lvl), (t1, lvl)]
    # Behind the green the ground runs on level to the end wall: a ball that ran through lies
    # where it can be chipped back (at the foot of a drop it could not).
    pts += [(g0, green_h), (g1, green_h), (float(across * TILE), green_h)]
    clean = []
    for p in pts:
        if not clean or p[0] > clean[-1][0] + 0.5:
            clean.append(p)
    hole.ground = clean
    hole.terraced = True
    hole.start, hole.cup = start, cup
    hole.green = (g0, g1)

    # hazards inside terraces (a pit never straddles a step)
    count_w = nwaters if nwaters is not None else rng.randint(min(1, world.water), world.water)
    count_s = 0 if wide else rng.randint(0, world.sand)
    kinds = ["water"] * count_w + ["sand"] * count_s
    rng.shuffle(kinds)
    free = []
    for i, (t0, t1, lvl) in enumerate(terraces):
        a0 = max(t0 + 40, start + 90)
        # no pit just short of the green: a chip at the cup that comes up short stays dry
        a1 = t1 - (160 if i == len(terraces) - 1 else 40)
        if a1 - a0 >= 60:
            free.append([a0, a1])
    for kind in kinds:
        room = [f for f in free if f[1] - f[0] >= 60]
        if not room:
            break
        f = rng.choice(room)
        w = min(f[1] - f[0], rng.uniform(50, 160 if kind == "water" else 120))
        a = f[0] + rng.uniform(0, f[1] - f[0] - w)
        a, b = round(a), round(a + w)
        if kind == "water":
            hole.waters.append((a, b, float(rng.randint(28, 60))))
        else:
            hole.sands.append((a, b, float(rng.randint(14, 24))))
        # what is left of the terrace on either side
        free.remove(f)
        if a - 40 - f[0] >= 60:
            free.append([f[0], a - 40])
        if f[1] - (b + 40) >= 60:
            free.append([b + 40, f[1]])

    geo_probe = _probe(hole)
    # bubbles over the fairway
    nb = rng.randint(0, world.bubbles)
    for i in range(nb):
        bx = rng.uniform(start + 180, max(start + 200, g0 - 60))
        v = rng.choice([-1, 1, 1, 2])
        hole.bubbles.append((round(bx), round(min(460, geo_probe(bx) + rng.uniform(50, 170))), v))
    if "bonus" in opt:
        vals = [int(v) for v in opt["bonus"].split(",")]
        d = cup - start
        for i, v in enumerate(vals):
            if i == 0:
                bx = start + d * 0.35
                hole.bubbles.append((round(bx), round(min(460, max(geo_probe(bx) + 40, geo_probe(start) + d * 0.22))), v))
            else:
                bx = g0 - 40 * i
                hole.bubbles.append((round(bx), round(geo_probe(bx) + 34), v))
    # now and then a floating ledge with a bonus bubble over it
    if world.bubbles > 0 and g0 - start > 700 and rng.random() < 0.3:
        pw = rng.uniform(100, 160)
        px = rng.uniform(start + 250, g0 - 250 - pw)
        top = max(geo_probe(x) for x in (px, px + pw / 2, px + pw)) + rng.uniform(150, 200)
        if top + 40 < 470:
            hole.platforms.append([(round(px), round(top)), (round(px + pw), round(top)), (round(px + pw + 14), round(top - 12)),
                                   (round(px + pw), round(top - 24)), (round(px), round(top - 24)), (round(px - 14), round(top - 12))])
            hole.bubbles.append((round(px + pw / 2), round(top + 30), -1))
    if "egg" in opt:
        ex = start + (cup - start) * 0.55
        hole.eggs.append((round(ex), round(min(470, geo_probe(ex) + 200)), int(opt["egg"])))
    nt = int(opt.get("torches", "0"))
    for i in range(nt):
        for _ in range(40):
            tx = rng.uniform(start + 60, width - 60)
            if all(abs(tx - t) > 80 for t in hole.torches) and _free_of_features(hole, tx):
                hole.torches.append(round(tx))
                break
    hole.cap = "cap" in opt
    hole.ace = ace
    d = cup - start
    par = 3 if d <= 700 else (4 if d <= 1300 else 5)
    hole.par = int(opt.get("par", par))
    return hole


def _free_of_features(hole, x):
    if abs(x - hole.start) < 50 or (hole.green[0] - 20 <= x <= hole.green[1] + 20):
        return False
    for a, b, d in hole.waters + hole.sands:
        if a - 30 <= x <= b + 30:
            return False
    return True


def _probe(hole):
    base = sorted(hole.ground) if hole.terraced else _chaikin(sorted(hole.ground))
    return lambda x: _interp(base, x)
