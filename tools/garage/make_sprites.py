#!/usr/bin/env python3
"""Draws the garage's sprites (content/sprites/Garage*.png): the padlock shown on
locked vehicles and the coin beside balances and prices. Committed; the build
does not run this.

    python3 tools/garage/make_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "models"))
from glb import png_rgba  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "sprites")
SIZE = 64


def smooth(d, edge):
    """Coverage of a shape whose signed distance is d (negative inside), over a one-pixel edge."""
    return max(0.0, min(1.0, 0.5 - d / edge))


def rounded_box(u, v, x0, y0, x1, y1, r):
    cx, cy = min(max(u, x0 + r), x1 - r), min(max(v, y0 + r), y1 - r)
    inside = x0 + r <= u <= x1 - r or y0 + r <= v <= y1 - r
    if inside and x0 <= u <= x1 and y0 <= v <= y1:
        return -min(u - x0, x1 - u, v - y0, y1 - v)
    return math.hypot(u - cx, v - cy) - r


def lock(x, y):
    """White padlock (tinted in the scene): a shackle over a rounded body with a keyhole."""
    edge = 1.0 / SIZE
    u, v = (x + 0.5) / SIZE, 1.0 - (y + 0.5) / SIZE
    body = rounded_box(u, v, 0.18, 0.08, 0.82, 0.56, 0.08)
    if v >= 0.56:
        shackle = abs(math.hypot(u - 0.5, v - 0.56) - 0.2) - 0.065  # the arc
    elif v >= 0.4:
        shackle = abs(abs(u - 0.5) - 0.2) - 0.065  # its legs, running down into the body
    else:
        shackle = 1.0
    keyhole = min(math.hypot(u - 0.5, v - 0.36) - 0.06,
                  rounded_box(u, v, 0.47, 0.18, 0.53, 0.36, 0.02))
    a = max(smooth(body, edge) * (1.0 - smooth(keyhole, edge)), smooth(shackle, edge))
    return (255, 255, 255, int(round(255 * a)))


def coin(x, y):
    """A gold coin: bright face, darker rim, a raised inner ring."""
    edge = 1.0 / SIZE
    u, v = (x + 0.5) / SIZE, 1.0 - (y + 0.5) / SIZE
    d = math.hypot(u - 0.5, v - 0.5)
    a = smooth(d - 0.48, edge)
    if d > 0.4:
        rgb = (201, 138, 12)
    elif abs(d - 0.3) < 0.035:
        rgb = (255, 214, 92)
    else:
        # Lit from the upper left.
        shade = 0.9 + 0.25 * ((0.5 - u) + (v - 0.5))
        rgb = tuple(min(255, int(c * shade)) for c in (242, 180, 24))
    return rgb + (int(round(255 * a)),)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, pixel in (("GarageLock", lock), ("GarageCoin", coin)):
        path = os.path.join(OUT, name + ".png")
        with open(path, "wb") as f:
            f.write(png_rgba(SIZE, SIZE, pixel))
        print("wrote", os.path.relpath(path), os.path.getsize(path), "bytes")


if __name__ == "__main__":
    main()
