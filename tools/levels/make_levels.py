#!/usr/bin/env python3
"""Writes the levels of the gameplay scene (content/scenes/GamePlay.json).

Rewrites only the level parts of the scene: the controller's `levelInfo`
records, its per-environment start-pose and root lists, and the three level
groups (VillageLevels, TrackLevels, TerrainLevels). Everything else in the
file is left as found, so after a merge the levels are restored by running
this again:

    python3 tools/levels/make_levels.py

Levels 0 to 3 are the hand-built ones already in the scene; they are kept as
they are but for two things every level gets: solid round posts where its
gates' pillars stand (a vehicle slides off them, never drives through), and
guide gates added to a chain wherever the road bends away from the straight
line to the next gate (cutting across the infield misses the next gate's
line). Levels 4 to 9 come from the table below. One record serves a level
index in all three environments (objective text, countdown, on-foot start),
so every level is laid out by distance along each environment's main loop:
the same table gives the village, the track and the terrain a route of the
same length, and one countdown fits all three.
"""
import copy
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENE = os.path.join(ROOT, "content", "scenes", "GamePlay.json")
ASSETS = os.path.join(ROOT, "content", "assets.json")

KEPT = 4  # levels 0..3 stay as built by hand
# Countdowns from tools/levels/time_levels.py: a player who reads the objective card
# (the clock runs meanwhile) and drives cleanly finishes every stretch of the clock with a
# fair margin, a third of it on the first three levels, which teach; autodrive, which sets
# off at once, has a clear surplus. Level 0 and level 2 each have a green gate of 20 s that
# starts the clock again.
KEPT_TIMES = [45, 65, 30, 65]
TOTAL = 10

# group name in the scene, level root prefix, main loop road mesh, and where the
# loop distance 0 sits (distance along the mesh's path)
ENVIRONMENTS = [
    ("VillageLevels", "VillageLevel", "VillageLoopRoad", 53.7),
    ("TrackLevels", "TrackLevel", "RacingTrackRoad", 657.0),
    ("TerrainLevels", "TerrainLevel", "TerrainRingRoad", 40.0),
]

# Each level: objective, countdown (seconds, see KEPT_TIMES), and
# items placed by loop distance s (metres from the level's start) and lateral
# offset d (metres right of the driving line).
#   cp      checkpoint route (in order; the last completes the level)
#   stones  falling-stones gates (in order; the last completes the level); each
#           drops two stones ahead of the driver on opposite sides
#   time    extra-time gate (s, seconds)
#   badge   collectible (s, d); the level completes at the last one
#   mud     failure patch (s, d, width)
#   drum    oil drum (s, d)
#   animal  cow crossing the road (s, walking speed[, "half": onto its own side of the road and back])
#   barrier boom barrier that opens for the bus (s)
#   goal    finish zone (s)
LEVELS = [
    None, None, None, None,
    {  # 4: a longer route with gates that give time back; one barrier
        "text": "Drive through the blue checkpoint gates round the block. Each green gate starts the clock again with 5 seconds more: you will need them.",
        "time": 35,
        "cp": [110, 230, 360, 480],
        "time_gates": [(60, 5), (220, 5)],
        "barrier": [100],
    },
    {  # 5: mud patches force the lane
        "text": "Drive through every blue checkpoint gate and keep out of the brown mud: one wheel in it ends the patrol.",
        "time": 95,
        "cp": [120, 250, 400, 500],
        "mud": [(70, 4.5, 3.0), (275, 4.5, 3.0), (380, 4.5, 3.0), (440, 4.5, 3.0)],
    },
    {  # 6: cows on the road
        "text": "Cows are crossing the road. Reach every blue checkpoint gate without hitting one: slow down and wait if you must.",
        "time": 120,
        "cp": [130, 270, 420, 520],
        "animals": [(90, 1.4), (220, 1.8), (400, 1.6, "half")],
        "barrier": [300],
    },
    {  # 7: a hunt with obstacles on the way
        "text": "Collect every gold coin: the counter shows how many are left. They sit on both sides of the road; steer round the oil drums and the mud.",
        "time": 45,
        "badges": [(40, -3.0), (90, -3.0), (200, 3.0), (250, -3.0), (300, 3.0), (390, -3.0), (430, -2.5), (470, 2.5)],
        "mud": [(120, 4.5, 3.0), (410, 4.5, 3.0)],
        "drums": [(270, -8.5), (450, 8.5)],
        "time_gates": [(160, 5)],
    },
    {  # 8: rockfall with drums
        "text": "Every red gate you pass sends a rock down onto the road ahead. Drive through all the red gates, steer round the rocks and do not touch the oil drums.",
        "time": 65,
        "stones": [40, 200, 390, 590, 680],
        "drums": [(300, 10.0), (420, 8.5), (620, -8.5)],
        "time_gates": [(250, 5)],
    },
    {  # 9: the whole patrol
        "text": "Final patrol: pass every red gate before the rockslides close the road, mind the cows and the mud, and drive through the green time gates.",
        "time": 50,
        "stones": [50, 220, 400, 590, 680],
        "mud": [(240, 4.5, 3.0), (490, -4.5, 3.0)],
        "animals": [(300, 1.8), (640, 1.6, "half")],
        "drums": [(200, 8.5), (410, 8.5)],
        "time_gates": [(200, 5), (420, 5)],
    },
]


class Loop:
    """A closed road path, walked by distance."""

    def __init__(self, points, offset):
        self.p = [(float(x), float(z)) for x, _, z in points]
        self.seg = []
        total = 0.0
        for i, a in enumerate(self.p):
            b = self.p[(i + 1) % len(self.p)]
            n = math.hypot(b[0] - a[0], b[1] - a[1])
            self.seg.append((total, n, a, b))
            total += n
        self.length = total
        self.offset = offset

    def at(self, s, d=0.0):
        """Position (x, z) at distance s, d metres right of the line, and the heading in degrees."""
        s = (s + self.offset) % self.length
        for start, n, a, b in self.seg:
            if s <= start + n:
                t = (s - start) / n
                fx, fz = (b[0] - a[0]) / n, (b[1] - a[1]) / n
                x, z = a[0] + fx * (s - start), a[1] + fz * (s - start)
                # right of the heading (y up, z forward): (fz, -fx)
                x, z = x + fz * d, z - fx * d
                return round(x, 3), round(z, 3), round(math.degrees(math.atan2(fx, fz)), 2)
        raise AssertionError("distance outside the loop")


def mesh(asset, material, position=None, rotation=None, scale=None, name="Mesh"):
    o = {"name": name}
    if position is not None:
        o["position"] = position
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    o["components"] = [{"type": "MeshFilter", "mesh": {"asset": asset}},
                       {"type": "MeshRenderer", "materials": [{"asset": material}]}]
    return o


def solid(o):
    """The object with a box collider of its (unit cube) mesh: a barrier arm
    stops what drives into it closed, and the chase camera sees it."""
    o["components"].append({"type": "BoxCollider"})
    return o


def model(asset, name, position=None, rotation=None, scale=None):
    o = {"name": name}
    if position is not None:
        o["position"] = position
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    o["components"] = [{"type": "ModelInstance", "model": {"asset": asset}}]
    return o


def gate_frame(material, height=6.0):
    return [
        mesh("Cylinder", material, [-7.0, height / 2, 0.0], None, [0.6, height, 0.6], "PostL"),
        mesh("Cylinder", material, [7.0, height / 2, 0.0], None, [0.6, height, 0.6], "PostR"),
        mesh("Cube", material, [0.0, height, 0.0], None, [14.6, 0.6, 0.6], "Bar"),
    ]


def chord_gap(loop, a, b):
    """How far the road strays from the straight line between distances a and b."""
    ax, az, _ = loop.at(a)
    bx, bz, _ = loop.at(b)
    dx, dz = bx - ax, bz - az
    n = math.hypot(dx, dz) or 1.0
    worst = 0.0
    steps = max(2, int((b - a) / 2))
    for k in range(1, steps):
        x, z, _ = loop.at(a + (b - a) * k / steps)
        worst = max(worst, abs((x - ax) * dz - (z - az) * dx) / n)
    return worst


def with_guides(plan, loop):
    """The level's items with gates added where the next one could be reached
    more quickly across the grass than by the road: a route leads by the road."""
    plan = copy.deepcopy(plan)
    chain = "cp" if plan.get("cp") else "stones" if plan.get("stones") else "badges"
    targets = sorted([0.0] + plan.get("cp", []) + plan.get("stones", []) +
                     [t[0] for t in plan.get("time_gates", [])] + [b[0] for b in plan.get("badges", [])] +
                     ([plan["goal"]] if "goal" in plan else []))
    added = []

    def split(a, b):
        if b - a > 20.0 and chord_gap(loop, a, b) > 3.0:
            m = (a + b) / 2
            split(a, m)
            added.append(m)
            split(m, b)

    for a, b in zip(targets, targets[1:]):
        split(a, b)
    added = [round(x, 1) for x in added]
    if chain == "badges":
        plan["badges"] = sorted(plan["badges"] + [(x, 0.0) for x in added])
    elif chain == "stones":
        plan["quiet"] = set(added)  # guide gates drop nothing
        plan["stones"] = sorted(plan["stones"] + added)
    else:
        plan["cp"] = sorted(plan["cp"] + added)
    return plan


# How the pieces look: taken from the hand-built levels 0 to 3 of the village
# when they have the piece, so new levels match them as they change; the
# plain shapes below stand in otherwise.
LOOK = {
    "checkpoint": gate_frame("CheckpointGlow"),
    "stone_gate": gate_frame("HazardRed"),
    "time_gate": gate_frame("TimeGateGlow", 5.0),
    "badge": [mesh("Cylinder", "CoinGold", None, [90.0, 0.0, 0.0], [1.6, 0.12, 1.6], "Badge")],
    "cow": [model("Cow", "Body", [0.0, -0.7, 0.0])],
    "goal": [mesh("Cube", "GoalGlow", [0.0, 0.05, 0.0], None, [16.0, 0.1, 10.0], "Pad")],
    "stone": None,
}


def take_looks(village):
    def find(level, *names):
        o = village["children"][level] if level < len(village["children"]) else None
        for name in names:
            o = next((c for c in (o or {}).get("children", []) if c["name"] == name), None)
        return o

    for key, level, names in (("checkpoint", 0, ["Checkpoint1"]), ("time_gate", 0, ["ExtraTime"]),
                              ("badge", 1, ["Badge0"]), ("cow", 1, ["SheepPath", "Sheep"]),
                              ("goal", 2, ["Goal"]), ("stone_gate", 3, ["Gate1"])):
        o = find(level, *names)
        if o and o.get("children"):
            LOOK[key] = copy.deepcopy(o["children"])
    stone = find(3, "Stone1")
    if stone and stone.get("children"):
        LOOK["stone"] = copy.deepcopy(stone)


def build_level(group, root_name, loop, n, plan):
    base = f"{group}/{root_name}{n}"
    children = []
    sx, sz, sh = loop.at(0)
    children.append({"name": "Start", "position": [sx, 0.9, sz], "rotation": [0.0, sh, 0.0]})

    def pose(s, d=0.0):
        x, z, h = loop.at(s, d)
        return [x, 0.0, z], [0.0, h, 0.0]

    cps = plan.get("cp", [])
    for i, s in enumerate(cps):
        p, r = pose(s)
        nxt = {"ref": f"{base}/Checkpoint{i + 2}"} if i + 1 < len(cps) else None
        children.append({
            "name": f"Checkpoint{i + 1}", "active": i == 0, "position": p, "rotation": r,
            "components": [{"type": "BoxCollider", "center": [0, 3, 0], "size": [14, 6, 2], "isTrigger": True},
                           {"type": "checkPoint", "nextCheckPoint": nxt}],
            "children": copy.deepcopy(LOOK["checkpoint"]),
        })

    stones = plan.get("stones", [])
    quiet = plan.get("quiet", set())
    stone_objects = []
    for i, s in enumerate(stones):
        p, r = pose(s)
        nxt = {"ref": f"{base}/Gate{i + 2}"} if i + 1 < len(stones) else None
        refs = []
        # the rock lands well ahead on the outside of the loop's bends (they all
        # turn left), so the driver sees it settle, and the inside line stays open
        # (none in the last run-in to the final gate: the finish stays clear)
        if s not in quiet and s + 60.0 <= stones[-1] - 40.0:
            name = f"Stone{len(stone_objects) + 1}"
            x, z, _ = loop.at(s + 60.0, 4.5)
            if LOOK["stone"]:
                stone = copy.deepcopy(LOOK["stone"])
                stone.update({"name": name, "tag": "GroundCollider", "active": False, "position": [x, 12.0, z]})
            else:
                stone = {"name": name, "tag": "GroundCollider", "active": False, "position": [x, 12.0, z],
                         "scale": [2.8, 2.8, 2.8],
                         "components": [{"type": "MeshFilter", "mesh": {"asset": "Sphere"}},
                                        {"type": "MeshRenderer", "materials": [{"asset": "FallingStone"}]},
                                        {"type": "SphereCollider", "radius": 0.5}]}
            # heavy drag, so a landed rock stays where it fell instead of rolling into the lane
            stone["components"] = [c for c in stone["components"] if c["type"] != "RigidBody"]
            stone["components"].append({"type": "RigidBody", "mass": 800, "drag": 0.3, "angularDrag": 3.0})
            stone_objects.append(stone)
            refs.append({"ref": f"{base}/{name}"})
        children.append({
            "name": f"Gate{i + 1}", "active": i == 0, "position": p, "rotation": r,
            "components": [{"type": "BoxCollider", "center": [0, 3, 0], "size": [14, 6, 2], "isTrigger": True},
                           {"type": "StonesScript", "stones": refs, "nextCP": nxt}],
            "children": copy.deepcopy(LOOK["stone_gate"]),
        })
    children.extend(stone_objects)

    for i, (s, bonus) in enumerate(plan.get("time_gates", [])):
        p, r = pose(s)
        frame = copy.deepcopy(LOOK["time_gate"])
        children.append({
            "name": f"ExtraTime{i + 1}", "position": p, "rotation": r,
            "components": [{"type": "BoxCollider", "center": [0, 1.5, 0], "size": [14, 3, 2], "isTrigger": True},
                           {"type": "IncreaseTimer", "TimetoIncrease": bonus}],
            "children": frame,
        })

    badges = plan.get("badges", [])
    for i, (s, d) in enumerate(badges):
        x, z, _ = loop.at(s, d)
        children.append({
            "name": f"Badge{i}", "position": [x, 1.6, z],
            "components": [{"type": "BoxCollider", "center": [0, 0, 0], "size": [4, 3, 4], "isTrigger": True},
                           {"type": "Collectible", "total": len(badges)},
                           {"type": "ObjectsDisablerAferPlayerCollision"}],
            "children": copy.deepcopy(LOOK["badge"]),
        })

    for i, (s, d, w) in enumerate(plan.get("mud", [])):
        p, r = pose(s, d)
        children.append({
            "name": f"Mud{i + 1}", "tag": "GroundCollider", "position": p, "rotation": r,
            "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [w, 2, 10], "isTrigger": True}],
            "children": [mesh("Plane", "MudZone", [0.0, 0.04, 0.0], None, [w / 10.0, 1.0, 1.0], "Surface")],
        })

    for i, (s, d) in enumerate(plan.get("drums", [])):
        x, z, _ = loop.at(s, d)
        children.append({
            "name": f"Drum{i + 1}", "tag": "GroundCollider", "position": [x, 0.7, z], "scale": [1.2, 0.7, 1.2],
            "components": [{"type": "MeshFilter", "mesh": {"asset": "Cylinder"}},
                           {"type": "MeshRenderer", "materials": [{"asset": "OilDrum"}]},
                           {"type": "CapsuleCollider", "radius": 0.5, "height": 2}],
        })

    for i, (s, speed, *half) in enumerate(plan.get("animals", [])):
        # a cow walks across the road and back, from one verge to the other; a
        # "half" one only wanders out onto its own side of the road and back
        ax, az, h = loop.at(s, -14.0 if half else -11.0)
        bx, bz, _ = loop.at(s, -4.0 if half else 11.0)
        path = f"{base}/Cattle{i + 1}"
        children.append({
            "name": f"Cattle{i + 1}",
            "children": [
                {"name": "A", "position": [ax, 0.7, az]},
                {"name": "B", "position": [bx, 0.7, bz]},
                {
                    "name": "Cow", "position": [ax, 0.7, az], "rotation": [0.0, h + 90.0, 0.0],
                    "components": [
                        {"type": "RigidBody", "isKinematic": True, "useGravity": False, "mass": 400},
                        {"type": "BoxCollider", "center": [0, 0.3, 0], "size": [1.2, 1.8, 2.4]},
                        {"type": "WaypointFollower", "waypoints": [{"ref": f"{path}/A"}, {"ref": f"{path}/B"}],
                         "speed": speed, "loop": True},
                        {"type": "Animator", "parameters": [{"name": "isDead", "type": "Bool"}],
                         "states": [{"name": "Walk"},
                                    {"name": "Dead", "setRotation": True, "rotation": [0, 0, 90], "duration": 0.4}],
                         "transitions": [{"from": "Walk", "to": "Dead", "parameter": "isDead", "value": True}]},
                        {"type": "sheepScript"},
                        {"type": "BlobShadow", "size": [1.4, 2.6], "height": -0.68},
                    ],
                    "children": copy.deepcopy(LOOK["cow"]),
                },
            ],
        })

    for i, s in enumerate(plan.get("barrier", [])):
        p, r = pose(s)
        pivot = f"{base}/Barrier{i + 1}/Pivot"
        children.append({
            "name": f"Barrier{i + 1}", "position": p, "rotation": r,
            "components": [{"type": "BoxCollider", "center": [0, 2, 0], "size": [14, 4, 26], "isTrigger": True},
                           {"type": "BarrierController", "Barrier": {"ref": pivot}}],
            "children": [
                mesh("Cube", "HazardStripe", [-7.5, 0.6, 0.0], None, [0.6, 1.2, 0.6], "Post"),
                {"name": "Pivot", "position": [-7.5, 1.1, 0.0],
                 "components": [{"type": "Animator",
                                 "parameters": [{"name": "Open", "type": "Trigger"}, {"name": "Close", "type": "Trigger"}],
                                 "states": [{"name": "Closed", "setRotation": True, "rotation": [0, 0, 0], "duration": 0.6},
                                            {"name": "Open", "setRotation": True, "rotation": [0, 0, 80], "duration": 0.6}],
                                 "transitions": [{"from": "Closed", "to": "Open", "parameter": "Open"},
                                                 {"from": "Open", "to": "Closed", "parameter": "Close"}]}],
                 "children": [solid(mesh("Cube", "HazardRed", [7.2, 0.0, 0.0], None, [14.0, 0.35, 0.35], "Arm"))]},
            ],
        })

    if "goal" in plan:
        p, r = pose(plan["goal"])
        children.append({
            "name": "Goal", "position": p, "rotation": r,
            "components": [{"type": "BoxCollider", "center": [0, 4, 0], "size": [16, 8, 10], "isTrigger": True},
                           {"type": "LevelCompleteonTrigger"}],
            "children": copy.deepcopy(LOOK["goal"]),
        })

    return {"name": root_name + str(n), "active": False, "children": children}


POST_HEIGHT = 5.0  # m: the arches' pillars; the stone gates' stand 6 m


def gate_posts(item):
    """Where an item's pillars stand, in its own space: (x, radius, height) each."""
    kids = {c["name"]: c for c in item.get("children", [])}
    arch = kids.get("Arch")
    if arch:
        sx = arch.get("scale", [1, 1, 1])[0]
        return [(-4.5 * sx, 0.3, POST_HEIGHT), (4.5 * sx, 0.3, POST_HEIGHT)]
    if "PostL" in kids and "PostR" in kids:
        return [(kids[n]["position"][0], 0.5 * kids[n]["scale"][0], 6.0) for n in ("PostL", "PostR")]
    if "Post" in kids and "Pivot" in kids:  # a boom barrier's post
        return [(kids["Post"]["position"][0], 0.4, 3.0)]
    return []


def add_post_colliders(level):
    """Round solid posts on every gate of a level, replacing any from an earlier run; slippery,
    so a vehicle that catches one scrapes past."""
    for item in level.get("children", []):
        kids = [c for c in item.get("children", []) if not c["name"].startswith("PostCollider")]
        for k, (x, radius, height) in enumerate(gate_posts(item)):
            kids.append({"name": f"PostCollider{k + 1}", "position": [round(x, 3), height / 2, 0.0],
                         "components": [{"type": "CapsuleCollider", "radius": radius, "height": height,
                                         "friction": 0.2}]})
        if kids or "children" in item:
            item["children"] = kids


def loop_distance(loop, x, z):
    """Distance along the loop (from its level start offset) of the point nearest (x, z), and how far off it is."""
    best = (None, 1e9)
    steps = int(loop.length)
    for k in range(steps):
        px, pz, _ = loop.at(float(k))
        d = math.hypot(px - x, pz - z)
        if d < best[1]:
            best = (float(k), d)
    s0 = best[0]
    for k in range(-10, 11):  # refine to a decimetre
        s_ = s0 + k * 0.1
        px, pz, _ = loop.at(s_)
        d = math.hypot(px - x, pz - z)
        if d < best[1]:
            best = (s_, d)
    return best


def guide_kept(level, loop, group, look, road_width):
    """Guide gates slotted into a hand-built level's chain where the straight line between two of
    its gates leaves the road, a metre beyond its edge (added again from scratch on every run).
    These levels were laid out on the road, not by distance, so a line that stays on the
    road's surface is left alone, and so are the red gates' chains: their rocks were dropped
    beside the straight lines between them."""
    allowed = road_width / 2 + 1.0
    kids = [c for c in level["children"] if not c["name"].startswith("Guide")]
    base = f"{group}/{level['name']}"
    byname = {c["name"]: c for c in kids}

    def link(gate, kind, field, to):
        comp = next(k for k in gate["components"] if k["type"] == kind)
        if to:
            comp[field] = {"ref": f"{base}/{to}"}
        else:  # the last of its chain, as the hand-built ones say it: no link at all
            comp.pop(field, None)
    # Links dropped by an earlier run's guides are restored from the gates' own order first.
    for kind, field in (("checkPoint", "nextCheckPoint"), ("StonesScript", "nextCP")):
        chain = [c for c in kids if any(k["type"] == kind for k in c.get("components", []))]
        chain.sort(key=lambda c: int("".join(ch for ch in c["name"] if ch.isdigit()) or 0))
        for i, c in enumerate(chain):
            link(c, kind, field, chain[i + 1]["name"] if i + 1 < len(chain) else None)
            c["active"] = i == 0
        if not chain or kind not in look:
            continue
        start = byname.get("Start")
        points = ([start] if start else []) + chain
        on_loop = []
        for o in points:
            s_, off = loop_distance(loop, o["position"][0], o["position"][2])
            on_loop.append(s_ if off < 8.0 else None)
        # A hand-built route may run either way round the loop: the way that covers less road.
        known = [x for x in on_loop if x is not None]
        ahead = sum((b - a) % loop.length for a, b in zip(known, known[1:]))
        sign = 1.0 if ahead <= (len(known) - 1) * loop.length - ahead else -1.0
        # unwrapped so that the distances run monotonically the way the route goes
        for i in range(1, len(on_loop)):
            if on_loop[i] is not None and on_loop[i - 1] is not None:
                while sign * (on_loop[i] - on_loop[i - 1]) < -1.0:
                    on_loop[i] += sign * loop.length
        guides = 0
        new_chain = []
        for i, o in enumerate(points):
            if i > 0 and on_loop[i] is not None and on_loop[i - 1] is not None:
                added = []

                def split(a, b):
                    lo, hi = min(a, b), max(a, b)
                    if hi - lo > 20.0 and chord_gap(loop, lo, hi) > allowed:
                        m = (a + b) / 2
                        split(a, m)
                        added.append(m)
                        split(m, b)

                split(on_loop[i - 1], on_loop[i])
                for m in added:
                    guides += 1
                    x, z, h = loop.at(m)
                    guide = {
                        "name": f"Guide{guides}", "position": [x, 0.0, z], "rotation": [0.0, h, 0.0],
                        "components": [{"type": "BoxCollider", "center": [0, 3, 0], "size": [14, 6, 2], "isTrigger": True}],
                        "children": copy.deepcopy(look[kind]),
                    }
                    guide["components"].append({"type": "checkPoint"})
                    new_chain.append(guide)
            if o is not start:
                new_chain.append(o)
        for i, c in enumerate(new_chain):
            link(c, kind, field, new_chain[i + 1]["name"] if i + 1 < len(new_chain) else None)
            c["active"] = i == 0
        kids = [c for c in kids if c not in new_chain] + [c for c in new_chain]
        # keep the level's own order for everything that is not part of the chain
        order = {id(c): k for k, c in enumerate(level["children"])}
        kids.sort(key=lambda c: order.get(id(c), len(order)))
    level["children"] = kids


def record(n, plan, village_root):
    enable = [{"ref": "GameplayCanvas/HUD/CollectiblePanel"}] if plan.get("badges") else []
    return {
        "vehiclePosition": {"ref": f"{village_root}/Start"},
        "CharacterPositon": {"ref": "OnFootStart"},
        "ObjectiveText": plan["text"],
        "levelTime": plan["time"],
        "parentLevelObject": {"ref": village_root},
        "IsCharStartheGame": False,
        "CameraPositions": [{"ref": "IntroShot"}],
        "LevelEndCinematicPosition": {"ref": f"{village_root}/Start"},
        "objectsToEnable": enable,
        "objectsToDisable": [],
        "isDifferentVehiclesInLevels": False,
        "currentLevelPlayerVehicle": "TRUCK",
    }


# Levels whose layout needs a clear road, as (map, level): the map's traffic drives all the
# others, as it does free driving, and shares the road with their hazards. The coin hunt (7)
# has the bus weave from one side of the road to the other, in the oncoming lane half the time,
# among cars turning round at its mud; the terrain's second level leaves the road for its goal
# across the oncoming lane right beside the green gate's post, and a bus that slows there for an
# oncoming car pulling over turns its flank into the post.
CLEAR_ROAD = {(group, 7) for group in ("VillageLevels", "TrackLevels", "TerrainLevels")} | {("TerrainLevels", 2)}


# An extra-time gate goes away when anything drives through it (the bonus only for the
# player), so its volume stands on a layer of its own that the traffic's cars pass through
# (tools/levels/traffic_cars.py puts them on TRAFFIC_LAYER, the maps' Traffic says which
# layers they miss).
TIME_GATE_LAYER = 10


def set_traffic(level, on):
    """The level root's LevelTraffic: whether the map's traffic drives while it is played;
    and its extra-time gates out of the traffic's way."""
    comps = [c for c in level.get("components", []) if c["type"] != "LevelTraffic"]
    comps.append({"type": "LevelTraffic", "traffic": on})
    level["components"] = comps

    def walk(o):
        if any(c["type"] == "IncreaseTimer" for c in o.get("components", [])):
            o["layer"] = TIME_GATE_LAYER
        for k in o.get("children", []):
            walk(k)
    walk(level)


def main():
    with open(SCENE, encoding="utf-8") as f:
        scene = json.load(f)
    with open(ASSETS, encoding="utf-8") as f:
        meshes = {m["name"]: m for m in json.load(f)["meshes"]}
    objects = {o["name"]: o for o in scene["objects"]}
    if "VillageLevels" in objects:
        take_looks(objects["VillageLevels"])
    controller = next(c for c in objects["GameController"]["components"] if c["type"] == "GameController")

    for group, *_ in ENVIRONMENTS:
        if group not in objects or len(objects[group].get("children", [])) < KEPT:
            sys.exit(f"make_levels: {SCENE} has no {group} with the {KEPT} kept levels")
    if len(controller["levelInfo"]) < KEPT:
        sys.exit(f"make_levels: {SCENE} has fewer than {KEPT} level records")

    controller["levelInfo"] = controller["levelInfo"][:KEPT]
    for n in range(KEPT, TOTAL):
        controller["levelInfo"].append(record(n, LEVELS[n], f"VillageLevels/VillageLevel{n}"))

    for e, (group, prefix, road, offset) in enumerate(ENVIRONMENTS):
        loop = Loop(meshes[road]["path"], offset)
        kids = objects[group]["children"][:KEPT]
        look = {"checkPoint": LOOK["checkpoint"]}
        for level in kids:
            guide_kept(level, loop, group, look, meshes[road]["width"])
        for n in range(KEPT, TOTAL):
            kids.append(build_level(group, prefix, loop, n, with_guides(LEVELS[n], loop)))
        for n, level in enumerate(kids):
            add_post_colliders(level)
            set_traffic(level, (group, n) not in CLEAR_ROAD)
        objects[group]["children"] = kids
        if e == 1:
            controller["NewLevelsTransform"] = [{"ref": f"{group}/{prefix}{n}/Start"} for n in range(TOTAL)]
            controller["NewLevelsParent"] = [{"ref": f"{group}/{prefix}{n}"} for n in range(TOTAL)]
        elif e == 2:
            controller["TerrainLevelsTransform"] = [{"ref": f"{group}/{prefix}{n}/Start"} for n in range(TOTAL)]
            controller["TerrainLevelsParent"] = [{"ref": f"{group}/{prefix}{n}"} for n in range(TOTAL)]

    for r, t in zip(controller["levelInfo"], KEPT_TIMES):
        r["levelTime"] = t
    if os.environ.get("SR_LEVELS_MEASURE"):
        # long countdowns, to time the routes themselves
        for r in controller["levelInfo"][KEPT:]:
            r["levelTime"] = 300
    text = json.dumps(scene, indent=2, ensure_ascii=False) + "\n"
    with open(SCENE, "w", encoding="utf-8") as f:
        f.write(text)
    write_scenarios(controller["levelInfo"])


# environment word in file names, its stored keys (level, unlocked, total)
SCENARIO_KEYS = [
    ("village", "village map", "SelectedLevel", "UnlockedLevelsCount", "TotalLevels"),
    ("track", "small racing track", "SelectedLevelNew", "UnlockedLevelsCountNew", "TotalLevelsNew"),
    ("terrain", "terrain map", "SelectedLevelNew2", "UnlockedLevelsTerrainCountNew", "TotalTerrainLevelsNew"),
]


# The hand-made levels' rows: seconds to wait for the end screen, and how the level starts.
KEPT_SCENARIOS = {0: (120, "drive"), 1: (100, "drive"), 2: (95, "foot"), 3: (105, "drive")}
KEY_LEVELS = 3  # the first levels of each environment are driven on the keyboard too


def write_scenarios(records):
    """The table CTest makes the level scenarios from: tests/scenarios/levels/level.scn.in filled
    once per environment and row (cmake/LevelScenarios.cmake)."""
    lines = [
        "# Written by tools/levels/make_levels.py: CTest fills level.scn.in once for every",
        "# environment and every level row below.",
        f"total {TOTAL}",
        "# environment WORD INDEX SELECTED-KEY UNLOCKED-KEY TOTAL-KEY TITLE",
    ]
    for e, (word, title, selected, unlocked, total) in enumerate(SCENARIO_KEYS):
        lines.append(f"environment {word} {e} {selected} {unlocked} {total} {title}")
    lines += [
        "# level N SECONDS drive|foot: driven by the driving input from the first frame, the end screen",
        "# waited for that long (the countdown with every bonus, the intro camera and end screens on top);",
        "# foot: the officer walks to the bus and gets in first.",
    ]
    for n in range(TOTAL):
        if n in KEPT_SCENARIOS:
            within, start = KEPT_SCENARIOS[n]
        else:
            plan = LEVELS[n]
            within = plan["time"] + sum(b for _, b in plan.get("time_gates", [])) + 60
            start = "drive"
        lines.append(f"level {n} {within} {start}")
    lines += [
        "# keys N SECONDS READ drive|foot: played as a new player plays it, the objective card read for",
        "# READ seconds (three words a second; the countdown runs meanwhile) and closed, then the bus",
        "# driven on the keyboard, the driving keys pressed and let go, no driving input to help.",
    ]
    for n in range(KEY_LEVELS):
        record = records[n]
        read = round(len(record["ObjectiveText"].split()) / 3.0 + 2.0, 1)
        start = "foot" if record["IsCharStartheGame"] else "drive"
        lines.append(f"keys {n} {int(record['levelTime']) + 80} {read} {start}")
    with open(os.path.join(ROOT, "tests", "scenarios", "levels", "levels.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
