#!/usr/bin/env python3
"""Draws the sound icons of the settings screens and the horn button as white
shapes on transparent pixels (the Image colour tints them) and writes them to
content/sprites. Run from the repository root; the output is committed."""
import math
import struct
import zlib
from pathlib import Path

SIZE = 64
SAMPLES = 4  # per axis, for smooth edges


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                     chunk(b"IEND", b""))


def draw(inside):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (x + (sx + 0.5) / SAMPLES) / SIZE
                    v = 1.0 - (y + (sy + 0.5) / SAMPLES) / SIZE  # v up, as the sprites are used
                    hits += 1 if inside(u, v) else 0
            row += [255, 255, 255, round(255 * hits / SAMPLES ** 2)]
        rows.append(row)
    return rows


def speaker(u, v):
    if 0.12 <= u <= 0.3 and 0.37 <= v <= 0.63:
        return True  # the box
    if 0.3 <= u <= 0.52:
        half = 0.13 + (u - 0.3) / 0.22 * 0.22  # the cone widens outwards
        return abs(v - 0.5) <= half
    return False


def arc(u, v, radius, width=0.045):
    d = math.hypot(u - 0.52, v - 0.5)
    return abs(d - radius) <= width and u > 0.56 and abs(math.atan2(v - 0.5, u - 0.52)) <= 0.8


def sound_on(u, v):
    return speaker(u, v) or arc(u, v, 0.17) or arc(u, v, 0.31)


def segment(u, v, a, b, width):
    ax, ay = a
    bx, by = b
    t = max(0.0, min(1.0, ((u - ax) * (bx - ax) + (v - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    return math.hypot(u - (ax + t * (bx - ax)), v - (ay + t * (by - ay))) <= width


def sound_muted(u, v):
    cross = segment(u, v, (0.62, 0.36), (0.88, 0.64), 0.05) or segment(u, v, (0.62, 0.64), (0.88, 0.36), 0.05)
    return speaker(u, v) or cross


def horn(u, v):
    # A trumpet horn: a narrow pipe that flares into a bell, and a grip ring.
    if 0.1 <= u <= 0.34 and abs(v - 0.5) <= 0.07:
        return True
    if 0.34 <= u <= 0.86:
        t = (u - 0.34) / 0.52
        return abs(v - 0.5) <= 0.07 + 0.3 * t ** 2.2
    return 0.86 < u <= 0.9 and abs(v - 0.5) <= 0.38


def main():
    out = Path("content/sprites")
    out.mkdir(parents=True, exist_ok=True)
    for name, shape in (("SoundOnIcon", sound_on), ("SoundMutedIcon", sound_muted), ("HornIcon", horn)):
        png(out / f"{name}.png", draw(shape))


if __name__ == "__main__":
    main()
