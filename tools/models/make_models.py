#!/usr/bin/env python3
"""Makes the game's models (content/models/*.glb) from primitive shapes.

Run from anywhere: python3 tools/models/make_models.py
The output is committed; neither the build nor the game runs this.
Vehicles face +z with y up, origin on the ground under the body's centre;
wheels are models of their own so the vehicle templates can steer and spin
them. Materials that scene data refers to by name (the siren lights, the
liveries) keep fixed names.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from glb import Geometry, Model, png_rgba  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "models")


def bevel_box(size, center=(0, 0, 0), bevel=0.08):
    """A box with chamfered edges, from three overlapping boxes."""
    sx, sy, sz = size
    b = min(bevel, sx / 4, sy / 4, sz / 4)
    g = Geometry()
    g.box((sx - 2 * b, sy, sz - 2 * b), center)
    g.box((sx, sy - 2 * b, sz - 2 * b), center)
    g.box((sx - 2 * b, sy - 2 * b, sz), center)
    return g


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def vehicle(name, body_color, width, length, body_h, ride, cabin, stripe=None, sirens=False, bed=None):
    """A vehicle body: lower body, cabin with dark glass, bumpers, lights."""
    m = Model()
    body = m.material(name + "Body", hex_rgb(body_color), roughness=0.35, metallic=0.2)
    glass = m.material("Glass", hex_rgb("#1c2733"), roughness=0.08, metallic=0.4)
    trim = m.material("Trim", hex_rgb("#2a2a2e"), roughness=0.7)
    head = m.material("Headlight", hex_rgb("#fff6d8"), roughness=0.2, emissive=(1.0, 0.95, 0.8))
    tail = m.material("Taillight", hex_rgb("#c0161b"), roughness=0.3, emissive=(0.7, 0.05, 0.05))
    y0 = ride + body_h / 2
    m.part("Body", bevel_box((width, body_h, length), (0, y0, 0), 0.12), body)
    cab_len, cab_h, cab_z = cabin
    m.part("Cabin", bevel_box((width * 0.94, cab_h, cab_len), (0, ride + body_h + cab_h / 2, cab_z), 0.1), body)
    m.part("Windows", Geometry().box((width * 0.96, cab_h * 0.62, cab_len * 0.92), (0, ride + body_h + cab_h * 0.5, cab_z)), glass)
    m.part("Windscreen", Geometry().box((width * 0.86, cab_h * 0.7, 0.05), (0, ride + body_h + cab_h * 0.5, cab_z + cab_len / 2 + 0.01)), glass)
    if stripe:
        m.part("Stripe", Geometry().box((width + 0.02, body_h * 0.22, length * 0.98), (0, ride + body_h * 0.45, 0)),
               m.material(name + "Stripe", hex_rgb(stripe), roughness=0.4))
    m.part("BumperFront", bevel_box((width * 1.02, 0.3, 0.25), (0, ride + 0.15, length / 2 + 0.1), 0.05), trim)
    m.part("BumperRear", bevel_box((width * 1.02, 0.3, 0.25), (0, ride + 0.15, -length / 2 - 0.1), 0.05), trim)
    for side in (-1, 1):
        m.part("Headlight" + ("L" if side < 0 else "R"),
               Geometry().box((0.35, 0.18, 0.06), (side * (width / 2 - 0.3), ride + body_h * 0.6, length / 2 + 0.02)), head)
        m.part("Taillight" + ("L" if side < 0 else "R"),
               Geometry().box((0.3, 0.16, 0.06), (side * (width / 2 - 0.28), ride + body_h * 0.6, -length / 2 - 0.02)), tail)
    if bed:
        bed_len, bed_z = bed
        m.part("BedWalls", Geometry().box((width, 0.5, bed_len), (0, ride + body_h + 0.25, bed_z)).box(
            (width - 0.2, 0.52, bed_len - 0.2), (0, ride + body_h + 0.3, bed_z)), trim)
    if sirens:
        top = ride + body_h + cab_h
        z = cab_z + cab_len / 2 - 0.9
        m.part("LightBar", bevel_box((width * 0.6, 0.12, 0.4), (0, top + 0.06, z), 0.03), trim)
        m.part("SirenLeft", bevel_box((width * 0.26, 0.2, 0.34), (-width * 0.15, top + 0.2, z), 0.04),
               m.material("SirenRed", hex_rgb("#d0101a"), roughness=0.2, emissive=(0.5, 0.0, 0.0)))
        m.part("SirenRight", bevel_box((width * 0.26, 0.2, 0.34), (width * 0.15, top + 0.2, z), 0.04),
               m.material("SirenBlue", hex_rgb("#1030e0"), roughness=0.2, emissive=(0.0, 0.0, 0.5)))
    return m


def livery_png():
    """The bus's side livery: white with a navy band and a chequered line."""
    def px(x, y):
        if 22 <= y < 42:
            return (20, 32, 84, 255)
        if 42 <= y < 48:
            return (20, 32, 84, 255) if (x // 6 + y // 6) % 2 else (240, 240, 240, 255)
        return (246, 246, 244, 255)
    return png_rgba(64, 64, px)


def police_bus():
    m = vehicle("PoliceBus", "#f4f4f2", 2.5, 11.8, 1.2, 0.45, (11.2, 1.45, 0.0), stripe="#15224f", sirens=True)
    # Side panels carry the textured livery band.
    liv = m.material("PoliceLivery", (1, 1, 1), roughness=0.4, texture_png=livery_png())
    g = Geometry()
    for side in (-1, 1):
        x = side * 1.262
        g.quad((x, 0.55, -5.6), (x, 0.55, 5.6), (x, 1.6, 5.6), (x, 1.6, -5.6), (side, 0, 0),
               ((0, 0), (6, 0), (6, 1), (0, 1)))
    m.part("Livery", g, liv)
    return m


def wheel(radius, width, rim_color):
    m = Model()
    tyre = m.material("Tyre", hex_rgb("#1b1b1d"), roughness=0.9)
    rim = m.material("Rim", hex_rgb(rim_color), roughness=0.3, metallic=0.7)
    m.part("Tyre", Geometry().cylinder(radius, width, "x", segments=18), tyre)
    m.part("Rim", Geometry().cylinder(radius * 0.58, width * 1.04, "x", segments=10)
           .box((width * 1.06, radius * 0.9, radius * 0.16)).box((width * 1.06, radius * 0.16, radius * 0.9)), rim)
    return m


def house(wall, roof):
    m = Model()
    walls = m.material("Walls", hex_rgb(wall), roughness=0.8)
    roofm = m.material("Roof", hex_rgb(roof), roughness=0.7)
    dark = m.material("Openings", hex_rgb("#3b3430"), roughness=0.5)
    win = m.material("Window", hex_rgb("#9fc3d8"), roughness=0.1, metallic=0.3)
    m.part("Walls", bevel_box((9.0, 5.0, 7.0), (0, 2.5, 0), 0.15), walls)
    m.part("Roof", Geometry().prism(10.0, 3.2, 8.0, (0, 5.0, 0)), roofm)
    m.part("Door", Geometry().box((1.2, 2.2, 0.1), (0, 1.1, 3.52)), dark)
    g = Geometry()
    for x in (-2.8, 2.8):
        g.box((1.4, 1.2, 0.1), (x, 3.0, 3.52))
        g.box((1.4, 1.2, 0.1), (x, 3.0, -3.52))
    m.part("Windows", g, win)
    m.part("Chimney", Geometry().box((0.8, 2.0, 0.8), (2.5, 6.8, -1.0)), walls)
    return m


def garage_building():
    m = Model()
    walls = m.material("Walls", hex_rgb("#c9c2b4"), roughness=0.8)
    door = m.material("Door", hex_rgb("#5c6670"), roughness=0.5, metallic=0.4)
    roof = m.material("Roof", hex_rgb("#4a4f55"), roughness=0.7)
    m.part("Walls", bevel_box((16.0, 6.0, 12.0), (0, 3.0, 0), 0.2), walls)
    m.part("Roof", Geometry().box((16.6, 0.4, 12.6), (0, 6.2, 0)), roof)
    m.part("Door", Geometry().box((10.0, 4.6, 0.12), (0, 2.3, 6.02)), door)
    return m


def pine():
    m = Model()
    trunk = m.material("Trunk", hex_rgb("#6b4a2f"), roughness=0.9)
    leaves = m.material("Leaves", hex_rgb("#2f6b3a"), roughness=0.9)
    m.part("Trunk", Geometry().cylinder(0.25, 2.0, "y", (0, 1.0, 0), segments=7), trunk)
    g = Geometry()
    g.cylinder(1.9, 3.2, "y", (0, 3.2, 0), segments=9, radius2=0.0)
    g.cylinder(1.4, 2.6, "y", (0, 4.8, 0), segments=9, radius2=0.0)
    m.part("Leaves", g, leaves)
    return m


def round_tree():
    m = Model()
    trunk = m.material("Trunk", hex_rgb("#6b4a2f"), roughness=0.9)
    leaves = m.material("Leaves", hex_rgb("#4f8f3a"), roughness=0.9)
    m.part("Trunk", Geometry().cylinder(0.3, 2.6, "y", (0, 1.3, 0), segments=7), trunk)
    m.part("Leaves", Geometry().sphere(2.2, (0, 4.0, 0), rings=5, segments=8, squash=(1, 0.85, 1)), leaves)
    return m


def rock():
    m = Model()
    stone = m.material("Stone", hex_rgb("#8c8478"), roughness=0.95)
    m.part("Rock", Geometry().sphere(1.0, (0, 0.55, 0), rings=3, segments=6, squash=(1.3, 0.7, 1.0)), stone)
    return m


def barrier():
    m = Model()
    red = m.material("BarrierRed", hex_rgb("#d23a2a"), roughness=0.5)
    white = m.material("BarrierWhite", hex_rgb("#f2f2f2"), roughness=0.5)
    m.part("Posts", Geometry().box((0.15, 1.0, 0.15), (-1.7, 0.5, 0)).box((0.15, 1.0, 0.15), (1.7, 0.5, 0)), white)
    g = Geometry()
    for i in range(4):
        g.box((0.85, 0.35, 0.12), (-1.275 + i * 0.85, 0.85, 0))
    m.part("Board", g, red)
    return m


def cone():
    m = Model()
    orange = m.material("Cone", hex_rgb("#ff6a13"), roughness=0.5)
    white = m.material("ConeBand", hex_rgb("#f5f5f5"), roughness=0.5)
    m.part("Base", Geometry().box((0.5, 0.06, 0.5), (0, 0.03, 0)), orange)
    m.part("Cone", Geometry().cylinder(0.2, 0.7, "y", (0, 0.41, 0), segments=10, radius2=0.03), orange)
    m.part("Band", Geometry().cylinder(0.15, 0.1, "y", (0, 0.45, 0), segments=10, radius2=0.125, caps=False), white)
    return m


def grandstand():
    m = Model()
    steel = m.material("Steel", hex_rgb("#8e99a4"), roughness=0.5, metallic=0.6)
    seats = m.material("Seats", hex_rgb("#2e6fd8"), roughness=0.6)
    roof = m.material("StandRoof", hex_rgb("#e8e8e8"), roughness=0.5)
    g = Geometry()
    for i in range(5):
        g.box((20.0, 0.5, 1.2), (0, 0.25 + i * 0.6, -i * 1.2))
    m.part("Steps", g, steel)
    s = Geometry()
    for i in range(5):
        s.box((19.6, 0.35, 0.5), (0, 0.67 + i * 0.6, -i * 1.2 - 0.2))
    m.part("Seats", s, seats)
    m.part("Columns", Geometry().box((0.3, 6.0, 0.3), (-9.8, 3.0, -5.2)).box((0.3, 6.0, 0.3), (9.8, 3.0, -5.2)), steel)
    m.part("Roof", Geometry().box((21.0, 0.2, 7.0), (0, 6.1, -2.6)), roof)
    return m


def cow():
    m = Model()
    hide = m.material("Hide", hex_rgb("#f0ebe0"), roughness=0.9)
    spots = m.material("Spots", hex_rgb("#2c2420"), roughness=0.9)
    m.part("Body", bevel_box((0.9, 0.8, 1.8), (0, 1.1, 0), 0.15), hide)
    m.part("Head", bevel_box((0.5, 0.5, 0.6), (0, 1.35, 1.1), 0.08), hide)
    g = Geometry()
    for x, z in ((-0.3, -0.6), (0.3, -0.6), (-0.3, 0.6), (0.3, 0.6)):
        g.box((0.18, 0.7, 0.18), (x, 0.35, z))
    g.box((0.92, 0.3, 0.5), (0, 1.25, -0.2))
    m.part("Legs", g, spots)
    return m


def gate(color):
    """An arch that spans a road lane pair, for checkpoints and finish lines."""
    m = Model()
    post = m.material("GatePost", hex_rgb("#f4f4f4"), roughness=0.4)
    band = m.material("GateBand", hex_rgb(color), roughness=0.3, emissive=tuple(c * 0.6 for c in hex_rgb(color)))
    m.part("Posts", Geometry().box((0.4, 5.0, 0.4), (-4.5, 2.5, 0)).box((0.4, 5.0, 0.4), (4.5, 2.5, 0)), post)
    m.part("Band", bevel_box((9.4, 0.9, 0.5), (0, 5.0, 0), 0.1), band)
    return m


def coin():
    m = Model()
    gold = m.material("Gold", hex_rgb("#ffcc22"), roughness=0.2, metallic=0.9, emissive=(0.35, 0.25, 0.0))
    m.part("Coin", Geometry().cylinder(0.5, 0.12, "x", segments=14), gold)
    return m


MODELS = {
    "police_bus": police_bus,
    "truck": lambda: vehicle("Truck", "#d9822b", 2.5, 8.4, 1.3, 0.55, (2.4, 1.4, 2.8), bed=(5.4, -1.3)),
    "jeep": lambda: vehicle("Jeep", "#5b7a3a", 2.0, 4.4, 0.9, 0.5, (2.6, 0.95, -0.2)),
    "sedan": lambda: vehicle("Sedan", "#2b5fa8", 1.85, 4.6, 0.7, 0.32, (2.4, 0.7, -0.2)),
    "sports_car": lambda: vehicle("SportsCar", "#c8202a", 1.95, 4.4, 0.55, 0.22, (1.9, 0.55, -0.3)),
    "wheel_large": lambda: wheel(0.5, 0.42, "#b9bec4"),
    "wheel_medium": lambda: wheel(0.42, 0.34, "#9aa0a6"),
    "wheel_small": lambda: wheel(0.34, 0.26, "#d0d4d8"),
    "house_cream": lambda: house("#efe3c4", "#b5532f"),
    "house_white": lambda: house("#f5f1e8", "#8e3b25"),
    "garage": garage_building,
    "pine": pine,
    "round_tree": round_tree,
    "rock": rock,
    "barrier": barrier,
    "cone": cone,
    "grandstand": grandstand,
    "cow": cow,
    "checkpoint_gate": lambda: gate("#19c3ff"),
    "time_gate": lambda: gate("#37e05a"),
    "finish_gate": lambda: gate("#ffd21f"),
    "coin": coin,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in MODELS.items():
        path = os.path.join(OUT, name + ".glb")
        make().write(path)
        print("wrote", os.path.relpath(path), os.path.getsize(path), "bytes")


if __name__ == "__main__":
    main()
