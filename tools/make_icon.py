#!/usr/bin/env python3
"""Draws the game's icon (app/desktop/icon-64.png, icon-256.png): a white
police bus front with its red and blue lights on a navy disc. Committed; the
build does not run this."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "models"))
from glb import png_rgba  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "app", "desktop")


def icon(size):
    def px(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
        if d > 0.48:
            return (0, 0, 0, 0)
        if 0.22 < u < 0.78 and 0.3 < v < 0.8:          # the bus front
            if 0.27 < u < 0.73 and 0.36 < v < 0.55:    # windscreen
                return (28, 39, 51, 255)
            if 0.66 < v < 0.72 and (0.27 < u < 0.36 or 0.64 < u < 0.73):
                return (255, 246, 216, 255)            # headlights
            return (244, 244, 242, 255)
        if 0.22 < v < 0.3:                             # light bar
            if 0.3 < u < 0.48:
                return (214, 20, 28, 255)
            if 0.52 < u < 0.7:
                return (20, 52, 230, 255)
        if 0.8 <= v < 0.86 and (0.26 < u < 0.36 or 0.64 < u < 0.74):
            return (27, 27, 29, 255)                   # wheels
        return (21, 34, 79, 255)
    return png_rgba(size, size, px)


for s in (64, 256):
    with open(os.path.join(OUT, "icon-%d.png" % s), "wb") as f:
        f.write(icon(s))
