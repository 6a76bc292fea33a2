#!/usr/bin/env python3
"""Writes the templates of the cars that drive the maps' roads
(content/templates/TrafficCar*.json) and their indicator lamps' material.

The cars are the parked saloons of the street dressing in three paints, each a
kinematic body with one solid box (running into one is a bump), four amber
indicator lamps the traffic lights while a car pulls over or rejoins, and a
soft shadow patch for the fastest quality. How many drive where is each map's
own data ("Traffic" in the map's scenery, tools/levels/dress_environments.py).

    python3 tools/levels/traffic_cars.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TEMPLATES = os.path.join(ROOT, "content", "templates")
ASSETS = os.path.join(ROOT, "content", "assets.json")

PAINTS = ["Red", "Cream", "Green"]
# The cars' own physics layer: the maps' Traffic keeps it apart from the layers the cars must
# pass through without a trace (extra-time gates, tools/levels/make_levels.py).
TRAFFIC_LAYER = 9  # the parked car models ParkedCar<paint>
NAMES = ["TrafficCar" + p for p in PAINTS]

MATERIALS = [
    {"name": "TrafficIndicator", "shader": "Standard",
     "properties": {"_Color": "#ffb020", "_EmissionColor": "#ff9a00", "_Glossiness": 0.3}},
]

# The lamps sit just proud of the body's corners (the body is 1.8 x 0.7 x 4.4 m, its middle 0.65 m up).
LAMP_X, LAMP_Y, LAMP_Z = 0.74, 0.86, 2.23


def lamp(name, x, z):
    return {"name": name, "active": False, "position": [x, LAMP_Y, z], "scale": [0.26, 0.13, 0.06],
            "components": [{"type": "MeshFilter", "mesh": {"asset": "Cube"}},
                           {"type": "MeshRenderer", "materials": [{"asset": "TrafficIndicator"}]}]}


def car(name, paint):
    lamps = [("IndicatorFrontL", -LAMP_X, LAMP_Z), ("IndicatorRearL", -LAMP_X, -LAMP_Z),
             ("IndicatorFrontR", LAMP_X, LAMP_Z), ("IndicatorRearR", LAMP_X, -LAMP_Z)]
    root = {
        "name": name,
        "tag": "Traffic",
        "layer": TRAFFIC_LAYER,
        "components": [
            {"type": "RigidBody", "isKinematic": True, "useGravity": False, "mass": 1200},
            {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.5, 4.4], "friction": 0.3},
            {"type": "TrafficCar",
             "leftIndicators": [{"ref": f"{name}/{n}"} for n, x, _ in lamps if x < 0],
             "rightIndicators": [{"ref": f"{name}/{n}"} for n, x, _ in lamps if x > 0]},
            {"type": "BlobShadow", "size": [2.1, 4.8]},
        ],
        "children": [{"name": "Model", "components": [{"type": "ModelInstance", "model": {"asset": "ParkedCar" + paint}}]}]
        + [lamp(n, x, z) for n, x, z in lamps],
    }
    return {"format": 1, "template": name, "objects": [root]}


def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(data, indent=2) + "\n")


def ensure_assets():
    with open(ASSETS, encoding="utf-8") as f:
        assets = json.load(f)
    listed = assets.setdefault("materials", [])
    where = {e["name"]: i for i, e in enumerate(listed)}
    for entry in MATERIALS:
        if entry["name"] in where:
            listed[where[entry["name"]]] = entry
        else:
            listed.append(entry)
    write(ASSETS, assets)


def main():
    ensure_assets()
    for name, paint in zip(NAMES, PAINTS):
        write(os.path.join(TEMPLATES, name + ".json"), car(name, paint))


if __name__ == "__main__":
    main()
