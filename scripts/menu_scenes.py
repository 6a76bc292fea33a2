#!/usr/bin/env python3
"""Writes the front-end scenes (Splash, Loading, MainMenu, LevelSelection) into
content/scenes. The menus share one look, so their layout is built from the
helpers below rather than kept by hand in four long JSON files; edit here and
run `python3 scripts/menu_scenes.py`, then look at the screenshots."""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Palette: navy and white of the police bus, red and blue of its lights.
NAVY = "#12213f"
NAVY_DEEP = "#0a1428"
PANEL = [0.06, 0.1, 0.2, 0.92]
WHITE = "#ffffff"
SOFT = "#dfe6f3"
RED = "#e0343c"
BLUE = "#2f6fe4"
GOLD = "#f2b824"
GREEN = "#2fa65a"
GREY = "#55607a"
BOLD = {"asset": "DejaVuSansBold"}


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {
        "type": "RectTransform",
        "anchorMin": list(anchor),
        "anchorMax": list(anchor_max if anchor_max else anchor),
        "pivot": list(pivot),
        "anchoredPosition": list(pos),
        "sizeDelta": list(size),
    }


def stretch(margin=0):
    return rect(anchor=(0, 0), anchor_max=(1, 1), size=(-2 * margin, -2 * margin))


def image(color, sprite="RoundedRect", raycast=True, sliced=True, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = {"asset": sprite}
        if sliced:
            c["imageType"] = "Sliced"
    c.update(extra)
    return c


def text(value, size=28, color=WHITE, align="MiddleCenter", bold=True):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if bold:
        c["font"] = BOLD
    return c


def obj(name, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def label(name, value, font=28, color=WHITE, align="MiddleCenter", bold=True, **r):
    return obj(name, [rect(**r) if r else stretch(), text(value, font, color, align, bold)])


def binding(target, op, arg=None, component=None):
    b = {"target": target, "op": op}
    if arg is not None:
        b["arg"] = arg
    if component:
        b["component"] = component
    return b


def button(name, caption, pos, size=(320, 72), color=BLUE, clicks=(), anchor=(0.5, 0.5), font=30, children=(),
           caption_color=WHITE, active=True, extra_components=()):
    kids = [
        obj("Shadow", [rect(pos=(0, -5), size=(0, 0), anchor=(0, 0), anchor_max=(1, 1)),
                       image([0, 0, 0, 0.35], raycast=False)]),
        obj("Face", [stretch(), image(color, raycast=False)]),
        obj("Shine", [rect(anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), pos=(0, -4), size=(-12, size[1] * 0.38)),
                      image([1, 1, 1, 0.16], raycast=False)]),
    ]
    if caption:
        kids.append(label("Label", caption, font, caption_color))
    kids.extend(children)
    comps = [rect(anchor=anchor, pos=pos, size=size),
             image([1, 1, 1, 0.0], sprite="RoundedRect"),
             {"type": "Button", "targetGraphic": {"ref": None}, "onClick": list(clicks)}]
    comps.extend(extra_components)
    return obj(name, comps, kids, active=active)


def fix_button_targets(node, path=""):
    """Buttons tint their visible face, not the invisible hit area."""
    p = f"{path}/{node['name']}" if path else node["name"]
    for c in node.get("components", []):
        if c.get("type") == "Button" and c.get("targetGraphic") == {"ref": None}:
            c["targetGraphic"] = {"ref": p + "/Face", "component": "Image"}
    for child in node.get("children", []):
        fix_button_targets(child, p)


def canvas(name, children, sort=0):
    return obj(name, [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                       "sortOrder": sort}, {"type": "RectTransform"}], children, layer=5)


def backdrop(stripe=True):
    kids = [obj("Sky", [stretch(), image(NAVY, sprite=None)])]
    # Soft diagonal bands and the light bar give the screens the police look.
    kids.append(obj("Glow", [rect(anchor=(0.5, 0), pos=(0, 0), size=(1800, 520), pivot=(0.5, 0)),
                             image([0.18, 0.32, 0.62, 0.35], sprite="Circle", sliced=False, raycast=False)]))
    if stripe:
        kids.append(obj("StripeRed", [rect(anchor=(0, 1), anchor_max=(0.5, 1), pivot=(0.5, 1), size=(0, 10)),
                                      image(RED, sprite=None, raycast=False)]))
        kids.append(obj("StripeBlue", [rect(anchor=(0.5, 1), anchor_max=(1, 1), pivot=(0.5, 1), size=(0, 10)),
                                       image(BLUE, sprite=None, raycast=False)]))
        kids.append(obj("Road", [rect(anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0), size=(0, 90)),
                                 image([0.09, 0.1, 0.13, 1], sprite=None, raycast=False)],
                        [obj("Line", [rect(anchor=(0, 0.5), anchor_max=(1, 0.5), size=(0, 6)),
                                      image([0.95, 0.85, 0.3, 0.8], sprite=None, raycast=False)])]))
    for o in kids:
        for c in o["components"]:
            if c["type"] == "Image":
                c["raycastTarget"] = False
    return obj("Backdrop", [stretch()], kids)


def title_block(pos=(0, -70), font=64):
    return obj("Title", [rect(anchor=(0.5, 1), pos=pos, size=(900, 150), pivot=(0.5, 1))], [
        label("Name", "SIREN ROUTE", font, WHITE, pos=(0, 28), size=(900, 90)),
        label("Tagline", "POLICE BUS PATROL", 22, GOLD, pos=(0, -34), size=(900, 34)),
        obj("LightRed", [rect(pos=(-250, -34), size=(54, 14)), image(RED, raycast=False)]),
        obj("LightBlue", [rect(pos=(250, -34), size=(54, 14)), image(BLUE, raycast=False)]),
    ])


def write(scene, objects):
    for o in objects:
        fix_button_targets(o)
    doc = {"format": 1, "scene": scene, "objects": objects}
    path = os.path.join(ROOT, "content", "scenes", scene + ".json")
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


# ---------------------------------------------------------------------------

def splash():
    write("Splash", [
        obj("GameSettings", [{"type": "GameSettings"}]),
        obj("SplashHandler", [{"type": "SplashHandler"}]),
        canvas("Canvas", [
            backdrop(),
            title_block(pos=(0, -230), font=80),
            label("Made", "a patrol on every road", 22, SOFT, bold=False,
                  anchor=(0.5, 0), pos=(0, 140), size=(800, 40)),
        ]),
    ])


def loading():
    write("Loading", [
        obj("LoadingManager", [{"type": "LoadingManager", "loadingScreen": {"ref": "Canvas/LoadingScreen"},
                                "loadingText": {"ref": "Canvas/LoadingScreen/LoadingText"},
                                "LoadingLine": {"ref": "Canvas/LoadingScreen/LineBack/Line"}}]),
        canvas("Canvas", [
            obj("LoadingScreen", [stretch()], [
                backdrop(),
                title_block(pos=(0, -60), font=56),
                label("LoadingText", "LOADING...", 34, WHITE, anchor=(0.5, 0), pos=(0, 210), size=(600, 50)),
                obj("LineBack", [rect(anchor=(0.5, 0), pos=(0, 160), size=(760, 30)),
                                 image([0, 0, 0, 0.55], raycast=False)], [
                    obj("Line", [rect(anchor=(0, 0), anchor_max=(1, 1), size=(-8, -8)),
                                 image(GOLD, sprite="RoundedRect", raycast=False, fillMethod="Horizontal")]),
                ]),
                label("Tip", "Tip: slow down before the checkpoints - the bus is long!", 22, SOFT, bold=False,
                      anchor=(0.5, 0), pos=(0, 110), size=(1000, 36)),
            ]),
        ]),
    ])


SCENES = {"Splash": splash, "Loading": loading}

if __name__ == "__main__":
    for name in sys.argv[1:] or SCENES:
        SCENES[name]()
