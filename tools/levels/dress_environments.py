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


def village():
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
    return kids


def track():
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
    return kids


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
    return kids


def dress(file, build):
    path = os.path.join(TEMPLATES, file)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    template = json.loads(text)
    root = template["objects"][0]
    root["children"] = [c for c in root["children"] if c["name"] != "Scenery"]
    shape_obstacles(root)
    kids = build(template) if build is terrain else build()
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
