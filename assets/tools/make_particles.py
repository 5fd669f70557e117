#!/usr/bin/python3
"""Writes the particle definition files and their textures.

    make_particles.py --out RESOURCES
"""

import argparse
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

NORMAL = (770, 771)
ADDITIVE = (770, 1)


def system(duration, max_particles, life, life_var, angle, angle_var, speed, speed_var,
           size, size_var, end_size, start, end, blend, texture,
           gravity=(0.0, 0.0), src_var=(1.0, 1.0), start_var=(0, 0, 0, 0), radial=0.0, tangential=0.0,
           end_size_var=0.0, spin=(0.0, 0.0)):
    d = {
        "duration": float(duration),
        "maxParticles": int(max_particles),
        "particleLifespan": float(life),
        "particleLifespanVariance": float(life_var),
        "emitterType": 0,
        "angle": float(angle),
        "angleVariance": float(angle_var),
        "speed": float(speed),
        "speedVariance": float(speed_var),
        "gravityx": float(gravity[0]),
        "gravityy": float(gravity[1]),
        "radialAcceleration": float(radial),
        "radialAccelVariance": 0.0,
        "tangentialAcceleration": float(tangential),
        "tangentialAccelVariance": 0.0,
        "sourcePositionx": 0.0,
        "sourcePositiony": 0.0,
        "sourcePositionVariancex": float(src_var[0]),
        "sourcePositionVariancey": float(src_var[1]),
        "startParticleSize": float(size),
        "startParticleSizeVariance": float(size_var),
        "finishParticleSize": float(end_size),
        "finishParticleSizeVariance": float(end_size_var),
        "rotationStart": 0.0,
        "rotationStartVariance": float(spin[0]),
        "rotationEnd": 0.0,
        "rotationEndVariance": float(spin[1]),
        "blendFuncSource": blend[0],
        "blendFuncDestination": blend[1],
        "textureFileName": texture,
    }
    for prefix, col in (("startColor", start), ("finishColor", end), ("startColorVariance", start_var),
                        ("finishColorVariance", (0, 0, 0, 0))):
        for name, v in zip(("Red", "Green", "Blue", "Alpha"), col):
            d[prefix + name] = float(v)
    # radius-mode keys, unused by gravity emitters but present for completeness
    d.update({"maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0,
              "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0})
    return d


SOFT, STAR, FLAKE = "ParticleSoft.png", "ParticleStar.png", "ParticleFlake.png"

SYSTEMS = {
    # ball trails: emit until stopped
    "sticky.plist": system(-1, 60, 0.6, 0.2, 90, 180, 10, 5, 8, 3, 2, (0.35, 0.9, 0.2, 0.9),
                           (0.2, 0.6, 0.1, 0.0), NORMAL, SOFT, gravity=(0, -40)),
    "supershot.plist": system(-1, 120, 0.5, 0.15, 90, 180, 15, 6, 16, 5, 4, (1.0, 0.62, 0.12, 1.0),
                              (1.0, 0.1, 0.0, 0.0), ADDITIVE, SOFT, gravity=(0, 30),
                              start_var=(0, 0.2, 0.1, 0)),
    "nitro.plist": system(-1, 100, 0.4, 0.1, 270, 30, 20, 8, 12, 4, 3, (0.35, 0.65, 1.0, 1.0),
                          (0.1, 0.2, 1.0, 0.0), ADDITIVE, SOFT),
    "ice.plist": system(-1, 80, 0.7, 0.2, 90, 180, 8, 4, 9, 3, 3, (0.85, 0.96, 1.0, 0.9),
                        (0.6, 0.85, 1.0, 0.0), NORMAL, FLAKE, spin=(90, 180)),
    "brakes.plist": system(-1, 50, 0.8, 0.2, 90, 180, 6, 3, 10, 3, 20, (0.92, 0.92, 0.92, 0.7),
                           (0.6, 0.6, 0.6, 0.0), NORMAL, SOFT),
    "fullstrength.plist": system(-1, 80, 0.5, 0.1, 90, 180, 12, 6, 10, 4, 2, (1.0, 1.0, 1.0, 0.9),
                                 (1.0, 1.0, 1.0, 0.0), ADDITIVE, SOFT),
    # bursts
    "nitroburst.plist": system(0.3, 60, 0.5, 0.15, 270, 40, 80, 30, 14, 4, 2, (0.5, 0.75, 1.0, 1.0),
                               (1.0, 0.5, 0.1, 0.0), ADDITIVE, SOFT),
    "incup.plist": system(0.4, 80, 1.0, 0.3, 90, 60, 90, 30, 7, 2, 2, (1.0, 0.9, 0.3, 1.0),
                          (1.0, 1.0, 1.0, 0.0), NORMAL, STAR, gravity=(0, -120),
                          start_var=(0.5, 0.5, 0.5, 0), spin=(180, 360)),
    # freezing water: its width and particle count are set by the game
    "ice-flow.plist": system(-1, 40, 1.2, 0.3, 90, 20, 15, 5, 10, 3, 4, (0.9, 0.97, 1.0, 1.0),
                             (0.7, 0.9, 1.0, 0.0), NORMAL, FLAKE, src_var=(20, 2), spin=(90, 180)),
    # the torch flame
    "torch.plist": system(-1, 40, 0.6, 0.2, 90, 10, 25, 8, 10, 3, 3, (1.0, 0.6, 0.12, 1.0),
                          (1.0, 0.12, 0.0, 0.0), ADDITIVE, SOFT, gravity=(0, 10), src_var=(2, 1)),
}


def soft(size=32):
    img = Image.new("RGBA", (size, size))
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - c, y - c) / (size / 2)
            a = max(0.0, 1 - r) ** 1.6
            img.putpixel((x, y), (255, 255, 255, int(255 * a)))
    return img


def star(size=32):
    img = Image.new("RGBA", (size, size))
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx, dy = abs(x - c) / c, abs(y - c) / c
            a = max(0.0, 1 - (dx * dy) ** 0.35 - 0.4 * math.hypot(dx, dy))
            img.putpixel((x, y), (255, 255, 255, int(255 * min(1, a * 1.5))))
    return img


def flake(size=32):
    img = Image.new("RGBA", (size, size))
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            ang = math.atan2(y - c, x - c)
            r = math.hypot(x - c, y - c) / c
            arm = abs(math.cos(3 * ang))
            a = max(0.0, (arm ** 8) * (1 - r)) + max(0.0, 1 - r * 3)
            img.putpixel((x, y), (255, 255, 255, int(255 * min(1.0, a * 1.4))))
    return img


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    for name, d in SYSTEMS.items():
        common.write_if_changed(os.path.join(a.out, name), common.plist_text(d))
    soft().save(os.path.join(a.out, SOFT))
    star().save(os.path.join(a.out, STAR))
    flake().save(os.path.join(a.out, FLAKE))


if __name__ == "__main__":
    main()
