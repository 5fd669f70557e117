"""Small SVG drawing kit of the game's art: shapes, outlined text, buttons, icons."""

import math
from xml.sax.saxutils import escape

INK = "#2b1d0e"          # outline colour of all art
FONT = "Comic Neue"
COLORS = {
    "green": ("#7ddc4a", "#3f9a22"), "blue": ("#6cc6ff", "#2778c9"), "orange": ("#ffc04d", "#e3771b"),
    "red": ("#ff7b6b", "#c8302a"), "purple": ("#c99cff", "#7a47c9"), "grey": ("#d9d9d9", "#8a8a8a"),
    "gold": ("#ffe27a", "#d69a12"), "teal": ("#7ff0d8", "#22a28d"), "pink": ("#ff9fd6", "#d2449a"),
    "wood": ("#d9a066", "#8c5a2b"), "white": ("#ffffff", "#d6e4ee"), "navy": ("#5a78c8", "#23386e"),
}
_gid = [0]


def doc(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            "<defs>%s</defs>%s</svg>\n" % (w, h, w, h, defs, body))


def gradient(c1, c2, vertical=True):
    """Returns (id, defs text) of a linear gradient."""
    _gid[0] += 1
    gid = "g%d" % _gid[0]
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    return gid, ('<linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s"><stop offset="0" stop-color="%s"/>'
                 '<stop offset="1" stop-color="%s"/></linearGradient>' % (gid, x2, y2, c1, c2))


def radial(c1, c2, cx=0.4, cy=0.35):
    _gid[0] += 1
    gid = "r%d" % _gid[0]
    return gid, ('<radialGradient id="%s" cx="%g" cy="%g" r="0.7"><stop offset="0" stop-color="%s"/>'
                 '<stop offset="1" stop-color="%s"/></radialGradient>' % (gid, cx, cy, c1, c2))


def rect(x, y, w, h, r=0, fill="none", stroke=INK, sw=0, extra=""):
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="%g" %s/>'
            % (x, y, w, h, r, fill, stroke, sw, extra))


def circle(cx, cy, r, fill="none", stroke=INK, sw=0, extra=""):
    return '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g" %s/>' % (cx, cy, r, fill, stroke, sw, extra)


def ellipse(cx, cy, rx, ry, fill="none", stroke=INK, sw=0, extra=""):
    return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" stroke="%s" stroke-width="%g" %s/>'
            % (cx, cy, rx, ry, fill, stroke, sw, extra))


def path(d, fill="none", stroke=INK, sw=0, extra=""):
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round" %s/>'
            % (d, fill, stroke, sw, extra))


def poly(pts, fill="none", stroke=INK, sw=0, extra=""):
    return ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" %s/>'
            % (" ".join("%g,%g" % p for p in pts), fill, stroke, sw, extra))


def line(x1, y1, x2, y2, stroke=INK, sw=2, extra=""):
    return ('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" stroke-linecap="round" %s/>'
            % (x1, y1, x2, y2, stroke, sw, extra))


def group(body, transform=""):
    return '<g transform="%s">%s</g>' % (transform, body) if transform else "<g>%s</g>" % body


def text(x, y, s, size, fill="#ffffff", stroke=INK, sw=None, anchor="middle", weight="bold", extra=""):
    """Outlined text; y is the baseline."""
    if sw is None:
        sw = max(1.5, size / 9.0)
    return ('<text x="%g" y="%g" font-family="%s" font-size="%g" font-weight="%s" text-anchor="%s" fill="%s" '
            'stroke="%s" stroke-width="%g" stroke-linejoin="round" paint-order="stroke" %s>%s</text>'
            % (x, y, FONT, size, weight, anchor, fill, stroke, sw, extra, escape(s)))


_MEASURE = []


def _text_width(s, size):
    if not _MEASURE:
        face = None
        for p in ("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
                  "/usr/share/fonts/truetype/comic-neue/ComicNeue-Bold.ttf"):
            try:
                from PIL import ImageFont
                face = ImageFont.truetype(p, 100)
                break
            except (OSError, ImportError):
                continue
        _MEASURE.append(face)
    face = _MEASURE[0]
    if face is None:
        return 0.56 * size * max(1, len(s))
    return face.getlength(s) * size / 100.0 + size * 0.12


def fit_size(s, width, size):
    """The largest font size up to size at which text s fits into width."""
    est = _text_width(s, size)
    return size if est <= width else size * width / est


def star_pts(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---- composite pieces ---------------------------------------------------------

def panel(x, y, w, h, color="wood", r=None, sw=4):
    c1, c2 = COLORS[color]
    gid, g = gradient(c1, c2)
    r = min(w, h) * 0.18 if r is None else r
    body = rect(x, y, w, h, r, "url(#%s)" % gid, INK, sw)
    body += rect(x + sw * 1.5, y + sw * 1.5, w - sw * 3, min(h * 0.4, 40 + h * 0.1), r * 0.8, "#ffffff", "none", 0,
                 'opacity="0.2"')
    return body, g


def button(w, h, label, color="green", icon=None, size=None, pad_right=0, room_right=0):
    """A rounded button with a gradient, a shine, an optional icon at the left and outlined words.

    pad_right leaves that many transparent pixels at the right of the frame (for buttons placed
    past the window's right edge); room_right keeps that much of the face free of words at the
    right (for a picture the game puts there)."""
    m = 3
    bw = w - pad_right
    body, defs = panel(m, m, bw - 2 * m, h - 2 * m, color, r=(h - 2 * m) * 0.35, sw=max(3, h / 22))
    right = bw - m - room_right
    tx = (m + right) / 2
    avail = right - m - h * 0.4
    if icon:
        s = h * 0.56
        body += group(ICONS[icon](s), "translate(%g,%g)" % (m + h * 0.22, (h - s) / 2))
        tx = (m + h * 0.22 + s + right) / 2
        avail = right - (m + h * 0.22 + s) - h * 0.2
    if label:
        fs = fit_size(label, avail, size or h * 0.48)
        body += text(tx, h / 2 + fs * 0.36, label, fs)
    return doc(w, h, body, defs)


def round_button(w, color, icon):
    m = 3
    c1, c2 = COLORS[color]
    gid, defs = radial(c1, c2)
    r = w / 2 - m
    body = circle(w / 2, w / 2, r, "url(#%s)" % gid, INK, max(3, w / 20))
    body += ellipse(w / 2, w * 0.33, r * 0.6, r * 0.28, "#ffffff", "none", 0, 'opacity="0.3"')
    s = w * 0.56
    body += group(ICONS[icon](s), "translate(%g,%g)" % ((w - s) / 2, (w - s) / 2))
    return doc(w, w, body, defs)


def title(w, h, s, color="#ffe27a", size=None):
    fs = fit_size(s, w - 16, size or h * 0.7)
    return doc(w, h, text(w / 2, h / 2 + fs * 0.36, s, fs, color, INK, fs / 7))


def title_line(s, color="#ffffff", size=60, h=84, most=560):
    """A screen title: words starting at the frame's left edge (the screens anchor titles at their
    left), the frame as wide as the words."""
    fs = fit_size(s, most - 16, size)
    w = min(most, int(math.ceil(_text_width(s, fs) + 16)))
    return doc(w, h, text(8, h / 2 + fs * 0.36, s, fs, color, INK, fs / 7, anchor="start"))


# ---- icons (drawn in an s x s box) ----------------------------------------------

def _ic_arrow_left(s):
    return poly([(s * 0.72, s * 0.12), (s * 0.22, s * 0.5), (s * 0.72, s * 0.88), (s * 0.72, s * 0.64),
                 (s * 0.92, s * 0.64), (s * 0.92, s * 0.36), (s * 0.72, s * 0.36)], "#ffffff", INK, s / 14)


def _ic_arrow_right(s):
    return group(_ic_arrow_left(s), "translate(%g,0) scale(-1,1)" % s)


def _ic_play(s):
    return poly([(s * 0.25, s * 0.12), (s * 0.88, s * 0.5), (s * 0.25, s * 0.88)], "#ffffff", INK, s / 14)


def _ic_pause(s):
    return rect(s * 0.2, s * 0.15, s * 0.22, s * 0.7, s * 0.05, "#ffffff", INK, s / 16) + \
        rect(s * 0.58, s * 0.15, s * 0.22, s * 0.7, s * 0.05, "#ffffff", INK, s / 16)


def _ic_check(s):
    return path("M%g,%g L%g,%g L%g,%g" % (s * 0.15, s * 0.5, s * 0.4, s * 0.78, s * 0.88, s * 0.2), "none", INK, s / 5) + \
        path("M%g,%g L%g,%g L%g,%g" % (s * 0.15, s * 0.5, s * 0.4, s * 0.78, s * 0.88, s * 0.2), "none", "#ffffff", s / 9)


def _ic_cross(s):
    d = "M%g,%g L%g,%g M%g,%g L%g,%g" % (s * 0.2, s * 0.2, s * 0.8, s * 0.8, s * 0.8, s * 0.2, s * 0.2, s * 0.8)
    return path(d, "none", INK, s / 4.5) + path(d, "none", "#ffffff", s / 9)


def _ic_plus(s):
    d = "M%g,%g L%g,%g M%g,%g L%g,%g" % (s * 0.5, s * 0.14, s * 0.5, s * 0.86, s * 0.14, s * 0.5, s * 0.86, s * 0.5)
    return path(d, "none", INK, s / 4) + path(d, "none", "#ffffff", s / 8)


def _ic_minus(s):
    d = "M%g,%g L%g,%g" % (s * 0.14, s * 0.5, s * 0.86, s * 0.5)
    return path(d, "none", INK, s / 4) + path(d, "none", "#ffffff", s / 8)


def _ic_ball(s):
    gid, g = radial("#ffffff", "#c9d3dc")
    body = "<defs>%s</defs>" % g + circle(s / 2, s / 2, s * 0.4, "url(#%s)" % gid, INK, s / 16)
    for dx, dy in ((-0.12, -0.1), (0.08, -0.14), (0.14, 0.06), (-0.05, 0.1), (-0.16, 0.08), (0.02, -0.01)):
        body += circle(s * (0.5 + dx), s * (0.5 + dy), s * 0.035, "#aab6c2")
    return body


def _ic_flag(s):
    return line(s * 0.3, s * 0.9, s * 0.3, s * 0.1, INK, s / 12) + \
        poly([(s * 0.32, s * 0.12), (s * 0.85, s * 0.28), (s * 0.32, s * 0.46)], "#ff5a4a", INK, s / 18) + \
        ellipse(s * 0.45, s * 0.9, s * 0.3, s * 0.06, "#3f9a22", INK, s / 24)


def _ic_speaker(s, on=True):
    body = poly([(s * 0.12, s * 0.38), (s * 0.3, s * 0.38), (s * 0.52, s * 0.18), (s * 0.52, s * 0.82), (s * 0.3, s * 0.62),
                 (s * 0.12, s * 0.62)], "#ffffff", INK, s / 14)
    if on:
        body += path("M%g,%g Q%g,%g %g,%g" % (s * 0.64, s * 0.34, s * 0.74, s * 0.5, s * 0.64, s * 0.66), "none", "#ffffff", s / 12)
        body += path("M%g,%g Q%g,%g %g,%g" % (s * 0.74, s * 0.22, s * 0.94, s * 0.5, s * 0.74, s * 0.78), "none", "#ffffff", s / 12)
    else:
        body += path("M%g,%g L%g,%g M%g,%g L%g,%g" % (s * 0.64, s * 0.36, s * 0.9, s * 0.64, s * 0.9, s * 0.36, s * 0.64, s * 0.64),
                     "none", "#ff5a4a", s / 9)
    return body


def _ic_vibrate(s, on=True):
    body = rect(s * 0.32, s * 0.12, s * 0.36, s * 0.76, s * 0.06, "#ffffff", INK, s / 14)
    body += rect(s * 0.38, s * 0.2, s * 0.24, s * 0.46, 1, "#6cc6ff", INK, s / 30)
    if on:
        for side in (-1, 1):
            x = s * 0.5 + side * s * 0.3
            body += path("M%g,%g L%g,%g L%g,%g L%g,%g" % (x, s * 0.3, x + side * s * 0.06, s * 0.42, x, s * 0.54,
                                                           x + side * s * 0.06, s * 0.66), "none", "#ffffff", s / 14)
    else:
        body += line(s * 0.18, s * 0.86, s * 0.82, s * 0.14, "#ff5a4a", s / 9)
    return body


def _ic_music(s, on=True):
    body = path("M%g,%g V%g L%g,%g V%g" % (s * 0.36, s * 0.72, s * 0.2, s * 0.8, s * 0.1, s * 0.62), "none", INK, s / 9)
    body += path("M%g,%g V%g L%g,%g V%g" % (s * 0.36, s * 0.72, s * 0.2, s * 0.8, s * 0.1, s * 0.62), "none", "#ffffff",
                 s / 20)
    body += ellipse(s * 0.27, s * 0.74, s * 0.13, s * 0.1, "#ffffff", INK, s / 16)
    body += ellipse(s * 0.71, s * 0.64, s * 0.13, s * 0.1, "#ffffff", INK, s / 16)
    if not on:
        body += line(s * 0.12, s * 0.88, s * 0.88, s * 0.12, "#ff5a4a", s / 9)
    return body


def _ic_question(s):
    return text(s / 2, s * 0.82, "?", s * 0.9, "#ffffff", INK, s / 10)


def _ic_info(s):
    return text(s / 2, s * 0.82, "i", s * 0.9, "#ffffff", INK, s / 10)


def _ic_trophy(s):
    gold = "#ffd23f"
    return path("M%g,%g L%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z" % (s * 0.25, s * 0.12, s * 0.75, s * 0.12, s * 0.75, s * 0.55,
                                                             s * 0.5, s * 0.58, s * 0.25, s * 0.55, s * 0.25, s * 0.12), gold, INK, s / 16) + \
        path("M%g,%g Q%g,%g %g,%g M%g,%g Q%g,%g %g,%g" % (s * 0.25, s * 0.2, s * 0.05, s * 0.25, s * 0.27, s * 0.42,
                                                         s * 0.75, s * 0.2, s * 0.95, s * 0.25, s * 0.73, s * 0.42), "none", INK, s / 16) + \
        rect(s * 0.44, s * 0.58, s * 0.12, s * 0.16, 0, gold, INK, s / 20) + \
        rect(s * 0.3, s * 0.74, s * 0.4, s * 0.12, s * 0.03, gold, INK, s / 16)


def _ic_lock(s):
    return path("M%g,%g V%g A%g,%g 0 0 1 %g,%g V%g" % (s * 0.3, s * 0.48, s * 0.32, s * 0.2, s * 0.2, s * 0.7, s * 0.32, s * 0.48),
                "none", INK, s / 7) + \
        path("M%g,%g V%g A%g,%g 0 0 1 %g,%g V%g" % (s * 0.3, s * 0.48, s * 0.32, s * 0.2, s * 0.2, s * 0.7, s * 0.32, s * 0.48),
             "none", "#c9c9c9", s / 14) + \
        rect(s * 0.18, s * 0.45, s * 0.64, s * 0.45, s * 0.08, "#ffc93c", INK, s / 14) + \
        circle(s * 0.5, s * 0.62, s * 0.06, INK) + rect(s * 0.47, s * 0.64, s * 0.06, s * 0.14, 0, INK)


def _ic_coin(s):
    gid, g = radial("#fff3a6", "#e0a214")
    return "<defs>%s</defs>" % g + circle(s / 2, s / 2, s * 0.42, "url(#%s)" % gid, INK, s / 14) + \
        circle(s / 2, s / 2, s * 0.3, "none", "#b7800a", s / 22) + text(s / 2, s * 0.66, "Z", s * 0.46, "#ffe680", "#8a5a00", s / 22)


def _ic_home(s):
    return poly([(s * 0.5, s * 0.12), (s * 0.9, s * 0.5), (s * 0.78, s * 0.5), (s * 0.78, s * 0.88), (s * 0.22, s * 0.88),
                 (s * 0.22, s * 0.5), (s * 0.1, s * 0.5)], "#ffffff", INK, s / 14) + \
        rect(s * 0.42, s * 0.62, s * 0.16, s * 0.26, 0, "#c8302a", INK, s / 24)


def _ic_restart(s):
    return path("M%g,%g A%g,%g 0 1 1 %g,%g" % (s * 0.5, s * 0.18, s * 0.32, s * 0.32, s * 0.2, s * 0.44), "none", INK, s / 6) + \
        path("M%g,%g A%g,%g 0 1 1 %g,%g" % (s * 0.5, s * 0.18, s * 0.32, s * 0.32, s * 0.2, s * 0.44), "none", "#ffffff", s / 12) + \
        poly([(s * 0.5, s * 0.04), (s * 0.66, s * 0.18), (s * 0.5, s * 0.32)], "#ffffff", INK, s / 20)


def _ic_club(s):
    return line(s * 0.72, s * 0.08, s * 0.36, s * 0.78, INK, s / 8) + line(s * 0.72, s * 0.08, s * 0.36, s * 0.78, "#dcdcdc", s / 16) + \
        path("M%g,%g L%g,%g Q%g,%g %g,%g Z" % (s * 0.3, s * 0.72, s * 0.5, s * 0.82, s * 0.4, s * 0.96, s * 0.12, s * 0.88),
             "#9aa4ad", INK, s / 16) + rect(s * 0.66, s * 0.04, s * 0.12, s * 0.2, s * 0.03, "#3a3a3a", INK, s / 30)


def _ic_target(s):
    return circle(s / 2, s / 2, s * 0.38, "none", "#ffffff", s / 10) + circle(s / 2, s / 2, s * 0.12, "#ffffff", INK, s / 24) + \
        line(s * 0.5, s * 0.02, s * 0.5, s * 0.26, "#ffffff", s / 12) + line(s * 0.5, s * 0.74, s * 0.5, s * 0.98, "#ffffff", s / 12) + \
        line(s * 0.02, s * 0.5, s * 0.26, s * 0.5, "#ffffff", s / 12) + line(s * 0.74, s * 0.5, s * 0.98, s * 0.5, "#ffffff", s / 12)


def _ic_person(s):
    return circle(s / 2, s * 0.3, s * 0.17, "#ffd9b3", INK, s / 16) + \
        path("M%g,%g Q%g,%g %g,%g Z" % (s * 0.18, s * 0.9, s * 0.5, s * 0.3, s * 0.82, s * 0.9), "#6cc6ff", INK, s / 16)


def _ic_people(s):
    return group(_ic_person(s * 0.8), "translate(%g,%g)" % (s * 0.22, s * 0.1)) + group(_ic_person(s * 0.8), "translate(0,%g)" % (s * 0.2))


def _ic_clock(s):
    return circle(s / 2, s / 2, s * 0.4, "#ffffff", INK, s / 14) + line(s / 2, s / 2, s / 2, s * 0.24, INK, s / 14) + \
        line(s / 2, s / 2, s * 0.7, s * 0.58, INK, s / 14)


def _ic_pencil(s):
    return poly([(s * 0.2, s * 0.8), (s * 0.28, s * 0.58), (s * 0.72, s * 0.14), (s * 0.86, s * 0.28), (s * 0.42, s * 0.72)],
                "#ffc93c", INK, s / 16) + poly([(s * 0.2, s * 0.8), (s * 0.28, s * 0.58), (s * 0.42, s * 0.72)], "#ffd9b3", INK, s / 24)


def _ic_disk(s):
    return rect(s * 0.15, s * 0.15, s * 0.7, s * 0.7, s * 0.06, "#5a78c8", INK, s / 14) + \
        rect(s * 0.3, s * 0.15, s * 0.4, s * 0.25, 0, "#ffffff", INK, s / 24) + rect(s * 0.28, s * 0.55, s * 0.44, s * 0.3, 0, "#ffffff", INK, s / 24)


def _ic_envelope(s):
    return rect(s * 0.1, s * 0.22, s * 0.8, s * 0.56, s * 0.05, "#ffffff", INK, s / 14) + \
        path("M%g,%g L%g,%g L%g,%g" % (s * 0.1, s * 0.24, s * 0.5, s * 0.56, s * 0.9, s * 0.24), "none", INK, s / 16)


def _ic_swords(s):
    d = "M%g,%g L%g,%g M%g,%g L%g,%g" % (s * 0.15, s * 0.15, s * 0.8, s * 0.8, s * 0.85, s * 0.15, s * 0.2, s * 0.8)
    return path(d, "none", INK, s / 6) + path(d, "none", "#e6e6e6", s / 12)


def _ic_bag(s):
    return rect(s * 0.28, s * 0.22, s * 0.44, s * 0.68, s * 0.12, "#c8302a", INK, s / 14) + \
        rect(s * 0.28, s * 0.5, s * 0.44, s * 0.1, 0, "#ffc93c", INK, s / 30) + \
        line(s * 0.38, s * 0.22, s * 0.3, s * 0.04, INK, s / 12) + line(s * 0.5, s * 0.22, s * 0.55, s * 0.02, INK, s / 12) + \
        line(s * 0.62, s * 0.22, s * 0.75, s * 0.06, INK, s / 12)


def _ic_fire(s):
    return path("M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z" % (
        s * 0.5, s * 0.92, s * 0.15, s * 0.9, s * 0.12, s * 0.5, s * 0.38, s * 0.1,
        s * 0.4, s * 0.35, s * 0.55, s * 0.4, s * 0.6, s * 0.22, s * 0.9, s * 0.45, s * 0.88, s * 0.9, s * 0.5, s * 0.92),
        "#ff8a1f", INK, s / 16) + path("M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z" % (
            s * 0.5, s * 0.88, s * 0.3, s * 0.86, s * 0.3, s * 0.62, s * 0.46, s * 0.46, s * 0.5, s * 0.6, s * 0.62, s * 0.55,
            s * 0.64, s * 0.6, s * 0.7, s * 0.7, s * 0.68, s * 0.86, s * 0.5, s * 0.88), "#ffe14d", "none", 0)


def _ic_snow(s):
    body = ""
    for k in range(3):
        a = math.radians(90 + 60 * k)
        dx, dy = math.cos(a) * s * 0.4, math.sin(a) * s * 0.4
        body += line(s / 2 - dx, s / 2 - dy, s / 2 + dx, s / 2 + dy, INK, s / 8)
    for k in range(3):
        a = math.radians(90 + 60 * k)
        dx, dy = math.cos(a) * s * 0.4, math.sin(a) * s * 0.4
        body += line(s / 2 - dx, s / 2 - dy, s / 2 + dx, s / 2 + dy, "#bfe9ff", s / 16)
    return body


def _ic_goo(s):
    return path("M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z" % (
        s * 0.15, s * 0.5, s * 0.15, s * 0.12, s * 0.5, s * 0.12, s * 0.85, s * 0.12, s * 0.85, s * 0.5,
        s * 0.82, s * 0.85, s * 0.74, s * 0.95, s * 0.66, s * 0.85, s * 0.5, s * 0.6, s * 0.32, s * 0.9),
        "#6be04a", INK, s / 16) + ellipse(s * 0.38, s * 0.3, s * 0.1, s * 0.06, "#ffffff", "none", 0, 'opacity="0.7"')


def _ic_swap(s):
    return path("M%g,%g H%g" % (s * 0.15, s * 0.32, s * 0.75), "none", INK, s / 7) + \
        poly([(s * 0.7, s * 0.16), (s * 0.92, s * 0.32), (s * 0.7, s * 0.48)], "#6cc6ff", INK, s / 20) + \
        path("M%g,%g H%g" % (s * 0.15, s * 0.32, s * 0.72), "none", "#6cc6ff", s / 14) + \
        path("M%g,%g H%g" % (s * 0.85, s * 0.68, s * 0.25), "none", INK, s / 7) + \
        poly([(s * 0.3, s * 0.52), (s * 0.08, s * 0.68), (s * 0.3, s * 0.84)], "#ffd37a", INK, s / 20) + \
        path("M%g,%g H%g" % (s * 0.85, s * 0.68, s * 0.28), "none", "#ffd37a", s / 14)


def _ic_rocket(s):
    return path("M%g,%g Q%g,%g %g,%g L%g,%g L%g,%g L%g,%g Q%g,%g %g,%g Z" % (
        s * 0.5, s * 0.06, s * 0.72, s * 0.25, s * 0.66, s * 0.62, s * 0.82, s * 0.78, s * 0.18, s * 0.78, s * 0.34, s * 0.62,
        s * 0.28, s * 0.25, s * 0.5, s * 0.06), "#e6e9ee", INK, s / 16) + circle(s * 0.5, s * 0.36, s * 0.09, "#6cc6ff", INK, s / 24) + \
        poly([(s * 0.38, s * 0.8), (s * 0.5, s * 0.98), (s * 0.62, s * 0.8)], "#ff8a1f", INK, s / 24)


def _ic_parachute(s):
    return path("M%g,%g A%g,%g 0 0 1 %g,%g Z" % (s * 0.08, s * 0.45, s * 0.42, s * 0.34, s * 0.92, s * 0.45), "#ff5a4a", INK, s / 16) + \
        line(s * 0.1, s * 0.45, s * 0.46, s * 0.8, INK, s / 30) + line(s * 0.9, s * 0.45, s * 0.54, s * 0.8, INK, s / 30) + \
        line(s * 0.5, s * 0.45, s * 0.5, s * 0.78, INK, s / 30) + circle(s * 0.5, s * 0.84, s * 0.09, "#ffffff", INK, s / 20)


def _ic_rewind(s):
    return poly([(s * 0.52, s * 0.2), (s * 0.12, s * 0.5), (s * 0.52, s * 0.8)], "#ffffff", INK, s / 16) + \
        poly([(s * 0.9, s * 0.2), (s * 0.5, s * 0.5), (s * 0.9, s * 0.8)], "#ffffff", INK, s / 16)


ICONS = {
    "left": _ic_arrow_left, "right": _ic_arrow_right, "play": _ic_play, "pause": _ic_pause, "check": _ic_check,
    "cross": _ic_cross, "plus": _ic_plus, "minus": _ic_minus, "ball": _ic_ball, "flag": _ic_flag,
    "sound_on": lambda s: _ic_speaker(s, True), "sound_off": lambda s: _ic_speaker(s, False),
    "vibrate_on": lambda s: _ic_vibrate(s, True), "vibrate_off": lambda s: _ic_vibrate(s, False),
    "music_on": lambda s: _ic_music(s, True), "music_off": lambda s: _ic_music(s, False),
    "question": _ic_question, "info": _ic_info, "trophy": _ic_trophy, "lock": _ic_lock, "coin": _ic_coin,
    "home": _ic_home, "restart": _ic_restart, "club": _ic_club, "target": _ic_target, "person": _ic_person,
    "people": _ic_people, "clock": _ic_clock, "pencil": _ic_pencil, "disk": _ic_disk, "envelope": _ic_envelope,
    "swords": _ic_swords, "bag": _ic_bag, "fire": _ic_fire, "snow": _ic_snow, "goo": _ic_goo, "swap": _ic_swap,
    "rocket": _ic_rocket, "parachute": _ic_parachute, "rewind": _ic_rewind,
}

# power-up type -> (icon, colour)
POWER_ICON = {"0": ("rewind", "blue"), "1": ("goo", "green"), "2": ("fire", "orange"), "3": ("swap", "purple"),
              "4": ("goo", "green"), "5": ("rocket", "red"), "6": ("snow", "teal"), "7": ("parachute", "gold")}


def icon_tile(s, icon, color):
    """A square badge with a power-up icon."""
    body, defs = panel(2, 2, s - 4, s - 4, color, r=s * 0.22, sw=max(2.5, s / 22))
    inner = s * 0.72
    body += group(ICONS[icon](inner), "translate(%g,%g)" % ((s - inner) / 2, (s - inner) / 2))
    return doc(s, s, body, defs)
