#!/usr/bin/env python3
"""Places the scenery of the three environment templates that the level
routes drive past: the village's garage and the cows grazing in its fields,
the racing track's start gate, bend barriers and pit cones, the terrain's
river ford with its bank rocks.

Each template gets one "Scenery" group, rebuilt on every run, so running it
again after a merge gives the same result:

    python3 tools/levels/dress_environments.py

Models are reused (a few of each, told apart by scale, rotation and place);
the renderer merges their small repeated parts into a few draws.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TEMPLATES = os.path.join(ROOT, "content", "templates")


def model(name, asset, position, yaw=0.0, scale=None, collider=None):
    o = {"name": name, "position": [round(v, 3) for v in position], "rotation": [0.0, round(yaw, 2), 0.0]}
    if scale is not None:
        o["scale"] = scale
    o["components"] = [{"type": "ModelInstance", "model": {"asset": asset}}]
    if collider is not None:
        center, size = collider
        o["components"].append({"type": "BoxCollider", "center": center, "size": size})
    return o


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
    kids = [
        # start and finish over the main straight, wide enough for the whole track
        model("StartGate", "FinishGate", [-100.0, 0.0, -60.0], 90.0, [2.1, 1.3, 1.0]),
    ]
    # barriers round the outside of both bends, behind the tyre stacks
    n = 0
    for cx, side in ((120.0, 1.0), (-120.0, -1.0)):
        for k in range(15):
            a = math.radians(-84.0 + 12.0 * k)
            x = cx + side * 75.0 * math.cos(a)
            z = 75.0 * math.sin(a)
            # the boards face the track: along the bend's tangent
            yaw = math.degrees(math.atan2(-side * math.sin(a), math.cos(a)))
            kids.append(model(f"Barrier{n}", "Barrier", [x, 0.0, z], yaw + 90.0, None,
                              ([0, 0.5, 0], [3.6, 1.0, 0.3])))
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
    kids = build(template) if build is terrain else build()
    root["children"].append({"name": "Scenery", "children": kids})
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(template, indent=2) + "\n")


def main():
    dress("BiggerEnvironment.json", village)
    dress("SmallRacingTrackEnvironment.json", track)
    dress("TerrainEnviroment.json", terrain)


if __name__ == "__main__":
    main()
