#!/usr/bin/env python3
"""Draws the game's icon: a white police bus front with its red and blue
lights on a navy disc, as app/desktop/icon-SIZE.png (48, 64, 128 and 256
pixels) and the scalable app/desktop/icon.svg, all from one list of shapes.
Committed; the build does not run this."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "models"))
from glb import png_rgba  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "app", "desktop")
SIZES = (48, 64, 128, 256)

DISC = (0.48, (21, 34, 79))
# Rectangles (u0, v0, u1, v1) on the unit square, v downwards; earlier ones lie on top.
SHAPES = [
    ((0.27, 0.36, 0.73, 0.55), (28, 39, 51)),      # windscreen
    ((0.27, 0.66, 0.36, 0.72), (255, 246, 216)),   # headlights
    ((0.64, 0.66, 0.73, 0.72), (255, 246, 216)),
    ((0.22, 0.3, 0.78, 0.8), (244, 244, 242)),     # the bus front
    ((0.3, 0.22, 0.48, 0.3), (214, 20, 28)),       # light bar
    ((0.52, 0.22, 0.7, 0.3), (20, 52, 230)),
    ((0.26, 0.8, 0.36, 0.86), (27, 27, 29)),       # wheels
    ((0.64, 0.8, 0.74, 0.86), (27, 27, 29)),
]


def icon_png(size):
    def px(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        if ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5 > DISC[0]:
            return (0, 0, 0, 0)
        for (u0, v0, u1, v1), colour in SHAPES:
            if u0 < u < u1 and v0 < v < v1:
                return colour + (255,)
        return DISC[1] + (255,)
    return png_rgba(size, size, px)


def icon_svg():
    def hex_colour(c):
        return "#%02x%02x%02x" % c
    side = 256
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % ((side,) * 4),
             '  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (side / 2, side / 2, DISC[0] * side,
                                                               hex_colour(DISC[1]))]
    for (u0, v0, u1, v1), colour in reversed(SHAPES):
        lines.append('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (
            round(u0 * side, 2), round(v0 * side, 2), round((u1 - u0) * side, 2), round((v1 - v0) * side, 2),
            hex_colour(colour)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


for s in SIZES:
    with open(os.path.join(OUT, "icon-%d.png" % s), "wb") as f:
        f.write(icon_png(s))
with open(os.path.join(OUT, "icon.svg"), "w") as f:
    f.write(icon_svg())
