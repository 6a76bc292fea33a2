#!/usr/bin/env python3
"""Writes the garage: the scene content/scenes/VehicleSelection.json and the
display versions of the five vehicles, content/templates/Garage*.json.
A display version is the gameplay template of the same vehicle
(content/templates/Gameplay<Name>.json) without what drives it: the parts
that are drawn, as the player will drive them, and nothing that collides,
senses or moves. Run this again when a gameplay vehicle changes; without its
gameplay template a vehicle is shown from its model file instead.
Committed; the build does not run this. Edit here (or the catalogue) and run
it again rather than editing the JSON by hand:

    python3 tools/garage/make_garage_content.py

The vehicles, their prices and garage text come from the catalogue
(tools/vehicles/catalogue.json), in the order of the stored vehicle index
that the gameplay scene's vehicle list uses (0 the police bus, then the
truck, the car, the jeep and the sports car). Prices
follow the 500 coins a completed level pays: the cheapest locked vehicle is
within reach after two levels, the dearest after eight.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vehicles"))
import catalogue  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
WALL_LAYER = 8  # showroom walls, ceiling and pillars: they block the camera's line of sight
UI_LAYER = 5

CATALOGUE = catalogue.load()


def garage_row(v):
    """A catalogue entry as the row this generator reads: name, title, tagline, model,
    wheel model, wheel radius, wheel width, width, front axle z, rear axle z, orbit
    pivot height, price (0: free), stats (speed, grip, power; 0..1: top speed against
    the sports car's 200 km/h, tyre grip against the jeep's, pulling power), camera
    distance that frames it."""
    g = v["garage"]
    wheel = CATALOGUE["wheels"][v["wheel"]]
    front, rear = v["body"]["axles"]
    stats = (g["stats"]["speed"], g["stats"]["grip"], g["stats"]["power"])
    return (v["name"], g["title"], g["tagline"], v["model"], v["wheel"], wheel["radius"], wheel["width"], g["width"],
            front, rear, g["pivotHeight"], v["price"], stats, g["cameraDistance"])


# The vehicles, in the catalogue's order (tools/vehicles/catalogue.json).
VEHICLES = [garage_row(v) for v in CATALOGUE["vehicles"]]
TEMPLATES = {v["name"]: v["templates"] for v in CATALOGUE["vehicles"]}

# --- small builders ----------------------------------------------------------


def obj(name, components=None, children=None, **keys):
    o = {"name": name}
    o.update(keys)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def ref(path):
    return {"ref": path}


def asset(name):
    return {"asset": name}


def mesh(name, mesh_name, material, position, scale, rotation=None, **keys):
    extra = {"rotation": rotation} if rotation else {}
    return obj(name, [{"type": "MeshFilter", "mesh": asset(mesh_name)},
                      {"type": "MeshRenderer", "materials": [asset(material)]}],
               position=position, scale=scale, **extra, **keys)


def wall(name, material, position, scale):
    """A solid box on the wall layer: drawn, and it blocks the camera's line of sight."""
    o = mesh(name, "Cube", material, position, scale, layer=WALL_LAYER)
    o["components"].insert(0, {"type": "BoxCollider"})
    return o


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def image(color, sprite=None, sliced=False, raycast=True):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = asset(sprite)
    if sliced:
        c["imageType"] = "Sliced"
    return c


def text(value, size, color="#ffffff", align="MiddleCenter", bold=False):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if bold:
        c["font"] = asset("DejaVuSansBold")
    return c


def label(name, value, size, rt, color="#ffffff", align="MiddleCenter", bold=False):
    return obj(name, [rt, text(value, size, color, align, bold)])


def binding(target, op, component=None, arg=None):
    b = {"target": target, "op": op}
    if component:
        b["component"] = component
    if arg is not None:
        b["arg"] = arg
    return b


def click(*ops):
    """A press runs the operations, then the garage's click sound."""
    return list(ops) + [binding("GameSounds", "ButtonClick")]


def button(name, rt, color, on_click, children, sprite="RoundedRect", sliced=True):
    return obj(name, [rt, image(color, sprite, sliced),
                      {"type": "Button", "onClick": on_click, "pressedColor": [0.7, 0.7, 0.7, 1]}], children)


def text_button(name, caption, rt, color, on_click, text_color="#ffffff"):
    return button(name, rt, color, on_click, [label("Label", caption, 26, stretch(), text_color, bold=True)])


def arrow(name, rt, degrees):
    """The built-in arrow points up; degrees turns it about the screen's normal."""
    return obj(name, [rt, image("#ffffff", "Arrow", raycast=False)], rotation=[0, 0, degrees])


# --- display vehicles ---------------------------------------------------------


# Components a display version keeps; everything else (bodies, colliders, the
# vehicle controller, hazard checks) belongs to driving.
DRAWN = {"MeshFilter", "MeshRenderer", "ModelInstance"}
# Children that only sense (goal and get-in volumes) or show in the level-end cinematic.
SENSING_TAGS = {"PlayerCollider", "LevelEndCinematics"}


def drawn_only(o):
    """The object with only its drawn parts, or None when nothing of it is drawn."""
    if o.get("tag") in SENSING_TAGS:
        return None
    components = [c for c in o.get("components", []) if c["type"] in DRAWN]
    children = [c for c in (drawn_only(ch) for ch in o.get("children", [])) if c]
    if not components and not children:
        return None
    out = {k: v for k, v in o.items() if k not in ("components", "children", "tag")}
    if components:
        out["components"] = components
    if children:
        out["children"] = children
    return out


def centre_on_stand(root):
    """Moves the parts so the vehicle's footprint is centred on its origin, the middle of the
    display stand, wherever the driving version keeps its origin (near the rear, for a bus)."""
    children = root.get("children", [])
    model = next((p for p in children if p["name"] == "Model"), None)
    if model:
        # Built from a model: its origin is the middle of the footprint on the ground the
        # tyres rest on, which the driving version lowers below its physics body.
        cx, ground, cz = model.get("position", [0, 0, 0])
        for part in children:
            pos = part.get("position", [0, 0, 0])
            part["position"] = [round(pos[0] - cx, 4), round(pos[1] - ground, 4), round(pos[2] - cz, 4)]
        return
    lo, hi = [float("inf")] * 2, [float("-inf")] * 2
    for part in children:
        pos = part.get("position", [0, 0, 0])
        scale = part.get("scale", [1, 1, 1])
        for i, axis in enumerate((0, 2)):
            lo[i] = min(lo[i], pos[axis] - abs(scale[axis]) / 2)
            hi[i] = max(hi[i], pos[axis] + abs(scale[axis]) / 2)
    if lo[0] == float("inf"):
        return
    cx, cz = (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2
    for part in root.get("children", []):
        pos = list(part.get("position", [0, 0, 0]))
        part["position"] = [round(pos[0] - cx, 4), pos[1], round(pos[2] - cz, 4)]


def display_template(v):
    name = v[0]
    gameplay = os.path.join(ROOT, "templates", "%s.json" % TEMPLATES[name]["gameplay"])
    if os.path.exists(gameplay):
        with open(gameplay) as f:
            source = json.load(f)["objects"][0]
        root = drawn_only(source)
        # A wheel whose outer face is flush with the body's side flickers where the two meet;
        # the display version sets the wheels 3 cm out.
        for part in root.get("children", []):
            if part["name"].startswith("Wheel") and part.get("position"):
                x = part["position"][0]
                part["position"] = [x + (0.03 if x > 0 else -0.03)] + part["position"][1:]
        root.pop("position", None)
        root.pop("rotation", None)
        centre_on_stand(root)
        root.update({"name": TEMPLATES[name]["garage"], "tag": "PlayerCar"})
        return {"format": 1, "template": TEMPLATES[name]["garage"], "objects": [root]}
    return model_template(v)


def model_template(v):
    name, _, _, model, wheel, radius, wheel_width, width, front, rear = v[:10]
    x = width / 2 - wheel_width / 2 + 0.06
    wheels = []
    for wname, wx, wz in (("WheelFL", -x, front), ("WheelFR", x, front), ("WheelRL", -x, rear), ("WheelRR", x, rear)):
        wheels.append(obj(wname, [{"type": "ModelInstance", "model": asset(wheel)}], position=[wx, radius, wz]))
    root = obj(TEMPLATES[name]["garage"], [{"type": "ModelInstance", "model": asset(model)}], wheels, tag="PlayerCar")
    return {"format": 1, "template": TEMPLATES[name]["garage"], "objects": [root]}


def stat_row(caption, value, y):
    return obj(caption.title(), [rect((0, 1), (0, 1), (0, 1), (24, y), (352, 24))], [
        label("Caption", caption, 18, rect((0, 0.5), (0, 0.5), (0, 0.5), (0, 0), (110, 24)), "#a9b8d6", "MiddleLeft"),
        obj("Track", [rect((0, 0.5), (0, 0.5), (0, 0.5), (112, 0), (236, 12)), image("#2a3654", raycast=False)], [
            obj("Fill", [stretch(), dict(image("#4fc3ff", raycast=False), fillAmount=value)]),
        ]),
    ])


def vehicle_object(index, v):
    name, title, tagline = v[0], v[1], v[2]
    price, stats = v[11], v[12]
    lock = {"type": "VehicleLockController", "price": price, "islocked": price > 0, "prefix": "Vehicle",
            "id": index, "jeepNumer": index, "LockIcon": ref("Vehicles/%s/Info/Panel/OwnLock" % name)}
    price_line = "Free" if price == 0 else "%d coins" % price
    info = obj("Info", [{"type": "Canvas", "sortOrder": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
                        {"type": "RectTransform"}], [
        obj("Panel", [rect((0, 0), (0, 0), (0, 0), (32, 40), (400, 196)), image("#0d1526d9", "RoundedRect", True, False)], [
            label("Name", title, 32, rect((0, 1), (0, 1), (0, 1), (24, -14), (320, 40)), "#ffffff", "MiddleLeft", True),
            label("Tagline", tagline, 18, rect((0, 1), (0, 1), (0, 1), (24, -56), (380, 24)), "#c9d3e6", "MiddleLeft"),
            label("Price", price_line, 18, rect((0, 1), (0, 1), (0, 1), (24, -82), (380, 24)), "#ffd45c", "MiddleLeft"),
            stat_row("SPEED", stats[0], -112),
            stat_row("GRIP", stats[1], -138),
            stat_row("POWER", stats[2], -164),
            # Shown while the vehicle is locked; a free one never shows it.
            obj("OwnLock", [rect((1, 1), (1, 1), (1, 1), (-18, -16), (34, 34)), image("#ffd45c", "GarageLock", raycast=False)],
                active=price > 0),
        ]),
    ], layer=UI_LAYER)
    spinner = obj("Spinner", [{"type": "TyreSpin", "speed": 12, "y": 1}], [obj("Display", template=TEMPLATES[name]["garage"])])
    return obj(name, [lock], [spinner, info], position=[0, 0.24, 0])


# --- the showroom -------------------------------------------------------------


def showroom():
    half, height = 22.0, 9.0
    parts = [
        mesh("Floor", "Plane", "GarageFloor", [0, 0, 0], [2 * half / 10, 1, 2 * half / 10]),
        wall("BackWall", "GarageWall", [0, height / 2, -half], [2 * half, height, 0.4]),
        wall("FrontWall", "GarageWall", [0, height / 2, half], [2 * half, height, 0.4]),
        wall("LeftWall", "GarageWall", [-half, height / 2, 0], [0.4, height, 2 * half]),
        wall("RightWall", "GarageWall", [half, height / 2, 0], [0.4, height, 2 * half]),
        wall("Ceiling", "GarageTrim", [0, height, 0], [2 * half, 0.3, 2 * half]),
    ]
    # A navy band and a dark skirting round the room: the police livery on the walls.
    for n, pos, scale in (("Back", [0, 0, -half + 0.25], [2 * half, 1, 0.1]), ("Front", [0, 0, half - 0.25], [2 * half, 1, 0.1]),
                          ("Left", [-half + 0.25, 0, 0], [0.1, 1, 2 * half]), ("Right", [half - 0.25, 0, 0], [0.1, 1, 2 * half])):
        parts.append(mesh("Band" + n, "Cube", "GarageAccent", [pos[0], 3.2, pos[2]], [scale[0], 0.9, scale[2]]))
        parts.append(mesh("Skirting" + n, "Cube", "GarageTrim", [pos[0], 0.25, pos[2]], [scale[0], 0.5, scale[2]]))
    # Roll-up doors on the back wall, pillars at the corners of the display area.
    for i, x in enumerate((-10, 10)):
        parts.append(mesh("Door%d" % (i + 1), "Cube", "GarageDoor", [x, 2.8, -half + 0.3], [7, 5.6, 0.2]))
        parts.append(mesh("DoorFrame%d" % (i + 1), "Cube", "GarageTrim", [x, 5.75, -half + 0.32], [7.4, 0.3, 0.24]))
    for i, (x, z) in enumerate(((-17, -17), (17, -17), (-17, 17), (17, 17))):
        parts.append(wall("Pillar%d" % (i + 1), "GarageTrim", [x, height / 2, z], [0.9, height, 0.9]))
    # Light panels in two rows under the ceiling.
    for i, x in enumerate((-7, 7)):
        for j, z in enumerate((-8, 0, 8)):
            parts.append(mesh("Panel%d%d" % (i + 1, j + 1), "Cube", "GarageLightPanel", [x, height - 0.2, z], [5, 0.1, 1.2]))
    # Along the back wall: tool cabinets, a stack of tyres, cones.
    for i, x in enumerate((-18.5, -16.4)):
        parts.append(mesh("Cabinet%d" % (i + 1), "Cube", "GarageCabinet", [x, 1.0, -half + 0.9], [2, 2, 1.1]))
    for i in range(4):
        parts.append(obj("Tyre%d" % (i + 1), [{"type": "ModelInstance", "model": asset("WheelLarge")}],
                         position=[16.5, 0.21 + i * 0.42, -half + 1.4], rotation=[0, 0, 90]))
    for i, (x, z) in enumerate(((18.5, -18.0), (19.4, -16.4), (-19.2, 18.0))):
        parts.append(obj("Cone%d" % (i + 1), [{"type": "ModelInstance", "model": asset("TrafficCone")}], position=[x, 0, z]))
    return obj("Showroom", children=parts)


def turntable():
    stripes = [mesh("Stripe%d" % i, "Cube", "GarageRing", [0, 0.52, 0], [0.08, 0.05, 0.98], rotation=[0, 45 * i, 0])
               for i in range(4)]
    return obj("Turntable", children=[
        mesh("Rim", "Cylinder", "GarageRing", [0, 0.09, 0], [10.4, 0.09, 10.4]),
        obj("Disc", [{"type": "MeshFilter", "mesh": asset("Cylinder")}, {"type": "MeshRenderer", "materials": [asset("GarageTurntable")]},
                     {"type": "TyreSpin", "speed": 12, "y": 1}],
            stripes, position=[0, 0.12, 0], scale=[10, 0.12, 10]),
    ])


# --- the screen ---------------------------------------------------------------


def dialog(name, title, body, buttons, component=None):
    panel = obj("Panel", [rect(size=(600, 320)), image("#16213a", "RoundedRect", True)], [
        label("Title", title, 34, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -30), (540, 48)), "#ffffff", bold=True),
        label("Body", body, 22, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -92), (520, 80)), "#c9d3e6"),
    ] + buttons)
    components = [stretch(), image("#000000a0")]
    if component:
        components.append(component)
    return obj(name, components, [panel], active=False)


def screen():
    bottom_button = lambda x: rect((0.5, 0), (0.5, 0), (0.5, 0), (x, 34), (240, 72))  # noqa: E731
    # The top banner ad covers the middle of the bar's first 50 points (70 in a small window),
    # so the title sits below it.
    top = obj("TopBar", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 134)), image("#0d1526d9", raycast=False)], [
        button("BackBtn", rect((0, 1), (0, 1), (0, 1), (28, -16), (176, 56)), "#24427a",
               click(binding("GarageManager", "BacktoMainClicked")), [
                   arrow("Icon", rect((0, 0.5), (0, 0.5), (0.5, 0.5), (34, 0), (26, 26)), 90),
                   label("Label", "BACK", 26, rect((0, 0), (1, 1), (0.5, 0.5), (18, 0), (-36, 0)), bold=True),
               ]),
        label("Title", "GARAGE", 36, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -72), (400, 38)), bold=True),
        label("Subtitle", "Choose your vehicle", 18, rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -111), (400, 22)), "#a9b8d6"),
        obj("CoinsPanel", [rect((1, 1), (1, 1), (1, 1), (-28, -16), (230, 56)), image("#1b2a4a", "RoundedRect", True, False)], [
            obj("CoinIcon", [rect((0, 0.5), (0, 0.5), (0, 0.5), (10, 0), (40, 40)), image("#ffffff", "GarageCoin", raycast=False)]),
            label("Balance", "0", 30, rect((0, 0), (1, 1), (0.5, 0.5), (14, 0), (-60, 0)), "#ffd45c", "MiddleRight", True),
        ]),
    ])
    prev_btn = button("PrevBtn", rect((0, 0.5), (0, 0.5), (0.5, 0.5), (72, 30), (96, 96)), "#0d1526d9",
                      click(binding("GarageManager", "PrevVehicle")),
                      [arrow("Icon", rect(size=(44, 44)), 90)], sprite="Circle", sliced=False)
    next_btn = button("NextBtn", rect((1, 0.5), (1, 0.5), (0.5, 0.5), (-72, 30), (96, 96)), "#0d1526d9",
                      click(binding("GarageManager", "NextVehicle")),
                      [arrow("Icon", rect(size=(44, 44)), -90)], sprite="Circle", sliced=False)
    select_btn = button("SelectBtn", rect((1, 0), (1, 0), (1, 0), (-32, 40), (340, 84)), "#2fa84f",
                        click(binding("GarageManager", "SelectBtnClick")), [
                            obj("PriceMarker", [rect((0, 0.5), (0, 0.5), (0, 0.5), (26, 0), (48, 48)),
                                                image("#ffffff", "GarageCoin", raycast=False)]),
                            label("Label", "Select", 34, stretch(), bold=True),
                        ])
    lock_badge = obj("LockBadge", [rect((1, 0), (1, 0), (1, 0), (-32, 140), (340, 44)), image("#0d1526d9", "RoundedRect", True, False)], [
        obj("Icon", [rect((0, 0.5), (0, 0.5), (0, 0.5), (12, 0), (30, 30)), image("#ffd45c", "GarageLock", raycast=False)]),
        label("Label", "Locked: press the price to buy", 20, rect((0, 0), (1, 1), (0.5, 0.5), (22, 0), (-52, 0)), "#ffffff"),
    ])
    hint = obj("Hint", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -144), (420, 36)), image("#0d1526d9", "RoundedRect", True, False)], [
        label("Label", "Drag to look around, scroll to zoom, A/D to browse", 18, stretch(), "#e8ecf4"),
    ])
    sure = dialog("AreYouSureDialog", "Buy this vehicle?", "Its price comes off your coins, and it is yours to keep.", [
        text_button("YesBtn", "YES", bottom_button(-130), "#2fa84f", click(binding("GarageManager", "YesClick"))),
        text_button("NoBtn", "NO", bottom_button(130), "#5a6478", click(binding("GarageManager", "NoClick"))),
    ])
    short = dialog("NotEnoughCoinsDialog", "Not enough coins", "Watch a short video to earn 500 coins, or win levels to earn more.", [
        text_button("WatchBtn", "WATCH VIDEO", bottom_button(-130), "#e0a21a",
                    click(binding("GarageManager", "ShowRewardedVideoAd")), "#1b1405"),
        text_button("OkBtn", "OK", bottom_button(130), "#5a6478", click(binding("GarageManager", "OkClick"))),
    ])
    no_video = dialog("AdNotAvailable", "No video right now", "There is no video to watch at the moment. Please try again later.", [
        text_button("OkBtn", "OK", bottom_button(0), "#5a6478", click(binding("Canvas/AdNotAvailable", "Dismiss", "NoticeDialog"))),
    ], {"type": "NoticeDialog"})
    blackout = obj("BlackOut", [stretch(), image("#000000")], active=False)
    return obj("Canvas", [{"type": "Canvas", "sortOrder": 5, "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
                          {"type": "RectTransform"}],
               [top, prev_btn, next_btn, lock_badge, select_btn, hint, sure, short, no_video, blackout], layer=UI_LAYER)


def scene():
    vehicles = [vehicle_object(i, v) for i, v in enumerate(VEHICLES)]
    poses = [obj(v[0], position=[0, v[10], 0]) for v in VEHICLES]
    garage = {"type": "Carselection",
              "BlackOut": ref("Canvas/BlackOut"),
              "TotalCoins": ref("Canvas/TopBar/CoinsPanel/Balance"),
              "CoinsButton": ref("Canvas/TopBar/CoinsPanel"),
              "levelSelection": None,
              "GameSounds": ref("GameSounds"),
              "Vehicles": [ref("Vehicles/" + v[0]) for v in VEHICLES],
              "VehiclesName": [v[1] for v in VEHICLES],
              "vehicleIndex": 0,
              "SelectBtn": ref("Canvas/SelectBtn"),
              "VehicleLockIcon": ref("Canvas/LockBadge"),
              "VehicleAssets": None,
              "VehicleColors": None,
              "AreYouSureDialog": ref("Canvas/AreYouSureDialog"),
              "NotEnoughCoinsDialog": ref("Canvas/NotEnoughCoinsDialog"),
              "AdNotAvailable": ref("Canvas/AdNotAvailable"),
              "CarTransform": ref("Turntable")}
    objects = [
        obj("Settings", [{"type": "SceneRenderSettings", "fog": False, "ambientLight": [0.42, 0.44, 0.5, 1], "sun": ref("Sun")}]),
        obj("Sun", [{"type": "Light", "lightType": "Directional", "color": [1.0, 0.97, 0.92, 1], "intensity": 0.85}],
            rotation=[55, -35, 0]),
        obj("ShowLight", [{"type": "Light", "lightType": "Point", "color": [1.0, 0.96, 0.9, 1], "intensity": 1.4, "range": 22}],
            position=[0, 7.5, 2]),
        showroom(),
        turntable(),
        obj("Vehicles", children=vehicles),
        obj("PivotPoses", children=poses),
        obj("OrbitPivot", position=[0, VEHICLES[0][10], 0]),
        obj("Main Camera", [
            {"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.3, "farClipPlane": 200, "clearFlags": "SolidColor",
             "backgroundColor": [0.12, 0.13, 0.16, 1]},
            {"type": "AudioListener"},
            {"type": "DragMouseOrbitDefault", "target": ref("OrbitPivot"), "distance": 15.5, "xSpeed": 0.2, "ySpeed": 2,
             "yMinLimit": 2, "yMaxLimit": 60, "distanceMin": 5, "distanceMax": 19, "smoothTime": 8,
             "Layermask": 1 << WALL_LAYER},
        ], position=[6, 3, 8], rotation=[10, 215, 0]),
        # Arrows (or the stick) move a focus ring between the buttons in front, Return (or A) presses.
        obj("MenuNavigator", [{"type": "MenuNavigator"}]),
        screen(),
        obj("GameSounds", [{"type": "GarageSounds"}]),
        obj("GarageManager", [garage, {"type": "GarageKeys", "garage": ref("GarageManager")}]),
        obj("CameraRig", [{"type": "CameraMovement", "camPositions": [ref("PivotPoses/" + v[0]) for v in VEHICLES],
                           "MainCam": ref("OrbitPivot"), "vehicleController": ref("GarageManager"), "speed": 4},
                          {"type": "VehicleViewDistance", "orbit": ref("Main Camera"), "garage": ref("GarageManager"),
                           "distances": [v[13] for v in VEHICLES], "speed": 3}]),
    ]
    return {"format": 1, "scene": "VehicleSelection", "objects": objects}


# Textures and materials of the showroom, kept in content/assets.json under "Garage" names.
TEXTURES = [
    {"name": "GarageFloorTiles", "checker": ["#9a9ea5", "#8f939a"], "size": 64, "cell": 16},
]
MATERIALS = [
    {"name": "GarageFloor", "shader": "Standard",
     "properties": {"_Color": "#ffffff", "_MainTex": {"texture": "GarageFloorTiles"}, "_MainTex_ST": [11, 11, 0, 0],
                    "_Glossiness": 0.55}},
    {"name": "GarageWall", "shader": "Standard", "properties": {"_Color": "#e6e2da", "_Glossiness": 0.1}},
    {"name": "GarageAccent", "shader": "Standard", "properties": {"_Color": "#1c3f94", "_Glossiness": 0.4}},
    {"name": "GarageTrim", "shader": "Standard", "properties": {"_Color": "#2b2f36", "_Glossiness": 0.3}},
    {"name": "GarageDoor", "shader": "Standard", "properties": {"_Color": "#7d8893", "_Glossiness": 0.45}},
    {"name": "GarageCabinet", "shader": "Standard", "properties": {"_Color": "#b3261e", "_Glossiness": 0.5}},
    {"name": "GarageLightPanel", "shader": "Unlit", "properties": {"_Color": "#fff8ec"}},
    {"name": "GarageTurntable", "shader": "Standard", "properties": {"_Color": "#30343c", "_Glossiness": 0.75}},
    {"name": "GarageRing", "shader": "Standard", "properties": {"_Color": "#2a9df4", "_EmissionColor": "#1f7fd0"}},
]


def ensure_assets():
    """Puts the garage's entries into content/assets.json, replacing earlier versions of them."""
    path = os.path.join(ROOT, "assets.json")
    with open(path) as f:
        assets = json.load(f)
    for section, entries in (("textures", TEXTURES), ("materials", MATERIALS)):
        listed = assets.setdefault(section, [])
        where = {e["name"]: i for i, e in enumerate(listed)}
        for entry in entries:
            if entry["name"] in where:
                listed[where[entry["name"]]] = entry  # in place, so the file's order stays
            else:
                listed.append(entry)
    write(path, assets)


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")
    print("wrote", os.path.relpath(path))


def main():
    ensure_assets()
    for v in VEHICLES:
        write(os.path.join(ROOT, "templates", "%s.json" % TEMPLATES[v[0]]["garage"]), display_template(v))
    write(os.path.join(ROOT, "scenes", "VehicleSelection.json"), scene())


if __name__ == "__main__":
    main()
