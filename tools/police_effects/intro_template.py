#!/usr/bin/env python3
"""Writes content/templates/IntroAnimations.json: the opening scene of each
environment's first level. A speeding car and two police jeeps race up the
road ahead of the player's start, from clear of the bus's nose; once all three have arrived a black
shutter closes over the screen and opens again, and the driving controls come
back. Run from the repository root; the output is committed."""
import json
import math
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vehicles"))
import catalogue  # noqa: E402

ROOT = "IntroAnimations"

# Per environment: the road ahead of level 0's start, as a start point, a
# direction and the lane's side offset (metres).
ROADS = [
    ("VillageIntro", (-100.0, -62.0), (0.0, 1.0)),
    ("TrackIntro", (-72.0, -60.0), (1.0, 0.0)),
    ("TerrainIntro", (92.5, -55.5), (19.9, 63.1)),
]
LANE = 1.9
LENGTH = 75.0
# The road's start point is 8 m ahead of the bus's origin, and the bus reaches
# 10.4 m ahead of it: every car starts clear of the bus's nose (the last one
# 5.5 m past that start point) and races away from it, never through it.
AHEAD = 20.5
VEHICLES = [  # name, model (from the vehicle catalogue), gap behind the first (m), speed (m/s)
    ("Suspect", catalogue.vehicle("SportsCar")["model"], 0.0, 16.0),
    ("Police1", catalogue.vehicle("Jeep")["model"], 8.0, 15.5),
    ("Police2", catalogue.vehicle("Jeep")["model"], 15.0, 15.0),
]


def unit(d):
    n = math.hypot(*d)
    return d[0] / n, d[1] / n


def r3(v):
    return [round(x, 3) for x in v]


def intro(name, start, direction):
    dx, dz = unit(direction)
    side = (dz, -dx)  # to the right of the way ahead
    path = f"{ROOT}/{name}"
    children = []
    splines = []
    for i, (vehicle, model, gap, speed) in enumerate(VEHICLES):
        lane = LANE if i % 2 == 0 else -LANE * 0.2
        def at(dist):
            return r3((start[0] + dx * dist + side[0] * lane, 0.0, start[1] + dz * dist + side[1] * lane))
        points = [f"{vehicle}From", f"{vehicle}To"]
        children.append({"name": points[0], "position": at(AHEAD - gap)})
        children.append({"name": points[1], "position": at(LENGTH - gap)})
        children.append({
            "name": vehicle,
            "position": at(AHEAD - gap),
            "components": [
                {"type": "ModelInstance", "model": {"asset": model}},
                {"type": "WaypointFollower", "speed": speed, "turnSpeed": 0,
                 "waypoints": [{"ref": f"{path}/{p}"} for p in points]},
            ],
        })
        splines.append({"ref": f"{path}/{vehicle}"})
    return {
        "name": name,
        "active": False,
        "components": [{"type": "PoliceBusAnimation", "splines": splines, "BlackOut": {"ref": f"{ROOT}/BlackOut"}}],
        "children": children,
    }


def shutter_half(name, top):
    pivot = [0.5, 1.0] if top else [0.5, 0.0]
    anchor_min = [0.0, 0.5] if top else [0.0, 0.0]
    anchor_max = [1.0, 1.0] if top else [1.0, 0.5]
    return {
        "name": name,
        "components": [
            {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
             "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
            {"type": "Image", "color": "#000000", "raycastTarget": False},
            # Closed at once, held, then drawn back to its edge.
            {"type": "Animator",
             "states": [
                 {"name": "Closed", "setScale": True, "scale": [1, 1, 1], "duration": 0.6},
                 {"name": "Open", "setScale": True, "scale": [1, 0, 1], "duration": 0.7, "smooth": True},
             ],
             "transitions": [{"from": "Closed", "to": "Open"}]},
        ],
    }


def blackout():
    return {
        "name": "BlackOut",
        "active": False,
        "components": [
            {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "sortOrder": 50},
            {"type": "RectTransform"},
        ],
        "children": [shutter_half("Top", True), shutter_half("Bottom", False)],
    }


def main():
    root = {
        "name": ROOT,
        "components": [{"type": "BusAnimation", "anim": [{"ref": f"{ROOT}/{n}"} for n, _, _ in ROADS]}],
        "children": [intro(n, s, d) for n, s, d in ROADS] + [blackout()],
    }
    doc = {"format": 1, "template": ROOT, "objects": [root]}
    Path(f"content/templates/{ROOT}.json").write_text(json.dumps(doc, indent=2) + "\n")


if __name__ == "__main__":
    main()
