#!/usr/bin/env python3
"""Places the scenery of the three environment templates that the level
routes drive past: the village's garage and the cows grazing in its fields,
the racing track's start gate, bend barriers and pit cones, the terrain's
river ford with its bank rocks.

Each template gets one "Scenery" group, rebuilt on every run, so running it
again after a merge gives the same result:

    python3 tools/levels/dress_environments.py

It also shapes what a vehicle runs into, in every environment and in the
planted pine: trunks are round (a capsule a bus slides off, never a box
corner it hangs on), and fences, walls, tyre stacks and barrier boards stand
3 m tall to the physics. The vehicles' bodies start a metre above the road
(a hard landing on the springs must not touch it), so anything lower would
pass under the body and lift the wheels onto it, where a bus sits wedged.

Models are reused (a few of each, told apart by scale, rotation and place);
the renderer merges their small repeated parts into a few draws.

Along the routes it sets street, track and farm props (see "Street, track and
farm props" below), each environment's summer set and the roads rain wets.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TEMPLATES = os.path.join(ROOT, "content", "templates")


SOLID_HEIGHT = 3.0  # m: what stands in a vehicle's way reaches above its body
SLIDE = 0.2  # friction of what a vehicle should scrape along, not stick to


def model(name, asset, position, yaw=0.0, scale=None, collider=None):
    o = {"name": name, "position": [round(v, 3) for v in position], "rotation": [0.0, round(yaw, 2), 0.0]}
    if scale is not None:
        o["scale"] = scale
    o["components"] = [{"type": "ModelInstance", "model": {"asset": asset}}]
    if collider is not None:
        center, size, *friction = collider
        box = {"type": "BoxCollider", "center": center, "size": size}
        if friction:
            box["friction"] = friction[0]
        o["components"].append(box)
    return o


def trunk(radius=0.4, height=7.0):
    """A round trunk from the ground up, in the tree's own (uniformly scaled) space."""
    return {"type": "CapsuleCollider", "center": [0, height / 2, 0], "radius": radius, "height": height,
            "friction": SLIDE}


def set_collider(o, collider):
    o["components"] = [c for c in o.get("components", []) if not c["type"].endswith("Collider")] + [collider]


def tall_box(o):
    """A box collider over a unit cube scaled to the object, raised to SOLID_HEIGHT from the ground."""
    sy = o["scale"][1]
    bottom = o["position"][1] - sy / 2
    height = SOLID_HEIGHT - bottom
    # thin boards get half a metre of thickness, so a fast vehicle never slips through
    depth = max(1.0, 0.5 / o["scale"][2])
    set_collider(o, {"type": "BoxCollider", "center": [0, round((bottom + height / 2 - o["position"][1]) / sy, 4), 0],
                     "size": [1, round(height / sy, 4), depth], "friction": SLIDE})


def tall_round(o):
    """A capsule over a unit cylinder scaled to the object (tyre stacks), SOLID_HEIGHT tall."""
    sy = o["scale"][1]
    bottom = o["position"][1] - sy
    set_collider(o, {"type": "CapsuleCollider", "center": [0, round((bottom + SOLID_HEIGHT / 2 - o["position"][1]) / sy, 4), 0],
                     "radius": 0.5, "height": round(SOLID_HEIGHT / sy, 4), "friction": SLIDE})


def shape_obstacles(root):
    groups = {c["name"]: c for c in root["children"]}
    for name in ("Trees", "Shrubs"):
        for tree in groups.get(name, {}).get("children", []):
            set_collider(tree, trunk())
    for name in ("Fences", "Walls"):
        for board in groups.get(name, {}).get("children", []):
            tall_box(board)
    for stack in groups.get("TyreStacks", {}).get("children", []):
        tall_round(stack)


def village(template):
    kids = [
        # the police garage on the square's west side, its door towards the square
        model("Garage", "GarageBuilding", [-34.0, 0.0, 0.0], 90.0, None, ([0, 3, 0], [16, 6, 12])),
    ]
    # cows grazing along field paths inside the block; they only stroll, and
    # the fences keep them off the roads
    herd = [((40.0, 30.0), (58.0, 26.0), 0.5), ((-42.0, -28.0), (-56.0, -34.0), 0.4),
            ((36.0, -36.0), (48.0, -24.0), 0.45), ((-38.0, 34.0), (-52.0, 28.0), 0.35)]
    for i, ((ax, az), (bx, bz), speed) in enumerate(herd):
        path = f"BiggerEnvironment/Scenery/Herd{i}"
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        kids.append({
            "name": f"Herd{i}",
            "children": [
                {"name": "A", "position": [ax, 0.0, az]},
                {"name": "B", "position": [bx, 0.0, bz]},
                {"name": "Cow", "position": [ax, 0.0, az], "rotation": [0.0, round(yaw, 2), 0.0],
                 "scale": [1.0 + 0.08 * i] * 3,
                 "components": [
                     {"type": "ModelInstance", "model": {"asset": "Cow"}},
                     {"type": "RigidBody", "isKinematic": True, "useGravity": False, "mass": 400},
                     {"type": "BoxCollider", "center": [0, 1.0, 0], "size": [1.0, 1.6, 2.2]},
                     {"type": "WaypointFollower", "waypoints": [{"ref": f"{path}/A"}, {"ref": f"{path}/B"}],
                      "speed": speed, "loop": True},
                 ]},
            ],
        })
    return kids + village_streets(template, kids)


def track(template):
    gate = model("StartGate", "FinishGate", [-100.0, 0.0, -60.0], 90.0, [2.1, 1.3, 1.0])
    # its pillars are solid and round, like every gate's
    gate["children"] = [{"name": f"PostCollider{k + 1}", "position": [x, 2.5, 0.0],
                         "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 5.0,
                                         "friction": SLIDE}]}
                        for k, x in enumerate((-4.5, 4.5))]
    kids = [
        # start and finish over the main straight, wide enough for the whole track
        gate,
    ]
    # barriers round the outside of both bends, behind the tyre stacks
    n = 0
    for cx, side in ((120.0, 1.0), (-120.0, -1.0)):
        # a board every 3 degrees: 3.9 m apart on the 75 m circle, so the line is closed
        for k in range(57):
            a = math.radians(-84.0 + 3.0 * k)
            x = cx + side * 75.0 * math.cos(a)
            z = 75.0 * math.sin(a)
            # the boards face the track: along the bend's tangent
            yaw = math.degrees(math.atan2(-side * math.sin(a), math.cos(a)))
            kids.append(model(f"Barrier{n}", "Barrier", [x, 0.0, z], yaw + 90.0, None,
                              ([0, SOLID_HEIGHT / 2, 0], [4.0, SOLID_HEIGHT, 0.5], SLIDE)))
            n += 1
    # cones lining the pit lane's mouth
    for k in range(6):
        for side in (-1.0, 1.0):
            kids.append(model(f"Cone{k}{'L' if side < 0 else 'R'}", "TrafficCone",
                              [side * 5.6, 0.0, -20.0 - 6.0 * k], 0.0))
    return kids + track_side(template, kids)


def terrain(template):
    # the river ford: the lake stretched into a stream that crosses the ring
    # road in the south-east, where the road dips to the valley floor
    dressing = next(c for c in template["objects"][0]["children"] if c["name"] == "Dressing")
    lake = next((c for c in dressing["children"] if c["name"] == "Lake"), None)
    angle = math.radians(-55.0)
    cx, cz = 110.0 * math.cos(angle), 110.0 * math.sin(angle)
    if lake is not None:
        lake["position"] = [round(cx, 3), 0.12, round(cz, 3)]
        lake["rotation"] = [0.0, round(math.degrees(math.atan2(math.cos(angle), math.sin(angle))), 2), 0.0]
        lake["scale"] = [1.4, 1, 7.0]
    kids = []
    # boulders on both banks, clear of the road
    for i, (r, along, s, yaw) in enumerate(((96.0, -9.0, 1.6, 20.0), (95.0, 8.5, 2.0, 140.0),
                                            (125.0, -10.0, 2.4, 75.0), (126.0, 9.5, 1.8, 250.0))):
        x = r * math.cos(angle) - along * math.sin(angle)
        z = r * math.sin(angle) + along * math.cos(angle)
        kids.append(model(f"BankRock{i}", "Rock", [x, -0.3 * s, z], yaw, [s, s, s],
                          ([0, 0.55, 0], [2.2, 1.2, 1.8])))
    return kids + farmland(template, kids)


# The road surfaces that rain wets, by template.
WET = {
    "BiggerEnvironment.json": ["LoopRoad", "SquareRoad"],
    "SmallRacingTrackEnvironment.json": ["Track", "PitLane"],
    "TerrainEnviroment.json": ["DirtRing", "DirtSpur"],
}

SUMMER = {
    "BiggerEnvironment.json": ("VillageGrass", "RoadAsphalt", "TerrainRock", "VillageWall", "VillagePaving"),
    "SmallRacingTrackEnvironment.json": ("TrackGrass", "TrackAsphalt", "TerrainRock", "VillageWall", "TrackPaddock"),
    "TerrainEnviroment.json": ("TerrainGroundSummer", "DirtRoad", "TerrainRock", "VillageWall", "DirtRoad"),
}


def season_setting(node):
    for c in node.get("components", []):
        if c["type"] == "EnvironmentSetting":
            return c
    for child in node.get("children", []):
        found = season_setting(child)
        if found:
            return found
    return None


# ---------------------------------------------------------------------------
# Street, track and farm props along the routes. Each prop reuses one of a few
# models, told apart by scale, turn and (for cars, banners) a colour variant;
# the renderer draws repeats of one model as instanced runs. Props stand clear
# of every road by a margin, so no level's route runs into one, and solid ones
# carry a low-friction box that a bus slides along.

ASSETS = os.path.join(ROOT, "content", "assets.json")


def load_assets():
    with open(ASSETS, encoding="utf-8") as f:
        return json.load(f)


def road_paths(assets, names):
    meshes = {m["name"]: m for m in assets["meshes"]}
    out = []
    for n in names:
        m = meshes[n]
        pts = [(p[0], p[2]) for p in m["path"]]
        if m.get("closed"):
            pts.append(pts[0])
        out.append((pts, m["width"] / 2.0))
    return out


def seg_distance(px, pz, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    ll = dx * dx + dz * dz
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / ll))
    return math.hypot(px - ax - t * dx, pz - az - t * dz)


def clearance(px, pz, roads):
    """How far a point lies outside the nearest road's edge."""
    return min(seg_distance(px, pz, a, b) - half for pts, half in roads for a, b in zip(pts, pts[1:]))


def along(pts, spacing, start=0.0):
    """Points every `spacing` metres along a polyline: (x, z, heading in degrees, unit right normal)."""
    s, need = 0.0, start
    for (ax, az), (bx, bz) in zip(pts, pts[1:]):
        ll = math.hypot(bx - ax, bz - az)
        if ll == 0:
            continue
        ux, uz = (bx - ax) / ll, (bz - az) / ll
        while need <= s + ll:
            t = need - s
            yield ax + ux * t, az + uz * t, math.degrees(math.atan2(ux, uz)), (uz, -ux)
            need += spacing
        s += ll


SCENE = os.path.join(ROOT, "content", "scenes", "GamePlay.json")
TARGETS = ("Start", "Checkpoint", "Gate", "Goal", "ExtraTime", "Key", "Badge", "Barrier")
LINE_CLEARANCE = 5.0  # metres kept free on either side of a straight line between two of a level's targets


def level_lines(group):
    """Straight lines between every two targets of each level of the group: a driver heading from one
    to the next may cut a bend across the grass there, so no prop may stand on them."""
    with open(SCENE, encoding="utf-8") as f:
        scene = json.load(f)
    levels = next(o for o in scene["objects"] if o["name"] == group)
    lines = []
    for level in levels.get("children", []):
        spots = [(x, z) for name, x, z, _, _ in world_spots(level) if name.startswith(TARGETS)]
        for i, a in enumerate(spots):
            for b in spots[i + 1:]:
                if math.dist(a, b) < 110.0:
                    lines.append((a, b))
    return lines


class Placer:
    """Keeps props apart from each other, from what the template already holds, from the roads and from
    the lines the levels are driven along."""

    def __init__(self, roads, keep_out, margin, lines=()):
        self.roads, self.keep_out, self.margin, self.lines = roads, list(keep_out), margin, list(lines)
        self.kids = []

    def free(self, x, z, radius, margin=None):
        if clearance(x, z, self.roads) < (self.margin if margin is None else margin) + radius:
            return False
        if any(seg_distance(x, z, a, b) < LINE_CLEARANCE + radius for a, b in self.lines):
            return False
        return all(math.hypot(x - ox, z - oz) >= radius + r for ox, oz, r in self.keep_out)

    def put(self, name, asset, x, z, yaw, radius, y=0.0, scale=None, box=None, margin=None):
        if not self.free(x, z, radius, margin):
            return False
        o = model(f"{name}{len(self.kids)}", asset, [x, y, z], yaw % 360.0, scale)
        if box is not None:
            # as tall as SOLID_HEIGHT to the physics, however low the prop looks
            center, size = box
            sy = scale[1] if scale else 1.0
            h = max(size[1], SOLID_HEIGHT / sy)
            o["components"].append({"type": "BoxCollider", "center": [center[0], round(h / 2, 4), center[2]],
                                    "size": [size[0], round(h, 4), size[2]], "friction": SLIDE})
        self.kids.append(o)
        self.keep_out.append((x, z, radius))
        return True


def world_spots(node, ox=0.0, oz=0.0):
    """(x, z) of every object under node, parents' offsets added (the templates' groups do not turn)."""
    p = node.get("position") or [0.0, 0.0, 0.0]
    x, z = ox + p[0], oz + p[2]
    yield node["name"], x, z, node.get("scale"), node
    for c in node.get("children", []):
        yield from world_spots(c, x, z)


def jitter(i, k=0):
    """A repeatable pseudo-random number in [0, 1) for prop i."""
    v = math.sin(i * 12.9898 + k * 78.233) * 43758.5453
    return v - math.floor(v)


def keep_out_of(template, scenery, radii):
    """Spots of the template's and the scenery's objects, each with the radius its name asks for."""
    spots = []
    for node in template["objects"][0]["children"] + [{"name": "Scenery", "children": scenery}]:
        for name, x, z, scale, obj in world_spots(node):
            for prefix, r in radii:
                if name.startswith(prefix):
                    if isinstance(r, tuple):  # a long thing along x: spots along it
                        length = (scale or [1])[0] * r[0]
                        n = max(1, int(length / 4))
                        spots += [(x - length / 2 + length * (k + 0.5) / n, z, r[1]) for k in range(n)]
                    else:
                        spots.append((x, z, r))
                    break
    return spots


def village_streets(template, scenery):
    assets = load_assets()
    roads = road_paths(assets, ["VillageLoopRoad", "VillageSquareRoad"])
    keep = keep_out_of(template, scenery, [("House", 6.5), ("Tree", 3.0), ("Garage", 11.0), ("Lake", 17.0),
                                            ("Lamp", 2.0), ("Fence", (1.0, 1.5)), ("A", 4.0), ("B", 4.0),
                                            ("Cow", 4.0), ("Square", 22.0)])
    # the pavements end 3.5 m past the road's edge; props stand on them or beyond
    pl = Placer(roads, keep, 3.2, level_lines("VillageLevels"))
    loop = road_paths(assets, ["VillageLoopRoad"])[0][0]
    cars = ["ParkedCarRed", "ParkedCarCream", "ParkedCarGreen"]
    for i, (x, z, head, (nx, nz)) in enumerate(along(loop, 9.0, 4.0)):
        for side in (1.0, -1.0):
            k = i * 2 + (side > 0)
            r = jitter(k)
            if i % 4 == 0:
                d = 9.3
                pl.put("StreetLamp", "LampPost", x + side * nx * d, z + side * nz * d,
                       head + (90.0 if side < 0 else -90.0), 0.6, box=([0, 2.8, 0], [0.3, 5.6, 0.3]), margin=2.5)
            elif r < 0.22:
                d = 12.5
                pl.put("ParkedCar", cars[k % 3], x + side * nx * d, z + side * nz * d, head + (180.0 if r < 0.11 else 0),
                       2.6, box=([0, 0.8, 0], [1.8, 1.6, 4.5]))
            elif r < 0.55:
                d = 10.6 + 2.0 * jitter(k, 1)
                pl.put("Hedge", "Hedge", x + side * nx * d, z + side * nz * d, head + 90.0, 2.1,
                       scale=[1.0 + 0.4 * jitter(k, 2), 0.8 + 0.5 * jitter(k, 3), 1.0],
                       box=([0, 0.65, 0], [4.0, 1.3, 1.1]))
            elif r < 0.68:
                d = 9.6
                pl.put("Mailbox", "Mailbox", x + side * nx * d, z + side * nz * d, head - side * 90.0, 0.5,
                       box=([0, 0.7, 0], [0.6, 1.4, 0.6]), margin=2.5)
            elif r < 0.78:
                d = 9.6
                pl.put("Sign", "RoadSign", x + side * nx * d, z + side * nz * d, head + 180.0, 0.5,
                       box=([0, 1.2, 0], [0.15, 2.4, 0.15]), margin=2.5)
            elif r < 0.95:
                d = 15.0 + 6.0 * jitter(k, 4)
                pl.put("Fence", "FenceRun", x + side * nx * d, z + side * nz * d, head + 90.0, 2.1,
                       box=([0, 0.6, 0], [4.1, 1.2, 0.2]))
    # a bus stop on each straight, shelter back to the houses
    for x, z, head, (nx, nz) in list(along(loop, 200.0, 115.0)):
        for side in (1.0, -1.0):
            d = 12.0
            pl.put("BusStop", "BusStop", x + side * nx * d, z + side * nz * d, head + (90.0 if side > 0 else -90.0),
                   2.2, box=([0, 1.3, 0], [4.2, 2.6, 1.6]), margin=3.0)
    strips = [
        {"name": "Pavements", "components": [{"type": "MeshFilter", "mesh": {"asset": "VillageLoopPavement"}},
                                             {"type": "MeshRenderer", "materials": [{"asset": "VillagePaving"}]}]},
        {"name": "Kerbs", "components": [{"type": "MeshFilter", "mesh": {"asset": "VillageLoopKerb"}},
                                         {"type": "MeshRenderer", "materials": [{"asset": "KerbStone"}]}]},
        {"name": "SquarePavements", "components": [{"type": "MeshFilter", "mesh": {"asset": "VillageSquarePavement"}},
                                                   {"type": "MeshRenderer", "materials": [{"asset": "VillagePaving"}]}]},
        {"name": "SquareKerbs", "components": [{"type": "MeshFilter", "mesh": {"asset": "VillageSquareKerb"}},
                                               {"type": "MeshRenderer", "materials": [{"asset": "KerbStone"}]}]},
    ]
    return strips + pl.kids


def track_side(template, scenery):
    assets = load_assets()
    roads = road_paths(assets, ["RacingTrackRoad", "RacingPitLane"])
    keep = keep_out_of(template, scenery, [("Grandstand", 20.0), ("Lake", 19.0), ("Paddock", 22.0),
                                            ("TyreStack", 2.5), ("Barrier", 2.2), ("Banner", (18.0, 2.0)),
                                            ("Cone", 1.5), ("StartGate", 10.0)])
    pl = Placer(roads, keep, 4.0, level_lines("TrackLevels"))
    track = road_paths(assets, ["RacingTrackRoad"])[0][0]
    banners = ["BannerRed", "BannerBlue"]
    for i, (x, z, head, (nx, nz)) in enumerate(along(track, 8.0, 2.0)):
        # the track runs anticlockwise seen from above: the infield is on its left
        r = jitter(i, 7)
        inner = (-nx, -nz)
        d = 14.0
        # tyre walls inside the bends only: along the straights a driver swerving round a fallen
        # stone needs the infield's edge
        if i % 2 == 0 and abs(x) > 110.0:
            pl.put("TyreWall", "TyreWall", x + inner[0] * d, z + inner[1] * d, head + 90.0, 2.0,
                   box=([0, 0.4, 0], [4.1, 0.8, 0.7]))
        if i % 2 == 1 and abs(x) > 125.0:  # and behind the bend's barriers
            pl.put("TyreWall", "TyreWall", x + nx * 21.0, z + nz * 21.0, head + 90.0, 2.0,
                   box=([0, 0.4, 0], [4.1, 0.8, 0.7]))
        if i % 6 == 3:
            d = 19.0
            pl.put("Marshal", "MarshalPost", x + nx * d, z + nz * d, head + 90.0, 1.6,
                   box=([0, 1.1, 0], [1.8, 2.2, 1.6]))
        elif r < 0.45:
            d = 19.5
            pl.put("Banner", banners[i % 2], x + nx * d, z + nz * d, head + 90.0, 3.2,
                   box=([0, 1.3, 0], [6.0, 2.6, 0.2]))
    # the pit garages along the pit lane, doors to it
    # (the first free side of it; its box is long, so three spots along it are checked)
    # (a 21 m block: three spots along it are checked)
    for x, yaw in ((14.5, -90.0), (-14.5, 90.0), (18.0, -90.0), (-18.0, 90.0)):
        if all(pl.free(x, z, 4.5, 4.0) for z in (-26.0, -33.0, -40.0)):
            pl.put("Pits", "PitBuilding", x, -33.0, yaw, 4.5, scale=[0.7, 1.0, 1.0],
                   box=([0, 2.5, 0], [30.0, 5.0, 9.0]), margin=4.0)
            break
    # spectators in every stand
    for name, x, z, scale, obj in world_spots(next(c for c in template["objects"][0]["children"]
                                                  if c["name"] == "Grandstands")):
        if name.startswith("Grandstand") and name != "Grandstands":
            o = model(f"Crowd{name[len('Grandstand'):]}", "Crowd", [x, 0.0, z], obj["rotation"][1], obj.get("scale"))
            pl.kids.append(o)
    return pl.kids


def terrain_height(assets, x, z):
    h = next(m for m in assets["meshes"] if m["name"] == "TerrainHills")
    cols, rows = h["columns"], h["rows"]
    sx, sy, sz = h["size"]
    fx = (x + 200.0) / sx * (cols - 1)
    fz = (z + 200.0) / sz * (rows - 1)
    ix, iz = max(0, min(cols - 2, int(fx))), max(0, min(rows - 2, int(fz)))
    tx, tz = fx - ix, fz - iz
    g = lambda a, b: h["heights"][b * cols + a] * sy  # noqa: E731
    top = g(ix, iz) * (1 - tx) + g(ix + 1, iz) * tx
    bottom = g(ix, iz + 1) * (1 - tx) + g(ix + 1, iz + 1) * tx
    return top * (1 - tz) + bottom * tz


def farmland(template, scenery):
    assets = load_assets()
    roads = road_paths(assets, ["TerrainRingRoad", "TerrainSpurRoad"])
    keep = keep_out_of(template, scenery, [("Rock", 6.0), ("Shrub", 2.5), ("Lake", 22.0), ("BankRock", 4.0),
                                            ("Camp", 27.0)])
    pl = Placer(roads, keep, 3.5, level_lines("TerrainLevels"))
    ring = road_paths(assets, ["TerrainRingRoad"])[0][0]
    at = lambda x, z: terrain_height(assets, x, z) - 0.05  # noqa: E731
    trees = ["Pine", "RoundTree"]
    for i, (x, z, head, (nx, nz)) in enumerate(along(ring, 7.0, 3.0)):
        for side in (1.0, -1.0):
            k = i * 2 + (side > 0)
            r = jitter(k, 11)
            if r < 0.35:
                d = 11.0
                px, pz = x + side * nx * d, z + side * nz * d
                pl.put("Fence", "FenceRun", px, pz, head + 90.0, 2.1, y=at(px, pz),
                       box=([0, 0.6, 0], [4.1, 1.2, 0.2]))
            elif r < 0.5:
                d = 14.0 + 8.0 * jitter(k, 12)
                px, pz = x + side * nx * d, z + side * nz * d
                pl.put("HayBale", "HayBale", px, pz, 360.0 * jitter(k, 13), 1.0, y=at(px, pz),
                       box=([0, 0.75, 0], [1.2, 1.5, 1.5]))
            elif r < 0.75:
                d = 15.0 + 20.0 * jitter(k, 14)
                px, pz = x + side * nx * d, z + side * nz * d
                s = 0.7 + 0.7 * jitter(k, 15)
                pl.put("Tree", trees[k % 2], px, pz, 360.0 * jitter(k, 16), 2.5, y=at(px, pz), scale=[s, s, s],
                       box=([0, 2.0, 0], [0.6, 4.0, 0.6]))
            elif r < 0.85:
                d = 13.0 + 14.0 * jitter(k, 17)
                px, pz = x + side * nx * d, z + side * nz * d
                s = 0.6 + 1.2 * jitter(k, 18)
                pl.put("Stone", "Rock", px, pz, 360.0 * jitter(k, 19), 1.6 * s, y=at(px, pz) - 0.2 * s,
                       scale=[s, s * (0.7 + 0.5 * jitter(k, 20)), s], box=([0, 0.55, 0], [2.2, 1.2, 1.8]))
    # farmsteads: a barn with bales by its door, out past the ring and in the middle
    for i, (x, z, yaw) in enumerate(((150.0, -60.0, 250.0), (-145.0, -75.0, 110.0), (-40.0, 150.0, 10.0),
                                     (150.0, 75.0, 290.0), (-62.0, -20.0, 80.0))):
        if pl.put("Barn", "Barn", x, z, yaw, 8.5, y=at(x, z) - 0.2, box=([0, 3.0, 0], [10.0, 6.0, 14.0]), margin=6.0):
            a = math.radians(yaw)
            for b in range(3):
                bx = x + math.sin(a) * 10.0 + math.cos(a) * (b - 1) * 1.7
                bz = z + math.cos(a) * 10.0 - math.sin(a) * (b - 1) * 1.7
                pl.put("HayBale", "HayBale", bx, bz, yaw + 90.0, 0.8, y=at(bx, bz),
                       box=([0, 0.75, 0], [1.2, 1.5, 1.5]))
    return pl.kids


# Traffic per map: how many cars, their cruising speed (m/s) and the roads they drive. None on the
# racing track: its laps are against the clock on a clear track.
TRAFFIC = {
    "BiggerEnvironment.json": (10, 9.0, ["LoopRoad", "SquareRoad"]),
    "SmallRacingTrackEnvironment.json": (0, 0.0, []),
    "TerrainEnviroment.json": (8, 11.0, ["DirtRing", "DirtSpur"]),
}
TRAFFIC_CARS = ["TrafficCarRed", "TrafficCarCream", "TrafficCarGreen"]  # tools/levels/traffic_cars.py
TIME_GATE_LAYER = 10  # the extra-time gates' volumes (tools/levels/make_levels.py): the cars pass through


def traffic(file, root_name):
    cars, speed, roads = TRAFFIC[file]
    component = {"type": "Traffic", "cars": cars}
    if cars:
        component.update({"speed": speed, "roads": [{"ref": f"{root_name}/{r}"} for r in roads],
                          "carTemplates": [{"template": t} for t in TRAFFIC_CARS],
                          "passesThrough": [TIME_GATE_LAYER]})
    return {"name": "Traffic", "components": [component]}


def dress(file, build):
    path = os.path.join(TEMPLATES, file)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    template = json.loads(text)
    root = template["objects"][0]
    root["children"] = [c for c in root["children"] if c["name"] != "Scenery"]
    for c in root["children"]:
        if "children" in c:
            c["children"] = [k for k in c["children"] if not k["name"].startswith("Planted")]
    shape_obstacles(root)
    setting = season_setting(root)
    for field, asset in zip(("ground", "road", "rock", "house", "garageGround"), SUMMER[file]):
        setting[field + "SummerMaterial"] = {"asset": asset}
    kids = build(template)
    name = root["name"]
    kids.append({"name": "Rain", "components": [
        {"type": "WetRoads", "roads": [{"ref": f"{name}/{r}"} for r in WET[file]]}]})
    # Trees of the scenery join the template's own, so a season that hides trees hides them too.
    setting_trees = setting.get("trees", {}).get("ref") if setting.get("trees") else None
    group = next((c for c in root["children"] if setting_trees == f"{root['name']}/{c['name']}"), None)
    if group is not None:
        trees = [k for k in kids if k["name"].startswith("Tree")]
        for t in trees:
            t["name"] = "Planted" + t["name"]
            set_collider(t, trunk())
        group["children"] += trees
        kids = [k for k in kids if k not in trees]
    kids.append(traffic(file, name))
    root["children"].append({"name": "Scenery", "children": kids})
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(template, indent=2) + "\n")


def plant_pine():
    path = os.path.join(TEMPLATES, "PlantedPine.json")
    with open(path, encoding="utf-8") as f:
        template = json.load(f)
    pine = template["objects"][0]
    scale = next((c.get("scale", [1, 1, 1])[0] for c in pine.get("children", []) if c["name"] == "Pine"), 1.0)
    set_collider(pine, trunk(round(0.4 * scale, 3), round(7.0 * scale, 3)))
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(template, indent=2) + "\n")


def main():
    dress("BiggerEnvironment.json", village)
    dress("SmallRacingTrackEnvironment.json", track)
    dress("TerrainEnviroment.json", terrain)
    plant_pine()


if __name__ == "__main__":
    main()
