#!/usr/bin/env python3
"""Writes the five driven vehicles, content/templates/Gameplay<Name>.json,
from the models in content/models (tools/models/make_models.py).

Run from anywhere, then rebuild the garage's display copies:

    python3 tools/vehicles/make_vehicle_templates.py
    python3 tools/garage/make_garage_content.py

Committed; the build does not run this. The vehicles, their handling and bodies
are in the catalogue (tools/vehicles/catalogue.json): edit it and run this again
rather than editing the JSON by hand.

Frames. A model stands on its own ground (y = 0) with its body centred on
x = z = 0. A template's root is the physics body; the wheel mounts hang
one wheel radius above the root, so at rest (springs sagged under the
vehicle's weight) the ground sits a little below the root. The model is
lowered by that much so its tyres meet the road where the wheel rays do.

What the gameplay code and levels rely on stays the same for every vehicle:
the root tagged "PlayerCar" with its hazard checks, colliders tagged
"PlayerCar", one small "PlayerCollider" sensor at a fixed height (goal and
get-in volumes are sized for it) and a hidden "LevelEndCinematics" child.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
GRAVITY = 9.81
GOAL_SENSOR_HEIGHT = 3.4  # above the root, the same on every vehicle

CATALOGUE = catalogue.load()
WHEELS = {k: (w["radius"], w["width"]) for k, w in CATALOGUE["wheels"].items()}


def driven(v):
    """A catalogue entry in the shape the template builder reads."""
    b = v["body"]
    out = {"name": v["name"], "template": v["templates"]["gameplay"], "model": v["model"], "wheel": v["wheel"],
           "origin_z": b["originZ"], "axles": tuple(b["axles"]), "track": b["track"],
           "handling": v["handling"], "clearance": b["clearance"],
           "boxes": {k: (tuple(box["center"]), tuple(box["size"])) for k, box in b["boxes"].items()},
           "end_lights": b["endLights"]}
    if b["siren"]:
        out["siren"] = True
        out["light_bar"] = tuple(b["lightBar"])  # the light bar's foot and place along the roof
    return out


# Handling and bodies come from the catalogue. The bus stays what the levels
# were timed with; the others spread out around it: the truck heavier and
# slower still to turn, the car an easy all-rounder, the jeep soft, tall and
# four-wheel driven, the sports car light, low, stiff and quick.
#
# Steering keys ramp in at keySteerRate and back at keyCentreRate (full locks
# per second), slower on the heavy two; cornerGrip (m/s²) holds the lock at
# speed to what the tyres take. climbAssist is the share of a slope's pull the
# engine makes up for: the heavy two need most, so every vehicle climbs the
# terrain's banks (up to 30 %) at a pace a player accepts; the figures are
# printed by tests/game/gameplay/vehicle_handling_test.cpp.
VEHICLES = [driven(v) for v in CATALOGUE["vehicles"]]


def r4(v):
    return round(v, 4)


def model_ground(v):
    """Height of the model's ground in the root's frame, with the springs at rest."""
    h = v["handling"]
    radius = WHEELS[v["wheel"]][0]
    sag = GRAVITY / (4.0 * h["suspensionStiffness"])
    return r4(radius - (h["suspensionRestLength"] - sag) - radius)


def collider(name, centre, size):
    return {"name": name, "tag": "PlayerCar",
            "components": [{"type": "BoxCollider", "center": [r4(c) for c in centre], "size": list(size)}]}


def lamp(name, material, centre, size):
    """A small lamp box; VehicleEffects gives it its own material and lights it."""
    return {"name": name, "position": [r4(c) for c in centre], "scale": list(size),
            "components": [{"type": "MeshFilter", "mesh": {"asset": "Cube"}},
                           {"type": "MeshRenderer", "materials": [{"asset": material}]}]}


def light(name, centre, euler, **fields):
    c = {"type": "Light"}
    c.update(fields)
    return {"name": name, "position": [r4(x) for x in centre], "rotation": list(euler), "components": [c]}


def effects(v, ground, oz):
    """The lamps and lights of VehicleEffects, placed on the model's body
    (its lower box), and the component itself. The lamps hang on the drawn
    body so that they sway with it."""
    name = "Gameplay" + v["name"]
    (_, by, _), (width, height, length) = v["boxes"]["Body"]
    ride = by - height / 2
    lamp_y = ride + height * 0.6  # the model's head and tail lights
    half, back, front = width / 2, -length / 2, length / 2
    tail, trim = v["model"] + "/Taillight", v["model"] + "/Trim"  # as shown where nothing lights them
    lamps = []
    for side, s in (("L", -1), ("R", 1)):
        lamps.append(lamp("BrakeLamp" + side, tail, (s * (half - 0.28), lamp_y, back - 0.07), (0.32, 0.18, 0.04)))
        lamps.append(lamp("ReverseLamp" + side, trim, (s * (half - 0.6), lamp_y, back - 0.025), (0.2, 0.14, 0.04)))
        for end, z in (("Front", front + 0.03), ("Rear", back - 0.04)):
            lamps.append(lamp("Indicator" + end + side, trim, (s * (half - 0.06), lamp_y, z), (0.12, 0.12, 0.06)))
    model = "%s/Model" % name
    refs = lambda prefix: [{"ref": "%s/%s" % (model, l["name"])} for l in lamps if l["name"].startswith(prefix)]
    # One light for both headlights (each light costs every lit pixel it may reach).
    lights = [light("Headlights", (0, ground + lamp_y, front + oz + 0.2), (8, 0, 0), lightType="Spot",
                    color=[1.0, 0.95, 0.82, 1], intensity=2.2, range=30, spotAngle=60, important=True, enabled=False)]
    component = {"type": "VehicleEffects", "body": {"ref": model},
                 "brakeLamps": refs("BrakeLamp"), "reverseLamps": refs("ReverseLamp"),
                 "leftIndicators": refs("IndicatorFrontL") + refs("IndicatorRearL"),
                 "rightIndicators": refs("IndicatorFrontR") + refs("IndicatorRearR"),
                 "headlights": [{"ref": "%s/Headlights" % name}],
                 "pivotHeight": r4(ride + height)}
    if v.get("siren"):
        foot, z = v["light_bar"]
        # Out past each side, so that red falls on the left and blue on the right rather than mixing.
        for colour, x, rgb in (("Red", -(half + 0.3), [1.0, 0.08, 0.08, 1]), ("Blue", half + 0.3, [0.15, 0.3, 1.0, 1])):
            lights.append(light("Siren" + colour + "Light", (x, ground + foot + 0.3, z + oz), (0, 0, 0),
                                lightType="Point", color=rgb, intensity=3.0, range=11, important=True, enabled=False))
        component["sirenLights"] = [{"ref": "%s/SirenRedLight" % name}, {"ref": "%s/SirenBlueLight" % name}]
        component["sirenMaterials"] = [{"asset": v["model"] + "/SirenRed"}, {"asset": v["model"] + "/SirenBlue"}]
    shadow = {"type": "BlobShadow", "size": [r4(width + 0.4), r4(length + 0.5)], "height": r4(ground + 0.02),
              "offset": [0, r4(oz)]}
    return component, shadow, lamps, lights


def template(v):
    name = v["template"]
    h = dict(v["handling"])
    radius = WHEELS[v["wheel"]][0]
    ground = model_ground(v)
    oz = v["origin_z"]
    front, rear = v["axles"]
    x = v["track"]
    mounts = [[-x, radius, r4(front + oz)], [x, radius, r4(front + oz)],
              [-x, radius, r4(rear + oz)], [x, radius, r4(rear + oz)]]
    wheel_names = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]
    controller = {"type": "VehicleController"}
    controller.update(h)
    controller["wheelRadius"] = radius
    controller["wheelPositions"] = mounts
    controller["wheelModels"] = [{"ref": "%s/%s" % (name, w)} for w in wheel_names]
    components = [{"type": "RigidBody", "mass": h["mass"], "drag": 0.02, "angularDrag": 0.2}, controller]
    if v.get("siren"):
        # The light bar's own materials: the siren flashes what the player sees.
        components.append({"type": "PoliceSiren", "siren": [{"asset": v["model"] + "/SirenRed"},
                                                            {"asset": v["model"] + "/SirenBlue"}]})
    components += [{"type": "LevelFailonGround"}, {"type": "GroundCollider"}]
    fx, shadow, lamps, lights = effects(v, ground, oz)
    components += [fx, shadow]

    children = []
    for part, (centre, size) in v["boxes"].items():
        # Anything the body touches that is tagged "Ground" fails the level, so the boxes
        # stop short of the road by the vehicle's clearance: a hard landing on the
        # springs (the reset lift drops it 3 m) must not count as a crash.
        bottom, top = centre[1] - size[1] / 2, centre[1] + size[1] / 2
        bottom = max(bottom, v["clearance"])
        if top - bottom < 0.05:
            continue
        c = (centre[0], (bottom + top) / 2 + ground, centre[2] + oz)
        children.append(collider(part, c, (size[0], r4(top - bottom), size[2])))
    children.append({"name": "Model", "position": [0, ground, oz],
                     "components": [{"type": "ModelInstance", "model": {"asset": v["model"]}}],
                     "children": lamps})
    children += lights
    # Wheels at their resting place; the vehicle controller moves, steers and spins them.
    rest = h["suspensionRestLength"] - GRAVITY / (4.0 * h["suspensionStiffness"])
    for w, m in zip(wheel_names, mounts):
        children.append({"name": w, "position": [m[0], r4(m[1] - rest), m[2]],
                         "components": [{"type": "ModelInstance", "model": {"asset": v["wheel"]}}]})
    children.append({"name": "GoalSensor", "tag": "PlayerCollider", "position": [0, 0, oz],
                     "components": [{"type": "BoxCollider", "center": [0, GOAL_SENSOR_HEIGHT, 0],
                                     "size": [1.2, 0.3, 1.2]}]})
    children.append({"name": "EndLights", "tag": "LevelEndCinematics", "active": False,
                     "position": [0.0, v["end_lights"], oz], "scale": [0.6, 0.2, 0.6],
                     "components": [{"type": "MeshFilter", "mesh": {"asset": "Sphere"}},
                                    {"type": "MeshRenderer", "materials": [{"asset": "CinematicGlow"}]}]})
    root = {"name": name, "tag": "PlayerCar", "components": components, "children": children,
            "position": [0, 0.9, 0]}
    return {"format": 1, "template": name, "objects": [root]}


def main():
    for v in VEHICLES:
        path = os.path.join(ROOT, "templates", "%s.json" % v["template"])
        with open(path, "w") as f:
            json.dump(template(v), f, indent=2)
            f.write("\n")
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
