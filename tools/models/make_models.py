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


def body_with_arches(g, width, z_min, z_max, y_min, y_max, axles, arch_half, arch_top):
    """A lower body of full-width blocks with an opening over each wheel, so the
    tyres show from the side as they turn and steer."""
    cuts = sorted((z - arch_half, z + arch_half) for z in axles)
    z = z_min
    for lo, hi in cuts:
        if lo > z:
            g.box((width, y_max - y_min, lo - z), (0, (y_min + y_max) / 2, (z + lo) / 2))
        if arch_top < y_max:
            g.box((width, y_max - arch_top, hi - lo), (0, (arch_top + y_max) / 2, (lo + hi) / 2))
        z = hi
    if z_max > z:
        g.box((width, y_max - y_min, z_max - z), (0, (y_min + y_max) / 2, (z + z_max) / 2))
    return g


def vehicle(name, body_color, width, length, body_h, ride, cabin, axles, wheel_r, stripe=None, sirens=False,
            bed=None, glazing=True):
    """A vehicle: lower body with wheel arches, cabin with dark glass, bumpers, lights.
    Returns the model and its shared materials for the builders that add to it."""
    m = Model()
    body = m.material(name + "Body", hex_rgb(body_color), roughness=0.35, metallic=0.2)
    glass = m.material("Glass", hex_rgb("#1c2733"), roughness=0.08, metallic=0.4)
    trim = m.material("Trim", hex_rgb("#2a2a2e"), roughness=0.7)
    head = m.material("Headlight", hex_rgb("#fff6d8"), roughness=0.2, emissive=(1.0, 0.95, 0.8))
    tail = m.material("Taillight", hex_rgb("#c0161b"), roughness=0.3, emissive=(0.7, 0.05, 0.05))
    mats = {"body": body, "glass": glass, "trim": trim, "head": head, "tail": tail}
    top = ride + body_h
    arch_half = wheel_r + 0.12
    arch_top = min(2 * wheel_r + 0.1, top)
    m.part("Body", body_with_arches(Geometry(), width, -length / 2, length / 2, ride, top, axles, arch_half, arch_top),
           body)
    # Dark wheel wells behind the arches.
    wells = Geometry()
    for z in axles:
        wells.box((width - 0.5, arch_top - ride + 0.02, 2 * arch_half), (0, (ride + arch_top) / 2, z))
    m.part("WheelWells", wells, trim)
    cab_len, cab_h, cab_z = cabin
    if cab_len > 0:
        m.part("Cabin", bevel_box((width * 0.94, cab_h, cab_len), (0, top + cab_h / 2, cab_z), 0.1), body)
    if cab_len > 0 and glazing:
        m.part("Windows", Geometry().box((width * 0.96, cab_h * 0.62, cab_len * 0.86),
                                         (0, top + cab_h * 0.52, cab_z)), glass)
        front = cab_z + cab_len / 2 + 0.01
        m.part("Windscreen", Geometry().box((width * 0.84, cab_h * 0.72, 0.05), (0, top + cab_h * 0.5, front)), glass)
        m.part("RearWindow", Geometry().box((width * 0.8, cab_h * 0.6, 0.05),
                                            (0, top + cab_h * 0.52, cab_z - cab_len / 2 - 0.01)), glass)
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
        m.part("BedWalls", Geometry().box((width, 0.5, bed_len), (0, top + 0.25, bed_z)).box(
            (width - 0.2, 0.52, bed_len - 0.2), (0, top + 0.3, bed_z)), trim)
    if sirens:
        z = cab_z + cab_len / 2 - 0.9
        light_bar(m, width, top + cab_h, z)
    return m, mats


def light_bar(m, width, top, z):
    trim = m.material("Trim", hex_rgb("#2a2a2e"), roughness=0.7)
    m.part("LightBar", bevel_box((width * 0.62, 0.12, 0.42), (0, top + 0.06, z), 0.03), trim)
    m.part("SirenLeft", bevel_box((width * 0.27, 0.22, 0.36), (-width * 0.155, top + 0.21, z), 0.04),
           m.material("SirenRed", hex_rgb("#d0101a"), roughness=0.2, emissive=(0.5, 0.0, 0.0)))
    m.part("SirenRight", bevel_box((width * 0.27, 0.22, 0.36), (width * 0.155, top + 0.21, z), 0.04),
           m.material("SirenBlue", hex_rgb("#1030e0"), roughness=0.2, emissive=(0.0, 0.0, 0.5)))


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
    """A city bus: flat front with a deep windscreen, a row of side windows
    between white pillars, a glazed door ahead of the front axle on the kerb
    side, the navy livery band and the light bar at the front of the roof."""
    width, length, ride, body_h, cab_h = 2.5, 11.8, 0.45, 1.2, 1.45
    front_axle, rear_axle = 3.3, -2.9
    door_z0, door_z1 = 4.1, 5.1
    m, mats = vehicle("PoliceBus", "#f4f4f2", width, length, body_h, ride, (11.8, cab_h, 0.0), (front_axle, rear_axle),
                      0.5, glazing=False)
    glass, trim = mats["glass"], mats["trim"]
    top = ride + body_h
    half = width * 0.47  # the cabin's side
    # Side windows: one pane per bay, white pillars left between them.
    panes = Geometry()
    for side in (-1, 1):
        for i in range(8):
            z0 = -5.5 + i * 1.34
            z1 = z0 + 1.16
            if side > 0 and z1 > door_z0 - 0.1:
                continue  # the door takes the kerb side's front bay
            panes.box((0.03, 0.95, z1 - z0), (side * (half + 0.012), top + 0.75, (z0 + z1) / 2))
    panes.box((0.03, 0.95, 0.7), (-(half + 0.012), top + 0.75, 5.25))  # the driver's window
    panes.box((width * 0.8, 0.8, 0.05), (0, top + 0.8, -length / 2 - 0.012))
    m.part("SideWindows", panes, glass)
    m.part("Door", Geometry().box((0.04, 2.3, door_z1 - door_z0), (width / 2 + 0.015, ride + 0.1 + 1.15, (door_z0 + door_z1) / 2))
           .box((0.04, 2.3, door_z1 - door_z0), (half + 0.02, ride + 0.1 + 1.15, (door_z0 + door_z1) / 2)), glass)
    m.part("DoorFrame", Geometry().box((0.03, 2.42, door_z1 - door_z0 + 0.12),
                                       (width / 2 + 0.004, ride + 0.1 + 1.15, (door_z0 + door_z1) / 2)), trim)
    # A deep windscreen and a lit destination board above it.
    m.part("FrontScreen", Geometry().box((width * 0.86, 1.45, 0.05), (0, top + 0.45, length / 2 + 0.015)), glass)
    m.part("DestinationBoard", Geometry().box((width * 0.7, 0.26, 0.05), (0, top + 1.3, length / 2 + 0.03)),
           m.material("DestinationBoard", hex_rgb("#ffb020"), roughness=0.3, emissive=(0.6, 0.35, 0.0)))
    m.part("Grille", Geometry().box((width * 0.5, 0.3, 0.05), (0, ride + 0.55, length / 2 + 0.02)), trim)
    # Navy belt line under the windows.
    m.part("Stripe", Geometry().box((width + 0.02, 0.1, length * 0.99), (0, top - 0.02, 0)),
           m.material("PoliceBusStripe", hex_rgb("#15224f"), roughness=0.4))
    # Side panels carry the textured livery band, broken by the wheel arches and the door.
    liv = m.material("PoliceLivery", (1, 1, 1), roughness=0.4, texture_png=livery_png())
    g = Geometry()
    arch = 0.5 + 0.12
    for side in (-1, 1):
        x = side * (width / 2 + 0.012)
        spans = [(-5.8, rear_axle - arch), (rear_axle + arch, front_axle - arch)]
        spans += [(front_axle + arch, door_z0 - 0.06), (door_z1 + 0.06, 5.8)] if side > 0 else [(front_axle + arch, 5.8)]
        for z0, z1 in spans:
            g.quad((x, 0.6, z0), (x, 0.6, z1), (x, 1.5, z1), (x, 1.5, z0), (side, 0, 0),
                   ((0, 0), ((z1 - z0) / 1.9, 0), ((z1 - z0) / 1.9, 1), (0, 1)))
    m.part("Livery", g, liv)
    light_bar(m, width, top + cab_h, 4.3)
    return m


def truck():
    """A cargo truck: a tall cab at the front with its own windscreen and
    grille, a dark chassis rail, and a box body behind."""
    width, length, ride = 2.5, 8.4, 0.55
    m, mats = vehicle("Truck", "#d9822b", width, length, 0.7, ride, (0, 0, 0), (2.9, -2.5), 0.5)
    glass, trim, body = mats["glass"], mats["trim"], mats["body"]
    top = ride + 0.7
    cab_z0, cab_z1, cab_h = 1.7, 4.2, 1.75
    cz = (cab_z0 + cab_z1) / 2
    m.part("Cab", bevel_box((width * 0.98, cab_h, cab_z1 - cab_z0), (0, top + cab_h / 2, cz), 0.12), body)
    m.part("CabRoof", bevel_box((width * 0.9, 0.3, 1.3), (0, top + cab_h + 0.15, cz - 0.3), 0.08), body)
    m.part("Windscreen", Geometry().box((width * 0.86, 0.8, 0.05), (0, top + cab_h - 0.55, cab_z1 + 0.012)), glass)
    side = Geometry()
    for s in (-1, 1):
        side.box((0.03, 0.7, 1.0), (s * (width * 0.49 + 0.012), top + cab_h - 0.55, cab_z1 - 0.65))
    m.part("CabWindows", side, glass)
    m.part("Grille", Geometry().box((width * 0.6, 0.55, 0.05), (0, top + 0.3, cab_z1 + 0.012)), trim)
    box_len, box_h = 5.6, 2.4
    box_z = cab_z0 - 0.15 - box_len / 2
    m.part("CargoBox", bevel_box((width, box_h, box_len), (0, top + box_h / 2, box_z), 0.06),
           m.material("TruckCargo", hex_rgb("#e9e5dc"), roughness=0.6))
    # The top band stands 1 cm proud of the box's roof, so the two never share a plane.
    m.part("CargoTrim", Geometry().box((width + 0.02, 0.2, box_len + 0.02), (0, top + box_h - 0.09, box_z))
           .box((width + 0.02, 0.2, box_len + 0.02), (0, top + 0.1, box_z)), body)
    m.part("Exhaust", Geometry().cylinder(0.07, 1.4, "y", center=(width / 2 - 0.15, top + cab_h - 0.3, cab_z0 - 0.08),
                                          segments=8), trim)
    return m


def jeep():
    """An off-roader: tall and square, a spare wheel on the tailgate, a roof
    rack and a bull bar."""
    m, mats = vehicle("Jeep", "#5b7a3a", 2.0, 4.4, 0.9, 0.5, (2.6, 0.95, -0.35), (1.35, -1.35), 0.42)
    trim = mats["trim"]
    top = 0.5 + 0.9 + 0.95
    rack = Geometry()
    for x in (-0.75, 0.75):
        rack.box((0.06, 0.08, 2.3), (x, top + 0.1, -0.35))
    for z in (-1.3, -0.35, 0.6):
        rack.box((1.56, 0.06, 0.06), (0, top + 0.12, z))
    m.part("RoofRack", rack, trim)
    m.part("BullBar", Geometry().box((1.5, 0.08, 0.08), (0, 1.05, 2.42)).box((1.5, 0.08, 0.08), (0, 0.7, 2.42))
           .box((0.08, 0.5, 0.08), (-0.6, 0.88, 2.42)).box((0.08, 0.5, 0.08), (0.6, 0.88, 2.42)), trim)
    m.part("Spare", Geometry().cylinder(0.38, 0.26, "z", center=(0, 1.15, -2.34), segments=14), trim)
    m.part("Snorkel", Geometry().box((0.1, 1.0, 0.1), (1.03, 1.7, 1.0)), trim)
    return m


def sedan():
    """A family saloon: bonnet, cabin and boot in three steps."""
    m, mats = vehicle("Sedan", "#2b5fa8", 1.85, 4.6, 0.7, 0.32, (2.3, 0.68, -0.25), (1.45, -1.4), 0.34)
    m.part("Mirrors", Geometry().box((0.12, 0.1, 0.16), (-0.98, 1.12, 0.75)).box((0.12, 0.1, 0.16), (0.98, 1.12, 0.75)),
           mats["trim"])
    return m


def sports_car():
    """A low two-seater: long bonnet, a small cabin set back, a rear wing."""
    m, mats = vehicle("SportsCar", "#c8202a", 1.95, 4.4, 0.55, 0.22, (1.7, 0.5, -0.45), (1.4, -1.35), 0.34)
    trim, body = mats["trim"], mats["body"]
    m.part("Wing", Geometry().box((1.8, 0.05, 0.35), (0, 1.12, -1.95)), body)
    m.part("WingStays", Geometry().box((0.06, 0.34, 0.12), (-0.6, 0.93, -1.95)).box((0.06, 0.34, 0.12), (0.6, 0.93, -1.95)),
           trim)
    m.part("BonnetVent", Geometry().box((0.7, 0.02, 0.5), (0, 0.78, 1.2)), trim)
    m.part("Splitter", Geometry().box((1.9, 0.04, 0.3), (0, 0.24, 2.3)), trim)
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


# --- Street, track and farm props: few parts each, so many instances draw in a few runs.

def parked_car(body):
    """A parked saloon in one piece: body, glass, tyres, lights (it never drives)."""
    m = Model()
    paint = m.material("Paint", hex_rgb(body), roughness=0.4)
    glass = m.material("Glass", hex_rgb("#1c2632"), roughness=0.1, metallic=0.3)
    tyre = m.material("Tyre", hex_rgb("#1a1a1a"), roughness=0.9)
    g = bevel_box((1.8, 0.7, 4.4), (0, 0.65, 0), 0.12)
    g.box((1.6, 0.12, 4.5), (0, 0.36, 0))
    m.part("Body", g, paint)
    m.part("Cabin", bevel_box((1.6, 0.62, 2.2), (0, 1.3, -0.2), 0.12), glass)
    w = Geometry()
    for x in (-0.82, 0.82):
        for z in (-1.4, 1.4):
            w.cylinder(0.34, 0.24, "x", (x, 0.34, z), segments=8)
    m.part("Wheels", w, tyre)
    return m


def lamp_post():
    m = Model()
    steel = m.material("LampSteel", hex_rgb("#3c4046"), roughness=0.5, metallic=0.5)
    glow = m.material("LampGlass", hex_rgb("#fff1c0"), roughness=0.3, emissive=(0.7, 0.62, 0.35))
    g = Geometry().cylinder(0.1, 5.6, "y", (0, 2.8, 0), segments=6)
    g.box((0.12, 0.12, 1.4), (0, 5.55, 0.65))
    g.cylinder(0.22, 0.3, "y", (0, 0.15, 0), segments=6)
    m.part("Pole", g, steel)
    m.part("Lamp", Geometry().box((0.36, 0.18, 0.6), (0, 5.42, 1.25)), glow)
    return m


def road_sign(face):
    """A round sign on a post; the face colour tells the signs apart."""
    m = Model()
    post = m.material("SignPost", hex_rgb("#9aa0a6"), roughness=0.5, metallic=0.5)
    rim = m.material("SignRim", hex_rgb("#d42a2a"), roughness=0.5)
    plate = m.material("SignFace", hex_rgb(face), roughness=0.5)
    m.part("Post", Geometry().cylinder(0.05, 2.4, "y", (0, 1.2, 0), segments=6), post)
    m.part("Rim", Geometry().cylinder(0.38, 0.04, "z", (0, 2.3, 0.04), segments=12), rim)
    m.part("Face", Geometry().cylinder(0.3, 0.04, "z", (0, 2.3, 0.07), segments=12), plate)
    return m


def bus_stop():
    """A shelter with a glass back, a bench, a roof and the stop's sign."""
    m = Model()
    frame = m.material("ShelterFrame", hex_rgb("#2f5e8c"), roughness=0.4, metallic=0.4)
    glass = m.material("ShelterGlass", hex_rgb("#a9c6d6"), roughness=0.1, metallic=0.2)
    wood = m.material("Bench", hex_rgb("#9a7448"), roughness=0.8)
    g = Geometry()
    for x in (-1.9, 1.9):
        g.box((0.1, 2.5, 0.1), (x, 1.25, -0.6)).box((0.1, 2.5, 0.1), (x, 1.25, 0.6))
    g.box((4.2, 0.12, 1.6), (0, 2.56, 0))
    g.cylinder(0.05, 2.8, "y", (2.6, 1.4, 0.7), segments=6)
    g.box((0.6, 0.6, 0.06), (2.6, 2.6, 0.7))
    m.part("Frame", g, frame)
    m.part("Glass", Geometry().box((3.7, 1.9, 0.04), (0, 1.35, -0.62)).box((0.04, 1.9, 1.1), (-1.9, 1.35, 0)), glass)
    m.part("Bench", Geometry().box((3.0, 0.08, 0.45), (0, 0.5, -0.3)).box((0.1, 0.5, 0.4), (-1.2, 0.25, -0.3))
           .box((0.1, 0.5, 0.4), (1.2, 0.25, -0.3)), wood)
    return m


def mailbox():
    m = Model()
    red = m.material("MailRed", hex_rgb("#c8322a"), roughness=0.5)
    dark = m.material("MailSlot", hex_rgb("#2b2b2b"), roughness=0.6)
    m.part("Box", Geometry().cylinder(0.28, 1.3, "y", (0, 0.65, 0), segments=10).cylinder(0.3, 0.08, "y", (0, 1.34, 0),
           segments=10), red)
    m.part("Slot", Geometry().box((0.3, 0.05, 0.04), (0, 1.05, 0.28)), dark)
    return m


def hedge():
    m = Model()
    leaves = m.material("HedgeLeaves", hex_rgb("#3d7434"), roughness=0.95)
    m.part("Hedge", bevel_box((4.0, 1.3, 1.1), (0, 0.65, 0), 0.25), leaves)
    return m


def fence():
    """A 4 m run of farm fence: three posts and two rails."""
    m = Model()
    wood = m.material("FenceWood", hex_rgb("#8a6a44"), roughness=0.9)
    g = Geometry()
    for x in (-2.0, 0.0, 2.0):
        g.box((0.14, 1.2, 0.14), (x, 0.6, 0))
    g.box((4.1, 0.12, 0.06), (0, 0.5, 0.07)).box((4.1, 0.12, 0.06), (0, 0.95, 0.07))
    m.part("Fence", g, wood)
    return m


def tyre_wall():
    """A 4 m wall of tyre stacks, banded white on top (one open column per stack keeps it cheap:
    the top is seen from the driver's seat only edge-on)."""
    m = Model()
    black = m.material("TyreRubber", hex_rgb("#1d1d1f"), roughness=0.9)
    white = m.material("TyreBand", hex_rgb("#f0f0f0"), roughness=0.6)
    g, t = Geometry(), Geometry()
    for i in range(6):
        g.cylinder(0.34, 0.56, "y", (-1.7 + i * 0.68, 0.28, 0), segments=6, caps=False)
        t.cylinder(0.34, 0.26, "y", (-1.7 + i * 0.68, 0.69, 0), segments=6, caps=False)
    m.part("Tyres", g, black)
    m.part("Top", t, white)
    return m


def marshal_post():
    """A marshal's booth: a white box with an orange roof and a flag."""
    m = Model()
    white = m.material("PostWhite", hex_rgb("#f2f2f2"), roughness=0.6)
    orange = m.material("PostOrange", hex_rgb("#ff7a1a"), roughness=0.5, emissive=(0.2, 0.08, 0.0))
    g = bevel_box((1.8, 2.2, 1.6), (0, 1.1, 0), 0.08)
    g.cylinder(0.04, 3.6, "y", (1.1, 1.8, 0.6), segments=5)
    m.part("Booth", g, white)
    m.part("Roof", Geometry().box((2.1, 0.16, 1.9), (0, 2.28, 0)).box((0.8, 0.5, 0.03), (1.5, 3.3, 0.6)), orange)
    return m


def banner(color):
    """A bright advertising-free banner between two posts."""
    m = Model()
    post = m.material("BannerPost", hex_rgb("#d8dce2"), roughness=0.5, metallic=0.4)
    cloth = m.material("BannerCloth", hex_rgb(color), roughness=0.6, emissive=tuple(c * 0.15 for c in hex_rgb(color)))
    stripe = m.material("BannerStripe", hex_rgb("#ffffff"), roughness=0.6)
    m.part("Posts", Geometry().box((0.12, 2.6, 0.12), (-3.0, 1.3, 0)).box((0.12, 2.6, 0.12), (3.0, 1.3, 0)), post)
    m.part("Cloth", Geometry().box((5.9, 1.1, 0.05), (0, 1.9, 0)), cloth)
    m.part("Stripe", Geometry().box((5.9, 0.14, 0.06), (0, 1.45, 0)), stripe)
    return m


def pit_building():
    """The pit garages: a long low block with roller doors and a roof terrace."""
    m = Model()
    walls = m.material("PitWalls", hex_rgb("#e6e8ec"), roughness=0.6)
    doors = m.material("PitDoors", hex_rgb("#3a4452"), roughness=0.4, metallic=0.5)
    red = m.material("PitTrim", hex_rgb("#d42a2a"), roughness=0.5)
    m.part("Walls", bevel_box((30.0, 5.0, 9.0), (0, 2.5, 0), 0.2), walls)
    d = Geometry()
    for i in range(6):
        d.box((3.6, 3.4, 0.1), (-12.5 + i * 5.0, 1.7, 4.52))
    m.part("Doors", d, doors)
    m.part("Trim", Geometry().box((30.4, 0.5, 9.4), (0, 5.1, 0)), red)
    # the side that faces the track: team-room windows and a stripe, so the straight's
    # inside is not a blank wall
    glass = m.material("PitGlass", hex_rgb("#6f8fae"), roughness=0.15, metallic=0.3)
    w = Geometry()
    for i in range(10):
        w.box((2.2, 1.3, 0.08), (-13.0 + i * 2.9, 3.3, -4.52))
    m.part("Windows", w, glass)
    m.part("Stripe", Geometry().box((30.1, 0.35, 0.08), (0, 1.3, -4.53)).box((0.08, 0.35, 9.1), (15.03, 1.3, 0))
           .box((0.08, 0.35, 9.1), (-15.03, 1.3, 0)), red)
    # flags along the roof's track edge, in the banners' colours
    poles = Geometry()
    for i in range(6):
        poles.cylinder(0.05, 2.4, "y", (-12.5 + i * 5.0, 6.55, -3.9), segments=5)
    m.part("FlagPoles", poles, m.material("PitPole", hex_rgb("#d8dce2"), roughness=0.5, metallic=0.4))
    for colour, first in (("#e8402c", 0), ("#2c62e8", 1), ("#f5c518", 2)):
        f = Geometry()
        for i in range(first, 6, 3):
            f.box((1.3, 0.8, 0.04), (-12.5 + i * 5.0 + 0.7, 7.3, -3.9))
        m.part("Flag" + colour[1:], f, m.material("PitFlag" + colour[1:], hex_rgb(colour), roughness=0.6,
                                                  emissive=tuple(c * 0.12 for c in hex_rgb(colour))))
    return m


def crowd():
    """Spectators for a grandstand's rows (the stand's own shape: 20 m rows stepping up and back)."""
    m = Model()
    shirts = ["#e84a3a", "#f2c511", "#2e9bd8", "#f5f5f5", "#3ab05a", "#f08a24"]
    parts = [Geometry() for _ in shirts]
    skin = Geometry()
    seed = 7
    for row in range(5):
        for k in range(10):
            seed = (seed * 1103515245 + 12345) % 2147483648
            if seed % 5 == 0:
                continue  # an empty seat
            x = -8.8 + k * 1.95 + (seed % 7) * 0.06
            y, z = 0.85 + row * 0.6, -row * 1.2 - 0.15
            parts[seed % len(shirts)].box((0.44, 0.55, 0.3), (x, y + 0.27, z))
            skin.box((0.22, 0.24, 0.22), (x, y + 0.68, z))
    for i, (c, g) in enumerate(zip(shirts, parts)):
        m.part(f"Shirts{i}", g, m.material(f"Shirt{i}", hex_rgb(c), roughness=0.8))
    m.part("Heads", skin, m.material("Faces", hex_rgb("#d9a27a"), roughness=0.8))
    return m


def hay_bale():
    m = Model()
    hay = m.material("Hay", hex_rgb("#d8b45a"), roughness=0.95)
    m.part("Bale", Geometry().cylinder(0.75, 1.2, "x", (0, 0.75, 0), segments=10), hay)
    return m


def barn():
    """A farm barn: red boards, a grey roof, white door frame."""
    m = Model()
    red = m.material("BarnRed", hex_rgb("#a33a2a"), roughness=0.85)
    roof = m.material("BarnRoof", hex_rgb("#5b5f66"), roughness=0.7)
    white = m.material("BarnTrim", hex_rgb("#efe9dc"), roughness=0.7)
    m.part("Walls", bevel_box((10.0, 5.0, 14.0), (0, 2.5, 0), 0.15), red)
    m.part("Roof", Geometry().prism(11.0, 3.6, 14.6, (0, 5.0, 0)), roof)
    m.part("Door", Geometry().box((3.6, 3.6, 0.1), (0, 1.8, 7.02)).box((0.3, 0.3, 0.3), (0, 6.6, 7.1)), white)
    return m


MODELS = {
    "police_bus": police_bus,
    "truck": truck,
    "jeep": jeep,
    "sedan": sedan,
    "sports_car": sports_car,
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
    "parked_car_red": lambda: parked_car("#b8342c"),
    "parked_car_cream": lambda: parked_car("#e9dfc4"),
    "parked_car_green": lambda: parked_car("#3f7a52"),
    "lamp_post": lamp_post,
    "road_sign": lambda: road_sign("#f4f4f4"),
    "bus_stop": bus_stop,
    "mailbox": mailbox,
    "hedge": hedge,
    "fence": fence,
    "tyre_wall": tyre_wall,
    "marshal_post": marshal_post,
    "banner_red": lambda: banner("#e8362a"),
    "banner_blue": lambda: banner("#2a7fe8"),
    "pit_building": pit_building,
    "crowd": crowd,
    "hay_bale": hay_bale,
    "barn": barn,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in MODELS.items():
        path = os.path.join(OUT, name + ".glb")
        make().write(path)
        print("wrote", os.path.relpath(path), os.path.getsize(path), "bytes")


if __name__ == "__main__":
    main()
