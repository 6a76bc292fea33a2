#!/usr/bin/env python3
"""Writes the five driven vehicles, content/templates/Gameplay<Name>.json,
from the models in content/models (tools/models/make_models.py).

Run from anywhere, then rebuild the garage's display copies:

    python3 tools/vehicles/make_vehicle_templates.py
    python3 tools/garage/make_garage_content.py

Committed; the build does not run this. Edit the tables here and run it again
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

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
GRAVITY = 9.81
GOAL_SENSOR_HEIGHT = 3.4  # above the root, the same on every vehicle

WHEELS = {"WheelLarge": (0.5, 0.42), "WheelMedium": (0.42, 0.34), "WheelSmall": (0.34, 0.26)}

# Handling. The bus stays what the levels were timed with; the others spread
# out around it: the truck heavier and slower still to turn, the car an easy
# all-rounder, the jeep soft, tall and four-wheel driven, the sports car light,
# low, stiff and quick.
#
# Steering keys ramp in at keySteerRate and back at keyCentreRate (full locks
# per second), slower on the heavy two; cornerGrip (m/s²) holds the lock at
# speed to what the tyres take. climbAssist is the share of a slope's pull the
# engine makes up for: the heavy two need most, so every vehicle climbs the
# terrain's banks (up to 30 %) at a pace a player accepts; the figures are
# printed by tests/game/gameplay/vehicle_handling_test.cpp.
VEHICLES = [
    {
        "name": "PoliceBus", "model": "PoliceBusModel", "wheel": "WheelLarge",
        # The bus keeps its origin near the rear axle: the level start poses were placed for it.
        "origin_z": 4.5, "axles": (3.3, -2.9), "track": 1.05,
        "handling": {
            "driveType": "RearWheel", "mass": 12000, "centerOfMassOffset": [0, 0.6, 4.2],
            "engineForce": 18000, "reverseForce": 9000, "brakeForce": 70000,
            "maxSteerAngle": 32, "highSpeedSteerAngle": 10, "steerSpeed": 1.8,
            "keySteerRate": 1.2, "keyCentreRate": 2.5, "cornerGrip": 5.5, "climbAssist": 0.55,
            "topSpeed": 95, "reverseTopSpeed": 20,
            "suspensionStiffness": 22, "suspensionCompression": 1.9, "suspensionDamping": 3.0,
            "suspensionRestLength": 0.5, "suspensionTravel": 0.25,
            "wheelFriction": 1.8, "rollInfluence": 0.03,
        },
        # Collider boxes in the model's frame: (centre, size).
        "clearance": 1.0,
        "boxes": {"Body": ((0, 1.05, 0), (2.5, 1.2, 11.8)), "Cabin": ((0, 2.375, 0), (2.35, 1.45, 11.8))},
        "end_lights": 3.0,
        "siren": True,
    },
    {
        "name": "Truck", "model": "TruckModel", "wheel": "WheelLarge",
        "origin_z": 0.0, "axles": (2.9, -2.5), "track": 1.05,
        "handling": {
            "driveType": "RearWheel", "mass": 9000, "centerOfMassOffset": [0, 0.5, 0.4],
            "engineForce": 19000, "reverseForce": 9000, "brakeForce": 52000,
            "maxSteerAngle": 30, "highSpeedSteerAngle": 9, "steerSpeed": 1.6,
            "keySteerRate": 1.2, "keyCentreRate": 2.5, "cornerGrip": 5.5, "climbAssist": 0.35,
            "topSpeed": 85, "reverseTopSpeed": 18,
            "suspensionStiffness": 24, "suspensionCompression": 2.0, "suspensionDamping": 3.2,
            "suspensionRestLength": 0.45, "suspensionTravel": 0.25,
            "wheelFriction": 1.9, "rollInfluence": 0.05,
        },
        "clearance": 0.85,
        "boxes": {"Body": ((0, 0.9, 0), (2.5, 0.7, 8.4)), "Cabin": ((0, 2.125, 2.95), (2.45, 1.75, 2.5)),
                  "Cargo": ((0, 2.45, -1.25), (2.5, 2.4, 5.6))},
        "end_lights": 4.0,
    },
    {
        "name": "Car", "model": "SedanModel", "wheel": "WheelSmall",
        "origin_z": 0.0, "axles": (1.45, -1.4), "track": 0.8,
        "handling": {
            "driveType": "FrontWheel", "mass": 1300, "centerOfMassOffset": [0, 0.3, 0.1],
            "engineForce": 4800, "reverseForce": 2400, "brakeForce": 9000,
            "maxSteerAngle": 35, "highSpeedSteerAngle": 12, "steerSpeed": 4.0,
            "keySteerRate": 2.0, "keyCentreRate": 3.5, "cornerGrip": 8.0, "climbAssist": 0.2,
            "topSpeed": 150, "reverseTopSpeed": 30,
            "suspensionStiffness": 26, "suspensionCompression": 2.3, "suspensionDamping": 3.4,
            "suspensionRestLength": 0.55, "suspensionTravel": 0.3,
            "wheelFriction": 2.4, "rollInfluence": 0.1,
        },
        "clearance": 0.75,
        "boxes": {"Body": ((0, 0.67, 0), (1.85, 0.7, 4.6)), "Cabin": ((0, 1.36, -0.25), (1.74, 0.68, 2.3))},
        "end_lights": 2.3,
    },
    {
        "name": "Jeep", "model": "JeepModel", "wheel": "WheelMedium",
        "origin_z": 0.0, "axles": (1.35, -1.35), "track": 0.88,
        "handling": {
            "driveType": "AllWheel", "mass": 1900, "centerOfMassOffset": [0, 0.45, 0],
            "engineForce": 6400, "reverseForce": 3200, "brakeForce": 12000,
            "maxSteerAngle": 38, "highSpeedSteerAngle": 13, "steerSpeed": 3.4,
            "keySteerRate": 2.0, "keyCentreRate": 3.5, "cornerGrip": 7.5, "climbAssist": 0.25,
            "topSpeed": 130, "reverseTopSpeed": 28,
            "suspensionStiffness": 19, "suspensionCompression": 2.0, "suspensionDamping": 2.8,
            "suspensionRestLength": 0.45, "suspensionTravel": 0.3,
            "wheelFriction": 2.9, "rollInfluence": 0.12,
        },
        "clearance": 0.7,
        "boxes": {"Body": ((0, 0.95, 0), (2.0, 0.9, 4.4)), "Cabin": ((0, 1.875, -0.35), (1.88, 0.95, 2.6))},
        "end_lights": 2.7,
    },
    {
        "name": "SportsCar", "model": "SportsCarModel", "wheel": "WheelSmall",
        "origin_z": 0.0, "axles": (1.4, -1.35), "track": 0.86,
        "handling": {
            "driveType": "RearWheel", "mass": 1250, "centerOfMassOffset": [0, 0.15, -0.1],
            "engineForce": 8200, "reverseForce": 3000, "brakeForce": 11000,
            "maxSteerAngle": 30, "highSpeedSteerAngle": 7, "steerSpeed": 5.0,
            "keySteerRate": 2.4, "keyCentreRate": 4.0, "cornerGrip": 9.5, "climbAssist": 0.1,
            "topSpeed": 200, "reverseTopSpeed": 30,
            "suspensionStiffness": 34, "suspensionCompression": 2.6, "suspensionDamping": 3.8,
            "suspensionRestLength": 0.5, "suspensionTravel": 0.25,
            "wheelFriction": 2.7, "rollInfluence": 0.05,
        },
        "clearance": 0.7,
        "boxes": {"Body": ((0, 0.495, 0), (1.95, 0.55, 4.4)), "Cabin": ((0, 1.02, -0.45), (1.83, 0.5, 1.7))},
        "end_lights": 2.05,
    },
]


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


def template(v):
    name = "Gameplay" + v["name"]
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
                     "components": [{"type": "ModelInstance", "model": {"asset": v["model"]}}]})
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
        path = os.path.join(ROOT, "templates", "Gameplay%s.json" % v["name"])
        with open(path, "w") as f:
            json.dump(template(v), f, indent=2)
            f.write("\n")
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
