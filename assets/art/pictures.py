"""The game's pictures, drawn as SVG from parameters.

PICTURES maps each picture name to (place, family, drawing): place "frame" (a frame
of MainSpriteSheet.png), "file" (a PNG of its own) or "both"; the family groups
pictures into one build step; the drawing returns the SVG text. Game objects drawn
at half scale in play (ball, golfer, flag, bubbles, aim arrow, hazards) are drawn at
twice the size they are seen; menu art is drawn for a 960 x 640 screen.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
import common  # noqa: E402
from svgkit import (COLORS, ICONS, INK, POWER_ICON, button, circle, doc, ellipse, fit_size, gradient,  # noqa: E402
                    group, icon_tile, line, panel, path, poly, radial, rect, round_button, star_pts, text, title,
                    title_line)
from themes import THEMES  # noqa: E402

PICTURES = {}


def inner(svg):
    """The drawing of a picture without its svg element, to draw it inside another."""
    return svg.split(">", 1)[1].rsplit("</svg>", 1)[0]


def add(name, place, family, fn):
    if name in PICTURES:
        raise ValueError("picture listed twice: " + name)
    PICTURES[name] = (place, family, fn)


# ---- the golfer -----------------------------------------------------------------

GW, GH, GOFF = 100, 104, 16          # drawing box; the ball sits at its bottom centre
GPAD = 18                            # room each side of the box for the club at the top of the swing
SHOULDER = (38.0, 38.0 + GOFF)
BALL = (50.0, float(GH))
ARM = 22.0
# (arm angle, wrist cock) in degrees per swing frame; 0 points at the ball, positive swings back
POSES = [(0, 0), (12, 0), (25, 5), (45, 15), (70, 28), (95, 38), (118, 42), (135, 40), (108, 40), (70, 30),
         (32, 10), (0, 0), (-25, -5), (-60, -20), (-95, -35), (-122, -40), (-135, -40)]


def _rot(v, deg):
    a = math.radians(deg)
    return (v[0] * math.cos(a) - v[1] * math.sin(a), v[0] * math.sin(a) + v[1] * math.cos(a))


def golfer(frame):
    arm_a, cock = POSES[frame - 1]
    v0 = (BALL[0] - SHOULDER[0], BALL[1] - 2 - SHOULDER[1])
    L = math.hypot(*v0)
    u0 = (v0[0] / L, v0[1] / L)
    ad = _rot(u0, arm_a)
    hands = (SHOULDER[0] + ARM * ad[0], SHOULDER[1] + ARM * ad[1])
    cd = _rot(u0, arm_a + cock)
    head = (hands[0] + (L - ARM) * cd[0], hands[1] + (L - ARM) * cd[1])
    o = GOFF
    # body turn: the hips shift a little towards the target through the swing
    shift = -2.0 if arm_a > 60 and frame < 12 else (3.0 if frame > 13 else 0.0)
    hip = (34 + shift, 58 + o)
    b = ""
    shadow = ellipse(36, GH - 2, 20, 3, "#000000", "none", 0, 'opacity="0.18"')
    b += shadow
    # legs
    for foot in ((27, GH - 3), (44 + (2 if frame > 13 else 0), GH - 3)):
        b += line(hip[0], hip[1], foot[0], foot[1], INK, 11) + line(hip[0], hip[1], foot[0], foot[1], "#3d4f8a", 7)
    for fx in (27, 44 + (2 if frame > 13 else 0)):
        b += path("M%g,%g h10 q3,0 3,3 h-15 q0,-3 2,-3 z" % (fx - 4, GH - 4.5), "#ffffff", INK, 1.5)
    # back arm (behind the torso) follows the club
    b += line(SHOULDER[0] - 3, SHOULDER[1] + 1, hands[0], hands[1], INK, 8) + \
        line(SHOULDER[0] - 3, SHOULDER[1] + 1, hands[0], hands[1], "#e8b48a", 4.5)
    # torso: a polo shirt leaning over the ball
    b += path("M%g,%g L%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Z" % (
        hip[0] - 7, hip[1], hip[0] + 7, hip[1], 44, 44 + o, 43, 35 + o, 31, 33 + o, 27, 40 + o, hip[0] - 7, hip[1]),
        "#e8453c", INK, 2.2)
    b += path("M%g,%g L%g,%g" % (hip[0] - 6, hip[1] - 4, hip[0] + 6, hip[1] - 4), "none", "#ffffff", 2.5)
    b += path("M36,%g l3,4 l3,-4" % (34 + o), "#ffffff", INK, 1.2)
    # head with cap
    hx, hy = 41, 24 + o
    b += circle(hx, hy, 8.5, "#f2c094", INK, 2)
    b += circle(hx + 5, hy + 1, 1.3, INK)
    b += path("M%g,%g a9,8 0 0 1 17,0 z" % (hx - 9, hy - 2), "#ffffff", INK, 2)
    b += path("M%g,%g h11 q2,0 1,2 h-12 z" % (hx + 3, hy - 3), "#e8453c", INK, 1.5)
    # front arm and the club
    b += line(hands[0], hands[1], head[0], head[1], INK, 4.2) + line(hands[0], hands[1], head[0], head[1], "#cfd6dc", 2)
    hd = _rot(cd, 90)
    b += path("M%g,%g L%g,%g L%g,%g Z" % (head[0] - cd[0] * 4, head[1] - cd[1] * 4, head[0] + hd[0] * 7, head[1] + hd[1] * 7,
                                          head[0] + cd[0] * 1.5, head[1] + cd[1] * 1.5), "#8e98a3", INK, 1.5)
    b += line(SHOULDER[0] + 2, SHOULDER[1], hands[0], hands[1], INK, 8) + \
        line(SHOULDER[0] + 2, SHOULDER[1], hands[0], hands[1], "#e8453c", 4.5)
    b += circle(hands[0], hands[1], 3.6, "#ffffff", INK, 1.5)
    # the frame is wider than the drawing by the same amount on both sides, so the ball
    # (the sprite's anchor is its bottom centre) stays at the frame's centre
    return doc(GW + 2 * GPAD, GH, '<g transform="translate(%d,0)">%s</g>' % (GPAD, b))


for _i in range(1, 18):
    add("Man%d.png" % _i, "frame", "golfer", (lambda i: lambda: golfer(i))(_i))


# ---- ball, flag, arrow, bubbles ------------------------------------------------------

def ball(face):
    s = 16
    c1, c2, mark = {"Ball": ("#ffffff", "#c7d0d8", None), "BallSticky": ("#b6ff7a", "#3fa11f", "goo"),
                    "BallSuper": ("#fff08a", "#ff6a00", "fire"), "BallIce": ("#eafaff", "#6ec6ee", "ice"),
                    "BallBrakes": ("#f2f2f2", "#8f8f8f", "band")}[face]
    gid, defs = radial(c1, c2)
    b = circle(8, 8, 6.6, "url(#%s)" % gid, INK, 1.4)
    if mark == "band":
        b += path("M2,9 Q8,12 14,9", "none", "#e8453c", 2)
    elif mark == "ice":
        b += path("M5,5 L11,11 M11,5 L5,11", "none", "#ffffff", 1.2)
    elif mark is None:
        for x, y in ((6, 6), (10, 7), (8, 10), (5, 10), (11, 10)):
            b += circle(x, y, 0.7, "#aeb8c2")
    b += circle(5.8, 5.4, 1.6, "#ffffff", "none", 0, 'opacity="0.8"')
    return doc(s, s, b, defs)


for _f in ("Ball", "BallSticky", "BallSuper", "BallIce", "BallBrakes"):
    add(_f + ".png", "frame", "play", (lambda f: lambda: ball(f))(_f))


def flag(k):
    w, h = 64, 100
    px = 16
    ph = 2 * math.pi * (k - 1) / 16.0
    top, fh, fw = 8, 26, 42
    pts_top, pts_bot = [], []
    for i in range(13):
        t = i / 12.0
        x = px + 1 + t * fw
        dy = 3.5 * t * math.sin(ph - 2.6 * t * math.pi)
        pts_top.append((x, top + dy))
        pts_bot.append((x, top + fh - 2 * t + dy))
    d = "M%g,%g " % pts_top[0] + " ".join("L%g,%g" % p for p in pts_top[1:]) + " " + \
        " ".join("L%g,%g" % p for p in reversed(pts_bot)) + " Z"
    b = rect(px - 2, top - 4, 4, h - top + 4, 2, "#f4f4f4", INK, 1.6)
    b += circle(px, top - 4, 3, "#ffd23f", INK, 1.4)
    b += path(d, "#ff4b3e", INK, 2)
    mid = pts_top[6]
    b += text(mid[0] - 2, mid[1] + 18, "R", 15, "#ffffff", INK, 1.5)
    return doc(w, h, b)


for _k in range(1, 17):
    add("Flag%d.png" % _k, "frame", "flags", (lambda k: lambda: flag(k))(_k))


def arrows():
    w, h = 200, 40
    b = ""
    for i, x in enumerate((30, 80, 130)):
        op = 0.55 + 0.2 * i
        b += poly([(x, 6), (x + 36, 20), (x, 34), (x + 10, 20)], "#ffffff", INK, 3, 'opacity="%g"' % op)
    b += poly([(168, 4), (198, 20), (168, 36)], "#ffd23f", INK, 3)
    return doc(w, h, b)


add("Arrows.png", "frame", "play", arrows)


def bubble(bad):
    s = 56
    c1, c2 = ("#ff9a8a", "#c8241c") if bad else ("#b9ff8a", "#2fa81c")
    gid, defs = radial(c1, c2)
    b = circle(28, 28, 25, "url(#%s)" % gid, INK, 2.5)
    for k in range(8):
        a = math.radians(k * 45)
        b += line(28 + 21 * math.cos(a), 28 + 21 * math.sin(a), 28 + 24 * math.cos(a), 28 + 24 * math.sin(a),
                  "#ffffff", 3, 'opacity="%g"' % (0.9 if k % 2 else 0.4))
    b += ellipse(20, 17, 8, 5, "#ffffff", "none", 0, 'opacity="0.55"')
    return doc(s, s, b, defs)


add("bonusBG.png", "frame", "play", lambda: bubble(False))
add("bonusBadBG.png", "frame", "play", lambda: bubble(True))
def bubble_value(label):
    # drawn over the bubble's middle at the bubble's size (both are shown at half size in play)
    s = 56
    fs = fit_size(label, 48, 44)
    return doc(s, s, text(s / 2, s / 2 + fs * 0.36, label, fs, "#ffffff", INK, 6))


for _v in (1, 2):
    add("bonus%d.png" % _v, "frame", "play", (lambda v: lambda: bubble_value("-%d" % v))(_v))
    add("bonusBad%d.png" % _v, "frame", "play", (lambda v: lambda: bubble_value("+%d" % v))(_v))


# ---- HUD ------------------------------------------------------------------------------

for _d in range(10):
    add("Outline%d.png" % _d, "frame", "hud", (lambda d: lambda: title(48, 64, str(d), "#ffffff", 60))(_d))
add("HudHole.png", "frame", "hud", lambda: title(120, 44, "HOLE", "#ffe27a", 34))
add("HudPar.png", "frame", "hud", lambda: title(96, 44, "PAR", "#ffe27a", 34))
add("HudStrokes.png", "frame", "hud", lambda: title(170, 44, "STROKES", "#ffe27a", 34))
add("SmallDash.png", "frame", "hud", lambda: doc(28, 14, rect(2, 3, 24, 8, 4, "#ffffff", INK, 2.5)))
add("LeftArrowButton.png", "frame", "hud", lambda: round_button(96, "blue", "left"))
add("RightArrowButton.png", "frame", "hud", lambda: round_button(96, "blue", "right"))
# The Go button, its power dial and the needle share one pivot: the Go button's centre, which the
# display puts 0.15 of the button's height above the bottom edge of the window. The button's face
# therefore sits in the upper part of its frame (the part on screen), the dial is a ring around
# the face, and the needle, turning -60 (no power) to +60 degrees (full power) about the frame
# centre, points straight up at 0 and only ever covers the ring, never the face.
GO_W, GO_H = 256, 200                # Go, Stop and x2 faces; the pivot is the frame centre
GO_BOTTOM = GO_H / 2 + 0.15 * GO_H   # the window's bottom edge, in frame pixels from the top
DIAL = 256                           # dial and needle frames, centred on the pivot
RING_IN, RING_OUT = 96, 122          # the dial's ring, radii about the pivot
DIAL_SPAN = 64                       # degrees either side of straight up the ring reaches


def go_face(label, color, label_color="#ffffff"):
    cx, cy = GO_W / 2, GO_H / 2
    fw, fh = 132, 68
    x0, y0 = cx - fw / 2, GO_BOTTOM - 6 - fh
    body, defs = panel(x0, y0, fw, fh, color, r=fh * 0.45, sw=4)
    fs = fit_size(label, fw - 24, 46)
    body += text(cx, y0 + fh / 2 + fs * 0.36, label, fs, label_color, INK, fs / 7)
    # the face must stay inside the dial's ring (corner distance from the pivot)
    assert math.hypot(fw / 2, cy - y0) < RING_IN - 4, "Go face reaches into the dial"
    return doc(GO_W, GO_H, body, defs)


add("Go.png", "frame", "hud", lambda: go_face("GO!", "green"))
add("Stop.png", "frame", "hud", lambda: go_face("STOP", "red"))
add("Double.png", "frame", "hud", lambda: go_face("x2", "orange", "#ffe27a"))


def _polar(r, deg):
    """Point at radius r and angle deg from straight up (clockwise positive), about the dial centre."""
    a = math.radians(deg)
    return DIAL / 2 + r * math.sin(a), DIAL / 2 - r * math.cos(a)


def _ring_sector(r0, r1, a0, a1):
    p0, p1, p2, p3 = _polar(r1, a0), _polar(r1, a1), _polar(r0, a1), _polar(r0, a0)
    large = 1 if abs(a1 - a0) > 180 else 0
    return "M%g,%g A%g,%g 0 %d 1 %g,%g L%g,%g A%g,%g 0 %d 0 %g,%g Z" % (
        p0[0], p0[1], r1, r1, large, p1[0], p1[1], p2[0], p2[1], r0, r0, large, p3[0], p3[1])


def go_background():
    gid, defs = gradient("#7ddc4a", "#e8453c", vertical=False)
    b = path(_ring_sector(RING_IN - 6, RING_OUT + 6, -DIAL_SPAN - 4, DIAL_SPAN + 4), "#2f3b4a", INK, 4)
    b += path(_ring_sector(RING_IN, RING_OUT, -DIAL_SPAN, DIAL_SPAN), "url(#%s)" % gid, INK, 2)
    for k in range(9):
        a = -60 + k * 15
        (x0, y0), (x1, y1) = _polar(RING_OUT - 8, a), _polar(RING_OUT, a)
        b += line(x0, y0, x1, y1, "#ffffff", 3)
    return doc(DIAL, DIAL, b, defs)


add("GoButtonBackground.png", "frame", "hud", go_background)


def needle(color):
    tip, base = _polar(RING_OUT + 4, 0), RING_IN - 4
    (lx, ly), (rx, ry) = _polar(base, -5), _polar(base, 5)
    return doc(DIAL, DIAL, poly([tip, (rx, ry), (lx, ly)], color, INK, 3))


for _n, _c in (("", "#ffffff"), ("Sticky", "#7ddc4a"), ("Super", "#ff8a1f"), ("Ice", "#8fdcff"), ("Brakes", "#c9c9c9")):
    add("GoButtonArrow%s.png" % _n, "frame", "hud", (lambda c: lambda: needle(c))(_c))


def nitro(full):
    s = 56
    body = group(ICONS["fire"](44), "translate(6,6)")
    if not full:
        body = group(body, "") + circle(28, 28, 24, "#2f3b4a", "none", 0, 'opacity="0.55"')
    return doc(s, s, body)


add("NitroFull.png", "frame", "hud", lambda: nitro(True))
add("NitroEmpty.png", "frame", "hud", lambda: nitro(False))
add("PauseButton.png", "frame", "hud", lambda: round_button(80, "grey", "pause"))
add("CenterButton.png", "frame", "hud", lambda: round_button(80, "teal", "target"))
add("ClubButton.png", "frame", "hud", lambda: round_button(96, "orange", "club"))


# The power-up picker: the display puts this frame's bottom edge low over the re-centre and club
# buttons and lays the icons out in rows of two downward from near its top (four rows for the
# seven power-ups), with the small "Get more" button 2.7 of its own height above the frame's
# bottom. So the frame is tall and its lowest part, over the buttons, stays transparent.
CLUB_BG_W, CLUB_BG_H, CLUB_BG_CLEAR = 260, 460, 92


def club_background():
    w, h = CLUB_BG_W, CLUB_BG_H
    body, defs = panel(3, 3, w - 6, h - CLUB_BG_CLEAR - 3, "navy", r=24)
    return doc(w, h, body, defs)


add("ClubBackground.png", "frame", "hud", club_background)
add("GetMore.png", "frame", "hud", lambda: button(84, 40, "Get more", "gold", size=19))
add("Infinity.png", "frame", "hud", lambda: doc(56, 32, path("M28,16 C20,4 6,4 6,16 C6,28 20,28 28,16 C36,4 50,4 50,16 "
                                                            "C50,28 36,28 28,16 Z", "none", INK, 8) +
                                                 path("M28,16 C20,4 6,4 6,16 C6,28 20,28 28,16 C36,4 50,4 50,16 C50,28 36,28 "
                                                      "28,16 Z", "none", "#ffffff", 4)))
def count_badge(x):
    """A small dark pill "x3": it sits on the lower right corner of a power-up icon."""
    w, h = 34, 24
    b = rect(1.5, 1.5, w - 3, h - 3, (h - 3) / 2, "#2f3b4a", "#ffffff", 2)
    b += text(w / 2, h / 2 + 6, "x%d" % x, 17, "#ffe27a", INK, 0)
    return doc(w, h, b)


def picker_icon(icon, color):
    # the picker's columns stand 0.94 of this frame apart: the tile keeps a margin so a row never overlaps
    s, t = 72, 60
    return doc(s, s, group(inner(icon_tile(t, icon, color)),
                           "translate(%g,%g)" % ((s - t) / 2, (s - t) / 2)))


for _x in range(1, 10):
    add("X%d.png" % _x, "frame", "hud", (lambda x: lambda: count_badge(x))(_x))
for _t in common.POWER_TYPES:
    _ic, _col = POWER_ICON[_t]
    add("Power%s.png" % _t, "frame", "powers", (lambda i, c: lambda: picker_icon(i, c))(_ic, _col))
    add("Power%sLarge.png" % _t, "frame", "powers", (lambda i, c: lambda: icon_tile(128, i, c))(_ic, _col))


def coin_pile(n, w=96, h=96):
    b = ""
    s = min(w, h) * 0.62
    offs = [(0.5, 0.42)] if n == 1 else [(0.32, 0.5), (0.62, 0.5), (0.47, 0.3)][:n]
    for fx, fy in offs:
        b += group(ICONS["coin"](s), "translate(%g,%g)" % (w * fx - s / 2, h * fy - s / 2))
    return b


add("BuxBig.png", "both", "hud", lambda: doc(96, 96, coin_pile(1, 96, 96)))
add("BuxSmall.png", "frame", "hud", lambda: doc(28, 28, group(ICONS["coin"](28), "translate(0,0)")))
add("Close.png", "both", "hud", lambda: round_button(64, "red", "cross"))
add("WaterHazard.png", "frame", "notices", lambda: title(460, 96, "WATER HAZARD", "#8fdcff", 64))
add("OutOfBounds.png", "frame", "notices", lambda: title(460, 96, "OUT OF BOUNDS", "#ffb36b", 64))
add("HoleInOneText.png", "frame", "notices", lambda: title(520, 110, "HOLE IN ONE!", "#ffe27a", 82))
add("HoleCompleteText.png", "frame", "notices", lambda: title(520, 110, "HOLE COMPLETE", "#ffffff", 72))
add("ContinueButton.png", "frame", "notices", lambda: button(260, 80, "Continue", "green", "play"))


# ---- menus (frames) ------------------------------------------------------------------------

# The home screen's column stands 7.5 px past the window's right edge: these frames keep that
# much transparent at their right. PLAY is as tall as the others (the column steps by the help
# button's height) and wider instead.
add("HowToButton.png", "frame", "menus", lambda: button(248, 80, "How to", "blue", "question", pad_right=8))
add("AboutButton.png", "frame", "menus", lambda: button(248, 80, "About", "purple", "info", pad_right=8))
add("AchievementsButton.png", "frame", "menus", lambda: button(248, 80, "Awards", "gold", "trophy", pad_right=8))
add("PlayButton.png", "frame", "menus", lambda: button(318, 80, "PLAY", "green", "play", size=50, pad_right=8))
# the music switch (the game keeps it under its old name)
add("VibrateButtonEnable.png", "frame", "menus", lambda: round_button(80, "teal", "music_on"))
add("VibrateButtonDisable.png", "frame", "menus", lambda: round_button(80, "grey", "music_off"))
add("SoundButtonEnable.png", "frame", "menus", lambda: round_button(80, "teal", "sound_on"))
add("SoundButtonDisable.png", "frame", "menus", lambda: round_button(80, "grey", "sound_off"))
add("ButtonBack.png", "both", "menus", lambda: button(150, 76, "Back", "red", "left"))
add("ButtonPlay.png", "frame", "menus", lambda: button(150, 64, "Play", "green", "play"))


def medal(c1, c2, label):
    s = 64
    gid, defs = radial(c1, c2)
    b = poly([(20, 2), (30, 24), (24, 28), (12, 6)], "#e8453c", INK, 2) + poly([(44, 2), (34, 24), (40, 28), (52, 6)], "#3a7bd5", INK, 2)
    b += circle(32, 40, 20, "url(#%s)" % gid, INK, 2.5)
    b += poly(star_pts(32, 40, 12, 5.5), "#ffffff", INK, 1.5, 'opacity="0.85"')
    return doc(s, s, b, defs)


add("RankGold.png", "frame", "menus", lambda: medal("#fff3a6", "#d69a12", "1"))
add("RankSilver.png", "frame", "menus", lambda: medal("#ffffff", "#9aa4ad", "2"))
add("RankBronze.png", "frame", "menus", lambda: medal("#ffd1a1", "#b0652a", "3"))


def ball_award():
    """The clean-ball badge: a white golf ball with a green tick and a sparkle (not a coin)."""
    s = 56
    gid, defs = radial("#ffffff", "#c7d0d8")
    b = circle(24, 30, 20, "url(#%s)" % gid, INK, 2.5)
    for x, y in ((17, 24), (26, 21), (31, 30), (22, 35), (15, 32), (24, 29), (30, 39)):
        b += circle(x, y, 1.6, "#aab6c2")
    b += circle(40, 40, 12, "#3fa11f", INK, 2.5)
    b += path("M34,40 L38.5,44.5 L46,35.5", "none", "#ffffff", 3.2)
    b += poly(star_pts(44, 12, 9, 3.5, n=4, rot=-90), "#ffe27a", INK, 1.5)
    return doc(s, s, b, defs)


add("BallAward.png", "frame", "menus", ball_award)
add("CourseLockedText.png", "frame", "menus", lambda: title(320, 64, "Course locked", "#d9d9d9", 44))
add("LockIcon.png", "frame", "menus", lambda: doc(64, 64, group(ICONS["lock"](60), "translate(2,2)")))


def world_card(world):
    w, h = 320, 128
    t = THEMES[world.theme]
    gid, g1 = gradient(t["sky1"], t["sky2"])
    defs = g1
    b = rect(4, 4, w - 8, h - 8, 18, "url(#%s)" % gid, "none", 0)
    # a little landscape of the course colours
    pts = []
    import random
    rng = random.Random(world.number)
    for i in range(9):
        pts.append((4 + i * (w - 8) / 8.0, 80 + rng.uniform(-14, 10)))
    d = "M4,%g " % pts[0][1] + " ".join("L%g,%g" % p for p in pts[1:]) + " L%g,%g L4,%g Z" % (w - 4, h - 4, h - 4)
    b += path(d, t["soil"], "none", 0)
    b += path("M4,%g " % pts[0][1] + " ".join("L%g,%g" % p for p in pts[1:]), "none", t["grass"], 8)
    fx, fy = pts[6]
    b += line(fx, fy, fx, fy - 34, INK, 2.5) + poly([(fx + 1, fy - 34), (fx + 20, fy - 28), (fx + 1, fy - 22)], "#ff4b3e", INK, 1.5)
    b += rect(4, 4, w - 8, h - 8, 18, "none", INK, 5)
    fs = fit_size(world.title, w - 40, 40)
    b += text(w / 2, 46, world.title, fs, "#ffffff", INK, fs / 7)
    return doc(w, h, b, defs)


for _w in common.load_worlds():
    add("World%dSelect.png" % _w.number, "frame", "worlds", (lambda w: lambda: world_card(w))(_w))


def slots():
    """The bag's free-slot counter: a caption over a dark plate; the game writes the count at the
    plate's centre (the frame's middle, 0.59 of its height down)."""
    w, h = 230, 100
    body, defs = panel(3, 3, w - 6, h - 6, "wood", r=20)
    body += text(w / 2, 28, "Free slots", 24, "#ffffff", INK, 3)
    body += rect(w / 2 - 40, 0.59 * h - 24, 80, 48, 14, "#5a3a1d", INK, 3, 'opacity="0.9"')
    for side in (-1, 1):
        for k in range(3):
            x = w / 2 + side * (58 + k * 18)
            body += rect(x - 6, 0.59 * h - 10, 12, 20, 4, "#ffc93c", INK, 2)
    return doc(w, h, body, defs)


add("Slots.png", "frame", "menus", slots)
# the game puts the locked power-up's picture at 0.8 of the unlock button's width, on its face
UNLOCK_W, UNLOCK_H = 250, 80
add("UnlockNow.png", "frame", "menus",
    lambda: button(UNLOCK_W, UNLOCK_H, "Unlock", "gold", "lock", room_right=0.4 * UNLOCK_W - 8))


def unlock_picture(t):
    s = 60
    icon, color = POWER_ICON[t]
    c1, c2 = COLORS[color]
    gid, defs = radial(c1, c2)
    b = circle(s / 2, s / 2, s / 2 - 3, "url(#%s)" % gid, INK, 3)
    b += group(ICONS[icon](40), "translate(10,10)")
    return doc(s, s, b, defs)


for _t in common.POWER_TYPES[1:]:
    add("UnlockPower%s.png" % _t, "frame", "menus", (lambda t: lambda: unlock_picture(t))(_t))
add("ButtonMinus.png", "both", "menus", lambda: round_button(72, "red", "minus"))
add("ButtonPlus.png", "both", "menus", lambda: round_button(72, "green", "plus"))


def loading_card():
    w, h = 340, 110
    body, defs = panel(3, 3, w - 6, h - 6, "navy", r=26)
    body += text(w / 2, 70, "Loading...", 46)
    return doc(w, h, body, defs)


add("Loading.png", "frame", "menus", loading_card)


def bux_card(n):
    w, h = 220, 150
    body, defs = panel(3, 3, w - 6, h - 6, "green", r=22)
    coins = 1 if n < 150 else (2 if n < 1500 else 3)
    body += group(coin_pile(coins, 120, 100), "translate(50,2)")
    body += text(w / 2, 136, "%d" % n, 40, "#ffe27a")
    return doc(w, h, body, defs)


for _n in (50, 150, 500, 1500, 5000):
    add("Bux%d.png" % _n, "frame", "menus", (lambda n: lambda: bux_card(n))(_n))


def loader():
    s = 64
    b = ""
    for k in range(8):
        a = math.radians(k * 45 - 90)
        b += circle(32 + 22 * math.cos(a), 32 + 22 * math.sin(a), 3 + k * 0.6, "#ffffff", INK, 1.5, 'opacity="%g"' % (0.3 + k * 0.09))
    return doc(s, s, b)


add("Loader.png", "frame", "menus", loader)


# ---- image files: buttons ---------------------------------------------------------------------

FILE_BUTTONS = [
    ("ButtonOk.png", 180, 72, "OK", "green", "check"),
    ("ButtonContinue.png", 250, 76, "Continue", "green", "play"),
    ("ButtonPurchaseCancel.png", 220, 76, "Cancel", "red", "cross"),
    ("button-forfeit.png", 260, 76, "Forfeit", "red", "cross"),
    ("ButtonMainMenu.png", 260, 76, "Main menu", "blue", "home"),
    ("ButtonCancel.png", 220, 76, "Cancel", "grey", "cross"),
    ("ButtonRestart.png", 240, 76, "Restart", "orange", "restart"),
    ("ButtonHoleSelect.png", 260, 76, "Hole select", "purple", "flag"),
    ("ButtonReplayHole.png", 260, 76, "Replay hole", "orange", "restart"),
    ("button-social.png", 240, 80, "Online", "teal", "people"),
    ("button-challenge.png", 240, 80, "Challenge", "red", "swords"),
    ("ButtonPracticeTee.png", 280, 90, "Practice", "teal", "ball"),
    ("ButtonCampaign.png", 280, 90, "Tour", "green", "flag"),
    ("ButtonTeeOff.png", 240, 80, "Tee off!", "green", "play"),
    ("ButtonNext.png", 200, 76, "Next", "green", "right"),
    ("button-createchallenge.png", 360, 76, "Create challenge", "red", "swords"),
    ("ButtonInstructions.png", 260, 76, "How to use", "blue", "question"),
    ("ButtonPurchaseYes.png", 220, 76, "Yes", "green", "check"),
    ("button-challengefriend.png", 380, 80, "Challenge a friend", "red", "person"),
    ("button-pending.png", 260, 80, "Pending", "orange", "clock"),
    ("button-history.png", 260, 80, "History", "purple", "clock"),
    ("button-ok.png", 180, 72, "OK", "green", "check"),
    ("button-cancel.png", 200, 72, "Cancel", "grey", "cross"),
    ("ButtonAchievements.png", 260, 80, "Awards", "gold", "trophy"),
    ("button-profile.png", 260, 80, "Profile", "blue", "person"),
    ("button-save.png", 200, 72, "Save", "green", "disk"),
    ("button-edit.png", 200, 72, "Edit", "blue", "pencil"),
    # A leaderboard row puts these two right of the score (at 0.53 of the width), the second 1.15
    # of the first's width after the first: both end left of the filter column.
    ("button-addfriend.png", 104, 46, "Friend", "green", "plus"),
    ("button-challengesm.png", 110, 46, "Challenge", "red", None),
    ("button-accept.png", 200, 72, "Accept", "green", "check"),
    ("button-reject.png", 200, 72, "Reject", "red", "cross"),
    # Challenge creation centres "Send Challenge to:" over the send button, which stands half its
    # width from the right edge: a wide send button keeps those words on screen; the two choices
    # below them (shown at 0.8, tinted when chosen) meet at that centre.
    ("button-sendchallenge.png", 400, 76, "Send challenge", "red", "envelope"),
    ("button-anyone.png", 230, 76, "Anyone", "white", "people"),
    ("button-selectbuddy.png", 250, 76, "Select buddy", "white", "person"),
]
for _name, _w, _h, _label, _col, _icon in FILE_BUTTONS:
    add(_name, "file", "buttons", (lambda w, h, l, c, i: lambda: button(w, h, l, c, i))(_w, _h, _label, _col, _icon))


def filter_toggle(on):
    """The leaderboard's filter switch, the same size on and off (the game swaps the texture)."""
    w, h = 84, 52
    c1, c2 = COLORS["green" if on else "grey"]
    gid, defs = gradient(c1, c2)
    b = rect(3, 6, w - 6, h - 12, (h - 12) / 2, "url(#%s)" % gid, INK, 3)
    kx = w - 3 - (h - 12) / 2 if on else 3 + (h - 12) / 2
    b += circle(kx, h / 2, (h - 12) / 2 + 2, "#ffffff", INK, 3)
    if on:
        b += path("M%g,%g l5,5 l9,-10" % (kx - 7, h / 2), "none", "#3f9a22", 3.5)
    return doc(w, h, b, defs)


add("filter-off.png", "file", "buttons", lambda: filter_toggle(False))
add("filter-on.png", "file", "buttons", lambda: filter_toggle(True))

# The course-pack chooser puts pack 2 on the left, pack 1 in the middle and pack 3 on the right,
# and the online hub titles the leaderboards "Tour 1" to "Tour 3" from left to right: each pack's
# art carries the name of its place.
PACK_NAMES = {1: "Tour 2", 2: "Tour 1", 3: "Tour 3"}


def pack_button(k):
    w, h = 300, 220
    theme = ["parkland", "ice", "woods"][k - 1]
    t = THEMES[theme]
    gid, g1 = gradient(t["sky1"], t["sky2"])
    b = rect(4, 4, w - 8, h - 8, 28, "url(#%s)" % gid, "none", 0)
    b += path("M4,150 Q80,110 150,140 T296,130 V188 Q296,216 268,216 H32 Q4,216 4,188 Z", t["grass"], INK, 3)
    b += path("M4,175 Q90,150 160,172 T296,165 V188 Q296,216 268,216 H32 Q4,216 4,188 Z", t["soil"], "none", 0)
    b += line(220, 140, 220, 88, INK, 4) + poly([(222, 88), (254, 98), (222, 108)], "#ff4b3e", INK, 2.5)
    b += rect(4, 4, w - 8, h - 8, 28, "none", INK, 6)
    b += text(w / 2, 70, PACK_NAMES[k], 56, "#ffffff", INK, 8)
    return doc(w, h, b, g1)


for _k in (1, 2, 3):
    add("ButtonCoursePack%d.png" % _k, "file", "menufiles", (lambda k: lambda: pack_button(k))(_k))


def hole_tile():
    body, defs = panel(3, 3, 94, 94, "green", r=20)
    return doc(100, 100, body, defs)


add("ButtonHoleBackground.png", "file", "menufiles", hole_tile)

# ---- titles ----------------------------------------------------------------------------------

for _name, _s, _col in (("PracticeText.png", "Practice", "#ffe27a"), ("CoursePackSelect.png", "Choose a tour", "#ffffff"),
                        ("CourseSelect.png", "Choose a course", "#ffffff"), ("GameTypeText.png", "How do you want to play?", "#ffffff"),
                        ("HoleSelectText.png", "Choose a hole", "#ffffff"), ("AchievementsTitleText.png", "Awards", "#ffe27a"),
                        ("Golfbag.png", "Golf bag", "#ffffff")):
    add(_name, "file", "titles", (lambda s, c: lambda: title_line(s, c, 60))(_s, _col))


def new_best():
    """A sticker the game puts, tilted, on the result card's right edge."""
    w, h = 250, 90
    body, defs = panel(6, 8, w - 12, h - 16, "red", r=30, sw=4)
    body += text(w / 2, h / 2 + 14, "New best!", 40, "#ffe27a")
    return doc(w, h, body, defs)


def unlocked_ribbon():
    w, h = 460, 60
    b = poly([(4, 8), (40, 8), (28, 30), (40, 52), (4, 52)], "#2f7d32", INK, 3)
    b += poly([(w - 4, 8), (w - 40, 8), (w - 28, 30), (w - 40, 52), (w - 4, 52)], "#2f7d32", INK, 3)
    body, defs = panel(26, 4, w - 52, h - 8, "gold", r=18, sw=3)
    b += body + text(w / 2, h / 2 + 11, "Next course unlocked!", 32, "#ffffff", INK, 4)
    return doc(w, h, b, defs)


add("NewBest.png", "file", "titles", new_best)
add("CourseCompleteUnlocked.png", "file", "titles", unlocked_ribbon)


# ---- award pictures -----------------------------------------------------------------------------

AWARD_LOOK = {
    "thelocksmith": ("lock", "gold"), "lunarlander": ("1", "navy"), "funkydry": ("ball", "pink"),
    "marrowbysnipes": ("target", "green"), "parnage": ("flag", "gold"), "thatsabingo": ("1", "green"),
    "nothingbutnet": ("ball", "teal"), "eagle": ("-2", "blue"), "500swings": ("500", "orange"),
    "1000swings": ("1000", "orange"), "coolitoff": ("fire", "blue"), "thetrio": ("3", "purple"),
    "thatsalotofclubx2": ("2000", "red"), "hardcore": ("3000", "red"), "impossible": ("snow", "teal"),
    "nil": ("0", "grey"), "negativescore": ("-1", "navy"), "purplepassion": ("1", "purple"), "purplezero": ("0", "purple"),
    "stickyball": ("goo", "green"), "superball": ("fire", "orange"), "hazardswap": ("swap", "purple"),
    "iceball": ("snow", "teal"), "airbrakes": ("parachute", "gold"), "nitroball": ("rocket", "red"),
    "woodsman": ("flag", "wood"), "6inarow": ("6", "gold"), "2cleanballs": ("2", "white"),
    "cleanhaunted": ("ball", "navy"), "haunted7": ("7", "navy"), "aces": ("9", "gold"), "10cleanballs": ("10", "white"),
    "longputt": ("flag", "teal"), "graveyardneg": ("-1", "grey"), "templefreeze": ("snow", "gold"),
    "parklanddry": ("ball", "green"), "3strokes": ("3", "blue"), "tropicsramp": ("1", "teal"), "limeramp": ("1", "green"),
}
AWARD_SIZE = 100


def award_picture(mark, color, unknown=False):
    s = AWARD_SIZE
    c1, c2 = COLORS[color]
    gid, defs = radial(c1, c2)
    b = poly(star_pts(50, 50, 48, 40, n=12), "url(#%s)" % gid, INK, 3)
    b += circle(50, 50, 34, "none", "#ffffff", 3, 'opacity="0.6"')
    if mark in ICONS:
        b += group(ICONS[mark](52), "translate(24,24)")
    else:
        fs = fit_size(mark, 56, 44)
        b += text(50, 50 + fs * 0.36, mark, fs, "#ffffff", INK, fs / 7)
    if unknown:
        b += circle(50, 50, 48, "#222222", "none", 0, 'opacity="0.35"')
    return doc(s, s, b, defs)


for _a in common.load_awards():
    add(_a.picture, "file", "awards", (lambda m, c: lambda: award_picture(m, c))(*AWARD_LOOK[_a.short]))
add("Achievement.png", "file", "awards", lambda: award_picture("trophy", "gold"))
add("AchievementUnknown.png", "file", "awards", lambda: award_picture("?", "grey", True))


# ---- hazards (drawn at twice the scene size, tiled horizontally by the game's scroll) ---------------------

def water(dark):
    w, h = 1024, 256
    c1, c2 = ("#2f6f9a", "#123a5a") if dark else ("#5cc8ff", "#1f7fc9")
    gid, defs = gradient(c1, c2)
    # the picture starts 10 scene px (20 px here) above the water's top edge; waves repeat every 44 px
    wave = "M0,26 " + " ".join("Q%g,%g %g,26" % (x + 11, 18 if (x // 22) % 2 == 0 else 34, x + 22) for x in range(0, w, 22))
    b = path(wave + " V%d H0 Z" % h, "url(#%s)" % gid, "none", 0)
    b += path(wave, "none", "#ffffff" if not dark else "#9cc9e6", 4, 'opacity="0.85"')
    for x in range(0, w, 44):
        b += ellipse(x + 22, 70 + (x * 37) % 120, 10, 2.5, "#ffffff", "none", 0, 'opacity="0.25"')
    return doc(w, h, b, defs)


def sand():
    w, h = 1024, 256
    b = rect(0, 20, w, h - 20, 0, "#f0d28a")
    b += path("M0,22 " + " ".join("Q%g,%g %g,22" % (x + 16, 16, x + 32) for x in range(0, w, 32)) + " V30 H0 Z", "#f7e3aa")
    import random
    rng = random.Random(7)
    for _ in range(1800):
        b += circle(rng.uniform(0, w), rng.uniform(28, h), rng.uniform(0.8, 2), "#c9a55a", "none", 0, 'opacity="0.7"')
    return doc(w, h, b)


def ice():
    w, h = 1024, 256
    gid, defs = gradient("#f2fcff", "#9fd8f2")
    b = rect(0, 20, w, h - 20, 0, "url(#%s)" % gid)
    b += rect(0, 18, w, 8, 0, "#ffffff")
    for x in range(0, w, 90):
        b += path("M%g,30 L%g,80 L%g,120" % (x + 20, x + 50, x + 35), "none", "#ffffff", 3, 'opacity="0.8"')
    return doc(w, h, b, defs)


add("Water.png", "file", "hazards", lambda: water(False))
add("WaterDark.png", "file", "hazards", lambda: water(True))
add("Sand.png", "file", "hazards", sand)
add("Ice.png", "file", "hazards", ice)


# ---- screens and illustrations --------------------------------------------------------------------

def sky_scene(w, h, hills=True, sun=True, deep=False):
    # the menus' backdrop is a deeper blue with thin clouds: white and pale words read on all of it
    gid, g1 = gradient("#2f7fd0", "#5aa8e6") if deep else gradient("#6fc3ff", "#e3f6ff")
    defs = g1
    b = rect(0, 0, w, h, 0, "url(#%s)" % gid)
    if sun:
        b += circle(w * 0.82, h * 0.2, h * 0.09, "#fff3a6", "#ffd23f", 6)
    for cx, cy, s in ((0.15, 0.18, 1.0), (0.5, 0.12, 0.8), (0.68, 0.3, 0.6)):
        for k in range(4):
            b += ellipse(w * cx + k * 36 * s - 54 * s, h * cy + (k % 2) * 8, 40 * s, 24 * s, "#ffffff", "none", 0,
                         'opacity="%g"' % (0.35 if deep else 0.9))
    if hills:
        b += path("M0,%g Q%g,%g %g,%g T%g,%g V%g H0 Z" % (h * 0.7, w * 0.25, h * 0.55, w * 0.5, h * 0.68, w, h * 0.62, h), "#8ed36a")
        b += path("M0,%g Q%g,%g %g,%g T%g,%g V%g H0 Z" % (h * 0.82, w * 0.3, h * 0.72, w * 0.6, h * 0.84, w, h * 0.78, h), "#4caf3a")
    return b, defs


def home_bg():
    w, h = 1024, 640
    b, defs = sky_scene(w, h, deep=True)
    return doc(w, h, b, defs)


def init_loading():
    w, h = 1024, 600
    b, defs = sky_scene(w, h)
    b += logo_body(w / 2, h * 0.4, 1.0, "classic")
    b += text(w / 2, h * 0.85, "Loading...", 52)
    return doc(w, h, b, defs)


def logo_body(cx, cy, s, style):
    fills = {"classic": ("#ffffff", "#7ddc4a"), "ice": ("#eafaff", "#8fdcff"), "sticky": ("#d9ff9a", "#6be04a"),
             "super": ("#fff08a", "#ff8a1f")}[style]
    b = text(cx, cy, "Ruvu", 120 * s, fills[0], INK, 16 * s)
    b += text(cx, cy + 104 * s, "GOLF", 96 * s, fills[1], INK, 14 * s)
    b += group(ICONS["flag"](90 * s), "translate(%g,%g)" % (cx + 170 * s, cy - 120 * s))
    if style == "ice":
        for k in range(5):
            b += poly([(cx - 150 * s + k * 70 * s, cy + 6 * s), (cx - 140 * s + k * 70 * s, cy + 30 * s), (cx - 130 * s + k * 70 * s, cy + 6 * s)],
                      "#bfe9ff", INK, 2 * s)
    elif style == "sticky":
        for k in range(4):
            b += path("M%g,%g q6,28 12,0" % (cx - 130 * s + k * 80 * s, cy + 8 * s), "#6be04a", INK, 2 * s)
    elif style == "super":
        b += group(ICONS["fire"](80 * s), "translate(%g,%g)" % (cx - 260 * s, cy - 90 * s))
    return b


def logo(style):
    w, h = 800, 320
    return doc(w, h, logo_body(w / 2, 150, 1.0, style))


add("InitLoading.png", "file", "screens", init_loading)
def intro_ice():
    """Edge decoration of the intro: icicles hanging at the window's right edge."""
    w, h = 200, 190
    b = path("M200,10 H40 Q20,10 24,30 L200,40 Z", "#eafaff", INK, 3)
    for k, (x, l) in enumerate(((40, 80), (66, 120), (94, 70), (120, 150), (150, 95), (178, 130))):
        b += poly([(x - 12, 30), (x + 12, 32), (x, 30 + l)], "#bfe9ff", INK, 3)
        b += line(x - 3, 36, x - 1, 20 + l * 0.7, "#ffffff", 3, 'opacity="0.8"')
    b += group(ICONS["snow"](50), "translate(60,130)")
    return doc(w, h, b)


def intro_super():
    """Edge decoration of the intro: a fireball streaking in from the left edge."""
    w, h = 220, 200
    b = ""
    for k, (y, l) in enumerate(((70, 130), (100, 170), (130, 120))):
        b += path("M0,%g Q%g,%g %g,%g Q%g,%g 0,%g Z" % (y - 18, l * 0.6, y - 30, l, y, l * 0.6, y + 30, y + 18),
                  "#ff8a1f" if k != 1 else "#ffb13b", INK, 3)
    b += group(ICONS["fire"](90), "translate(120,55)")
    b += circle(165, 112, 24, "#fff08a", INK, 3)
    return doc(w, h, b)


def intro_sticky():
    """Edge decoration of the intro: green goo along the window's bottom edge."""
    w, h = 1024, 90
    d = "M0,90 V46 " + " ".join("Q%g,%g %g,46" % (x + 32, 20 if (x // 64) % 2 else 36, x + 64) for x in range(0, w, 64)) + " V90 Z"
    b = path(d, "#6be04a", INK, 3)
    for x in range(40, w, 150):
        b += ellipse(x, 70, 18, 8, "#b6ff7a", "none", 0, 'opacity="0.7"')
    return doc(w, h, b)


add("LogoEntry.png", "file", "screens", lambda: logo("classic"))
add("Logo-ice.png", "file", "screens", intro_ice)
add("Logo-sticky.png", "file", "screens", intro_sticky)
add("Logo-super.png", "file", "screens", intro_super)
add("PellLogo.png", "file", "screens", lambda: doc(640, 260, logo_body(320, 120, 0.8, "classic")))
add("HomeBg.png", "file", "screens", home_bg)


def rays():
    s = 1024
    b = ""
    for k in range(16):
        a0, a1 = math.radians(k * 22.5), math.radians(k * 22.5 + 11)
        b += poly([(512, 512), (512 + 800 * math.cos(a0), 512 + 800 * math.sin(a0)),
                   (512 + 800 * math.cos(a1), 512 + 800 * math.sin(a1))], "#fff6c9", "none", 0, 'opacity="0.35"')
    return doc(s, s, b)


def menu_band(front):
    # repeats seamlessly: the shapes are periodic in 1024 px
    w, h = 1024, 256
    if front:
        d = "M0,120 " + " ".join("Q%g,%g %g,120" % (x + 64, 90 if (x // 128) % 2 else 130, x + 128) for x in range(0, w, 128))
        b = path(d + " V256 H0 Z", "#4caf3a", INK, 0) + path(d, "none", "#2f7d32", 6)
        for x in range(40, w, 160):
            b += group(ICONS["flag"](60), "translate(%g,62)" % x) if x % 320 == 40 else ""
    else:
        d = "M0,150 " + " ".join("Q%g,%g %g,150" % (x + 128, 60 if (x // 256) % 2 else 100, x + 256) for x in range(0, w, 256))
        b = path(d + " V256 H0 Z", "#8ed36a", "none", 0)
    return doc(w, h, b)


add("Rays.png", "file", "screens", rays)
add("MenuLevelBG.png", "file", "screens", lambda: menu_band(False))
add("MenuLevel.png", "file", "screens", lambda: menu_band(True))


def world_select_bg():
    w, h = 1024, 640
    b, defs = sky_scene(w, h, hills=True, sun=False)
    body2, d2 = panel(40, 90, 944, 500, "wood", r=40, sw=6)
    return doc(w, h, b + '<g opacity="0.55">%s</g>' % body2, defs + d2)


def tour_corner():
    w, h = 300, 200
    b = group(golf_bag_body(0.45), "translate(150,10)")
    b += group(ICONS["flag"](140), "translate(10,50)")
    return doc(w, h, b)


def golf_bag_body(s):
    b = rect(60 * s, 120 * s, 180 * s, 280 * s, 50 * s, "#c8302a", INK, 6 * s)
    b += rect(60 * s, 220 * s, 180 * s, 40 * s, 0, "#ffc93c", INK, 4 * s)
    b += rect(90 * s, 280 * s, 120 * s, 90 * s, 24 * s, "#a02620", INK, 4 * s)
    for k, (x, c) in enumerate(((100, "#dcdcdc"), (150, "#8e98a3"), (200, "#dcdcdc"))):
        b += line(x * s, 130 * s, (x - 30 + 30 * k) * s, 20 * s, INK, 10 * s) + line(x * s, 130 * s, (x - 30 + 30 * k) * s, 20 * s, c, 5 * s)
        b += circle((x - 30 + 30 * k) * s, 20 * s, 16 * s, "#3a3a3a" if k != 1 else "#ffd23f", INK, 4 * s)
    b += ellipse(150 * s, 125 * s, 92 * s, 22 * s, "#8c1f1a", INK, 6 * s)
    return b


add("WorldSelectBg1.png", "file", "screens", world_select_bg)
add("TourBottomRight.png", "file", "screens", tour_corner)


def text_panel(w, h, heading, lines, pic=None, color="navy"):
    body, defs = panel(4, 4, w - 8, h - 8, color, r=30, sw=5)
    body += text(w / 2, 66, heading, fit_size(heading, w - 80, 50), "#ffe27a")
    tx = 40 if pic else w / 2
    anchor = "start" if pic else "middle"
    if pic:
        body += pic
    y = 120
    for ln in lines:
        body += text(tx + (w * 0.34 if pic else 0), y, ln, 30, "#ffffff", INK, 3, anchor=anchor)
        y += 42
    return doc(w, h, body, defs)


def mini_hole(x, y, s=1.0, extra=""):
    """A small drawing of a hole: ground, water, flag, a golfer and a dotted shot."""
    b = path("M%g,%g q60,-30 120,0 t120,0 t80,-10 v60 h-320 z" % (x, y + 80 * s), "#4caf3a", INK, 3)
    b += rect(x + 120 * s, y + 72 * s, 60 * s, 20 * s, 6, "#5cc8ff", INK, 2)
    b += group(ICONS["flag"](60 * s), "translate(%g,%g)" % (x + 250 * s, y + 20 * s))
    b += path("M%g,%g Q%g,%g %g,%g" % (x + 30 * s, y + 72 * s, x + 150 * s, y - 30 * s, x + 270 * s, y + 72 * s), "none",
              "#ffffff", 4, 'stroke-dasharray="8 10"')
    b += circle(x + 30 * s, y + 72 * s, 7 * s, "#ffffff", INK, 2)
    return b + extra


# Tips: the game centres the background in the window, the Continue button hangs from 0.62 of the
# background's height below the centre and the "Tip!" title stands 0.72 of it above, so the
# background is short and wide; the tip's picture stands at the left (0.3 or 0.35 of the width
# left of the centre) and the content image, words only, at 0.15 right of it.
TIP_W, TIP_H = 760, 320
TIP_CONTENT_W, TIP_CONTENT_H = 470, 250
TIPS = {
    "TipContentPower.png": ("Power-ups", ["Tap the club button to", "pick a power-up for", "your next shot."]),
    "TipContentSticky.png": ("Sticky Ball", ["The sticky ball holds on", "to the first slope", "or wall it hits."]),
    "TipContentControls.png": ("Taking a shot", ["Aim with the arrows,", "tap GO, then tap again", "to set the power."]),
    "TipContentClassic.png": ("Classic mode", ["No power-ups here:", "just you, your club", "and the course."]),
    "TipPowerups.png": ("Get more power-ups", ["Buy power-ups with", "ruvu zir from the shop", "during a round."]),
}


def tip_content(name):
    heading, lines = TIPS[name]
    w, h = TIP_CONTENT_W, TIP_CONTENT_H
    b = text(w / 2, 50, heading, fit_size(heading, w - 20, 46), "#ffe27a")
    y = 112
    for ln in lines:
        b += text(w / 2, y, ln, fit_size(ln, w - 20, 34), "#ffffff", INK, 3)
        y += 50
    return doc(w, h, b)


def tip_pinch():
    """Two fingertips moving apart over a magnifier: pinch to look around."""
    s = 170
    b = circle(85, 85, 70, "#2f4f8f", INK, 4, 'opacity="0.9"')
    b += group(ICONS["target"](90), "translate(40,40)")
    for sx in (-1, 1):
        x = 85 + sx * 48
        b += path("M%g,%g l%g,%g" % (85 + sx * 16, 85 + sx * 16, sx * 40, sx * 40), "none", "#ffe27a", 6)
        b += circle(x + sx * 6, 85 + sx * 54, 13, "#f2c094", INK, 3)
    return doc(s, s, b)


def tip_last_powerup():
    w, h = 600, 250
    b = group(ICONS["bag"](150), "translate(10,50)")
    b += text(w / 2 + 80, 50, "Last power-up!", 46, "#ffe27a")
    y = 112
    for ln in ["That was your last one.", "Tap Get more to", "restock your bag."]:
        b += text(w / 2 + 80, y, ln, 32, "#ffffff", INK, 3)
        y += 48
    return doc(w, h, b)


def tip_bg():
    w, h = TIP_W, TIP_H
    body, defs = panel(4, 4, w - 8, h - 8, "navy", r=36, sw=6)
    return doc(w, h, body, defs)


add("TipBG.png", "file", "tips", tip_bg)
for _n in TIPS:
    add(_n, "file", "tips", (lambda n: lambda: tip_content(n))(_n))
add("TipPinch.png", "file", "tips", tip_pinch)
add("TipLastPowerup.png", "file", "tips", tip_last_powerup)

# Help pages: the first page is shown at the display's smaller factor, the others at scale 1,
# always centred between the Back and Next buttons at the bottom corners (76 px high at 5 px), so
# a page is at most 420 px high.
PAGE_W, PAGE_H = 900, 420
INSTRUCTIONS = [
    ("Aim", ["Turn your shot with", "the left and right", "arrow buttons."], "aim"),
    ("Power", ["Tap GO to start the", "needle, tap again", "to swing."], "power"),
    ("Hazards", ["Water costs a stroke.", "Sand slows the ball.", "Stay in bounds!"], "hazards"),
    ("Awards", ["Earn awards and ruvu", "zir for great shots", "and clean rounds."], "awards"),
    ("Power-ups", ["Sticky, Super, Ice and", "more: pick one with", "the club button."], "powerups"),
]


def page_picture(kind):
    """The left half of a help page, 400 x 300, showing what the page explains."""
    if kind == "aim":
        b = path("M0,250 q100,-30 200,0 t200,0 v50 h-400 z", "#4caf3a", INK, 3)
        b += group(inner(golfer(9)), "translate(40,110) scale(1.4)")
        b += path("M150,240 Q230,60 330,120", "none", "#ffffff", 5, 'stroke-dasharray="10 10"')
        b += group(inner(round_button(80, "blue", "left")), "translate(20,20)")
        b += group(inner(round_button(80, "blue", "right")), "translate(110,20)")
        return b
    if kind == "power":
        face = inner(go_face("GO!", "green"))
        dial = inner(go_background())
        arrow = inner(needle("#ffffff"))
        return group(dial + group(face, "translate(0,28)") + group(arrow, "rotate(35,128,128)"),
                     "translate(72,20)")
    if kind == "hazards":
        b = path("M0,200 h120 v70 h120 v-70 h160 v100 h-400 z", "#4caf3a", INK, 3)
        b += rect(120, 212, 120, 58, 0, "#5cc8ff", INK, 3)
        b += path("M120,222 q15,-8 30,0 t30,0 t30,0 t30,0", "none", "#ffffff", 3)
        b += rect(290, 190, 90, 14, 6, "#f0d28a", INK, 2)
        b += circle(180, 150, 10, "#ffffff", INK, 2.5)
        b += path("M40,190 Q110,60 176,142", "none", "#ffffff", 4, 'stroke-dasharray="8 10"')
        b += text(180, 110, "+1", 44, "#ff7b6b")
        b += group(ICONS["flag"](80), "translate(310,100)")
        return b
    if kind == "awards":
        b = group(inner(award_picture("trophy", "gold")), "translate(40,40) scale(1.8)")
        b += group(ICONS["coin"](80), "translate(250,150)") + group(ICONS["coin"](64), "translate(300,80)")
        return b
    icons = [POWER_ICON[t] for t in ("1", "2", "6", "7")]
    b = ""
    for k, (ic, col) in enumerate(icons):
        b += group(inner(icon_tile(120, ic, col)),
                   "translate(%d,%d)" % (40 + (k % 2) * 170, 20 + (k // 2) * 140))
    return b


def instructions(k):
    heading, lines, kind = INSTRUCTIONS[k - 1]
    w, h = PAGE_W, PAGE_H
    body, defs = panel(4, 4, w - 8, h - 8, "navy", r=40, sw=6)
    body += text(w / 2, 70, heading, 60, "#ffe27a")
    body += group(page_picture(kind), "translate(30,100)")
    y = 200
    for ln in lines:
        body += text(660, y, ln, fit_size(ln, 430, 36), "#ffffff", INK, 3)
        y += 58
    return doc(w, h, body, defs)


for _k in range(1, 6):
    add("InstructionsNew%d.png" % _k, "file", "screens2", (lambda k: lambda: instructions(k))(_k))


def credits():
    # shown at the display's smaller factor below the back button in the top left corner
    w, h = 880, 430
    body, defs = panel(4, 4, w - 8, h - 8, "purple", r=40, sw=6)
    body += text(w / 2, 84, "Ruvu Golf", 64, "#ffe27a")
    y = 160
    for ln in ("Made by the Ruvu Golf team", "Fonts: Comic Neue, Liberation Sans", "Physics: Box2D",
               "Art, sounds and music made for this game", "Thanks for playing!"):
        body += text(w / 2, y, ln, 34, "#ffffff", INK, 3)
        y += 56
    return doc(w, h, body, defs)


# The course result card stands at 40 px above the window centre, above the buttons in the bottom
# corners; the game writes par, score and difference on one line at 0.22 of its height (par
# centred at 0.13 of its width, the score ending at 0.62, the difference from 0.64) with the
# badges between them at 0.37 to 0.45, and puts the "next course unlocked" ribbon below that line.
CARD_W, CARD_H = 700, 330


def course_complete_bg():
    w, h = CARD_W, CARD_H
    body, defs = panel(4, 4, w - 8, h - 8, "green", r=40, sw=6)
    body += poly(star_pts(70, 62, 36, 16), "#ffe27a", INK, 4) + poly(star_pts(w - 70, 62, 36, 16), "#ffe27a", INK, 4)
    body += text(w / 2, 82, "Course complete!", 56, "#ffe27a")
    row = h - 0.22 * h
    body += rect(24, row - 40, w - 48, 80, 24, "#1f5a12", "none", 0, 'opacity="0.45"')
    caption_y = row - 56
    body += text(0.13 * w, caption_y, "Par", 30, "#ffffff", INK, 3)
    body += text(0.62 * w, caption_y, "Score", 30, "#ffffff", INK, 3, anchor="end")
    return doc(w, h, body, defs)


def thumb_swipe_bg():
    # the swipe hint writes its words 1.7 times this pill's width from its left: a short pill
    w, h = 84, 52
    body, defs = panel(3, 3, w - 6, h - 6, "grey", r=22)
    body += path("M18,26 H66", "none", "#ffffff", 4, 'opacity="0.9"')
    body += poly([(12, 26), (22, 18), (22, 34)], "#ffffff") + poly([(72, 26), (62, 18), (62, 34)], "#ffffff")
    return doc(w, h, body, defs)


def thumb():
    s = 48
    gid, defs = radial("#ffffff", "#c9d3dc")
    return doc(s, s, circle(24, 24, 20, "url(#%s)" % gid, INK, 3) + circle(24, 24, 9, "#6cc6ff", INK, 2.5), defs)


add("Credits.png", "file", "screens2", credits)
add("CourseCompleteBg.png", "file", "screens2", course_complete_bg)
add("ThumbSwipeBG.png", "file", "screens2", thumb_swipe_bg)
add("ThumbSwipe.png", "file", "screens2", thumb)

POWER_HOWTO = {
    "1": ["Pick it before the shot:", "the ball sticks where", "it first lands."],
    "2": ["A fireball that flies", "further. Shoot it into", "water to cool it off!"],
    "3": ["Every water turns to", "sand and every sand", "trap turns to water."],
    "5": ["In flight, tap the flame", "for a burst of speed", "upwards."],
    "6": ["The next water the ball", "lands in freezes: the", "ball bounces on ice."],
    "7": ["In flight, tap to stop", "the ball dead. It drops", "straight down."],
}


def power_screen(t, unlocked):
    w, h = 720, 430
    icon, color = POWER_ICON[t]
    body, defs = panel(4, 4, w - 8, h - 8, color, r=40, sw=6)
    if unlocked:
        body += group(ICONS[icon](210), "translate(%g,110)" % (w / 2 - 105))
        body += text(w / 2, 76, common.POWER_NAMES[t] + " unlocked!", fit_size(common.POWER_NAMES[t] + " unlocked!", 640, 58), "#ffffff")
    else:
        body += text(w / 2, 76, "Using the " + common.POWER_NAMES[t], fit_size("Using the " + common.POWER_NAMES[t], 640, 52), "#ffffff")
        body += group(ICONS[icon](140), "translate(40,150)")
        y = 190
        for ln in POWER_HOWTO[t]:
            body += text(440, y, ln, 34, "#ffffff", INK, 3)
            y += 56
    return doc(w, h, body, defs)


for _t in common.POWER_TYPES[1:]:
    add("Power%sScreenUnlocked.png" % _t, "file", "powerscreens", (lambda t: lambda: power_screen(t, True))(_t))
    add("Power%sScreenInstructions.png" % _t, "file", "powerscreens", (lambda t: lambda: power_screen(t, False))(_t))


def families():
    out = []
    for place, fam, fn in PICTURES.values():
        if fam not in out:
            out.append(fam)
    return out
