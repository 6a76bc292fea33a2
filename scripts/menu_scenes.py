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
PANEL = [0.06, 0.1, 0.2, 0.98]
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
            names = [k["name"] for k in node.get("children", [])]
            face = "Face" if "Face" in names else "Frame/Face"
            c["targetGraphic"] = {"ref": p + "/" + face, "component": "Image"}
    for child in node.get("children", []):
        fix_button_targets(child, p)


def canvas(name, children, sort=0):
    return obj(name, [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                       "sortOrder": sort}, {"type": "RectTransform"}], children, layer=5)


def bus(pos):
    """The white and navy police bus, side on, parked on the backdrop's road."""
    dark = [0.08, 0.1, 0.16, 1]
    parts = [
        obj("Body", [rect(size=(300, 74)), image(WHITE, raycast=False)]),
        obj("Stripe", [rect(pos=(0, -14), size=(300, 14)), image(NAVY, sprite=None, raycast=False)]),
        obj("Windscreen", [rect(pos=(136, 12), size=(22, 34)), image([0.2, 0.3, 0.45, 1], raycast=False)]),
    ]
    parts += [obj(f"Window{i}", [rect(pos=(-118 + i * 46, 14), size=(38, 26)),
                                 image([0.16, 0.24, 0.38, 1], raycast=False)]) for i in range(6)]
    parts += [
        obj("Label", [rect(pos=(-20, -14), size=(160, 14)), text("POLICE", 12, WHITE)]),
        obj("LightRed", [rect(pos=(-16, 40), size=(30, 10)), image(RED, raycast=False)]),
        obj("LightBlue", [rect(pos=(16, 40), size=(30, 10)), image(BLUE, raycast=False)]),
        obj("Headlight", [rect(pos=(146, -24), size=(8, 12)), image(GOLD, sprite=None, raycast=False)]),
    ]
    for name, x in (("WheelRear", -95), ("WheelFront", 95)):
        parts.append(obj(name, [rect(pos=(x, -38), size=(44, 44)), image(dark, sprite="Circle", sliced=False,
                                                                           raycast=False)], [
            obj("Rim", [rect(size=(20, 20)), image([0.7, 0.72, 0.78, 1], sprite="Circle", sliced=False,
                                                   raycast=False)]),
        ]))
    return obj("Bus", [rect(anchor=(0.5, 0), pos=pos, size=(300, 74))], parts)


def backdrop(stripe=True, with_bus=False):
    kids = [obj("Sky", [stretch(), image(NAVY, sprite=None)])]
    # Soft diagonal bands and the light bar give the screens the police look.
    kids.append(obj("Glow", [rect(anchor=(0.5, 0), pos=(0, -420), size=(2400, 1000), pivot=(0.5, 0)),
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
    if with_bus:
        kids.append(bus((0, 96)))
    for o in kids:
        for c in o["components"]:
            if c["type"] == "Image":
                c["raycastTarget"] = False
    return obj("Backdrop", [stretch()], kids)


def title_block(pos=(0, -70), font=64):
    return obj("Title", [rect(anchor=(0.5, 1), pos=pos, size=(900, 150), pivot=(0.5, 1))], [
        label("Name", "SIREN ROUTE", font, WHITE, pos=(0, 28), size=(900, 90)),
        label("Tagline", "POLICE BUS PATROL", 22, GOLD, pos=(0, -34), size=(900, 34)),
        # Close to the tagline: the loading wait's large banner takes the top-right corner.
        obj("LightRed", [rect(pos=(-170, -34), size=(54, 14)), image(RED, raycast=False)]),
        obj("LightBlue", [rect(pos=(170, -34), size=(54, 14)), image(BLUE, raycast=False)]),
    ])


def write(scene, objects, kind="scene"):
    for o in objects:
        fix_button_targets(o)
    doc = {"format": 1, kind: scene, "objects": objects}
    folder = "scenes" if kind == "scene" else "templates"
    path = os.path.join(ROOT, "content", folder, scene + ".json")
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


# ---------------------------------------------------------------------------
# Pieces shared by the screens.

POP = 0.6  # the main menu's buttons pop in to 0.6 of their designed size


def dim_blocker(name="Blocker", alpha=0.62):
    # Full-screen and a raycast target, so nothing under a dialog can be pressed.
    return obj(name, [stretch(), image([0.0, 0.02, 0.06, alpha], sprite=None, raycast=True)])


def panel(name, size, children, pos=(0, 0), color=PANEL, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return obj(name, [rect(anchor=anchor, pivot=pivot, pos=pos, size=size), image(color)], [
        obj("Edge", [rect(anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), pos=(0, 0), size=(0, 8)),
                     image(GOLD, raycast=False)]),
    ] + children)


def marker(name="Selected", active=False, margin=7):
    # A gold ring drawn behind an option's face.
    return obj(name, [stretch(-margin), image(GOLD, raycast=False)], active=active)


def option_button(name, caption, pos, size, color, clicks, font=24, marker_first=True, active_marker=False):
    """A button whose first child is its "selected" marker."""
    kids = [marker(active=active_marker)]
    kids.append(obj("Face", [stretch(), image(color, raycast=False)]))
    kids.append(obj("Shine", [rect(anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), pos=(0, -4),
                                   size=(-12, size[1] * 0.36)), image([1, 1, 1, 0.15], raycast=False)]))
    kids.append(label("Label", caption, font, WHITE))
    return obj(name, [rect(pos=pos, size=size), image([1, 1, 1, 0.0]),
                      {"type": "Button", "targetGraphic": {"ref": None}, "onClick": list(clicks)}], kids)


def icon_env(kind):
    """A small painted picture of each map."""
    if kind == 0:  # village: green fields, cream houses with terracotta roofs
        return [
            obj("Field", [rect(anchor=(0, 0), anchor_max=(1, 0.55), size=(0, 0)), image("#5f9e4a", raycast=False)]),
            obj("House1", [rect(pos=(-50, -6), size=(56, 40)), image("#f0e2c0", raycast=False, sprite=None)]),
            obj("Roof1", [rect(pos=(-50, 22), size=(66, 18)), image("#c4563a", raycast=False)]),
            obj("House2", [rect(pos=(36, -12), size=(44, 32)), image("#efe6d2", raycast=False, sprite=None)]),
            obj("Roof2", [rect(pos=(36, 10), size=(54, 16)), image("#b8492f", raycast=False)]),
            obj("Tree", [rect(pos=(86, -2), size=(28, 40)), image("#2f7a3a", sprite="Circle", sliced=False,
                                                                     raycast=False)]),
        ]
    if kind == 1:  # racing track: asphalt, red and white kerb
        kerb = [obj(f"Kerb{i}", [rect(anchor=(0, 0.3), pos=(16 + i * 28, 0), size=(28, 12), pivot=(0, 0.5)),
                                  image(RED if i % 2 == 0 else WHITE, sprite=None, raycast=False)]) for i in range(9)]
        return [
            obj("Grass", [rect(anchor=(0, 0), anchor_max=(1, 0.6), size=(0, 0)), image("#4e8a46", raycast=False)]),
            obj("Asphalt", [rect(anchor=(0, 0.3), anchor_max=(1, 0.3), size=(0, 56)),
                            image("#4a4f59", sprite=None, raycast=False)]),
        ] + kerb + [
            obj("Flag", [rect(pos=(70, 34), size=(36, 24)), image(WHITE, sprite=None, raycast=False)], [
                obj("Check1", [rect(pos=(-9, 6), size=(18, 12)), image("#111111", sprite=None, raycast=False)]),
                obj("Check2", [rect(pos=(9, -6), size=(18, 12)), image("#111111", sprite=None, raycast=False)]),
            ]),
        ]
    return [  # terrain: ochre hills under a dusty sky
        obj("Hill1", [rect(pos=(-55, -20), size=(190, 100)), image("#c8913e", sprite="Circle", sliced=False,
                                                                   raycast=False)]),
        obj("Hill2", [rect(pos=(60, -25), size=(180, 90)), image("#a8742e", sprite="Circle", sliced=False,
                                                                  raycast=False)]),
        obj("Ground", [rect(anchor=(0, 0), anchor_max=(1, 0.3), size=(0, 0)), image("#8a6a34", raycast=False)]),
        obj("Bush", [rect(pos=(-90, -28), size=(34, 22)), image("#6d7f3a", sprite="Circle", sliced=False,
                                                                 raycast=False)]),
    ]


def env_card(index, caption, blurb, pos, sky):
    size = (330, 250)
    return obj(f"Env{index}", [rect(pos=pos, size=size), image([1, 1, 1, 0.0]),
                               {"type": "Button", "targetGraphic": {"ref": None},
                                "onClick": [binding("MenuHandler", "ChooseEnvironmentType", index)]}], [
        obj("Shadow", [rect(pos=(0, -6), size=(0, 0), anchor=(0, 0), anchor_max=(1, 1)),
                       image([0, 0, 0, 0.35], raycast=False)]),
        obj("Face", [stretch(), image("#f4f6fb", raycast=False)]),
        obj("Picture", [rect(anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), pos=(0, -10), size=(-20, 150)),
                        image(sky, raycast=False)], icon_env(index)),
        label("Label", caption, 30, NAVY, pos=(0, -72), size=(320, 40)),
        label("Blurb", blurb, 18, GREY, bold=False, pos=(0, -103), size=(320, 26)),
    ])


# ---------------------------------------------------------------------------
# Scenes.

def link_notice():
    """Kept across scenes: says for a few seconds that a link did not open. Above the dialogs and
    ad cards, not a raycast target, so it never stands between a press and its button."""
    root = "LinkNotice"
    notice = canvas(root, [
        # Along the bottom: clear of the menus' buttons and dialogs; in a level, of nothing a
        # link is pressed from.
        obj("Panel", [rect(anchor=(0.5, 0), pos=(0, 10), size=(800, 112), pivot=(0.5, 0)),
                      image([0.06, 0.1, 0.2, 1.0], raycast=False)], [
            obj("Edge", [rect(anchor=(0, 0), anchor_max=(0, 1), pivot=(0, 0.5), size=(10, 0)),
                         image(RED, raycast=False)]),
            label("Title", "", 26, WHITE, anchor=(0.5, 1), pivot=(0.5, 1), pos=(0, -10), size=(760, 34)),
            label("Detail", "", 19, SOFT, bold=False, anchor=(0.5, 0), pivot=(0.5, 0), pos=(0, 10), size=(760, 56)),
        ], active=False),
    ], sort=70)
    notice["components"].append({"type": "LinkNotice", "panel": {"ref": f"{root}/Panel"},
                                  "title": {"ref": f"{root}/Panel/Title"},
                                  "detail": {"ref": f"{root}/Panel/Detail"}})
    return notice


def splash():
    menu_tracks = [{"asset": f"menu_track_{i}"} for i in (1, 2, 3)]
    drive_tracks = [{"asset": f"gameplay_track_{i}"} for i in (1, 2, 3)]

    def source(name, clip, loop=False, volume=1.0):
        return obj(name, [{"type": "AudioSource", "clip": {"asset": clip}, "loop": loop, "volume": volume,
                           "playOnAwake": False}])

    # P switches the music off and on (a development aid kept in the product).
    music = source("Music", "menu_track_1", loop=True, volume=0.55)
    music["components"].append({"type": "EnableSound"})
    write("Splash", [
        # Managers that live for the whole run: each keeps itself across scene loads.
        obj("GameSettings", [{"type": "GameSettings"}]),
        # The ad façade, both adapters, the reward payer and their dialogs (the ads' own template).
        {"name": "AdsManager", "template": "AdsManager"},
        obj("PushNotification", [{"type": "PushNotification"}]),
        obj("SoundAndMusicController", [{"type": "SoundAndMusicController", "mainMenuMusic": menu_tracks,
                                         "gameplayMusic": drive_tracks,
                                         "Music": {"ref": "SoundAndMusicController/Music"},
                                         "KeyHit": {"ref": "SoundAndMusicController/KeyHit"},
                                         "buttonClick": {"ref": "SoundAndMusicController/ButtonClick"},
                                         "missionFailed": {"ref": "SoundAndMusicController/MissionFailed"},
                                         "missionCompleted": {"ref": "SoundAndMusicController/MissionCompleted"}}],
            [music, source("KeyHit", "pickup"),
             source("ButtonClick", "click"), source("MissionFailed", "mission_failed"),
             source("MissionCompleted", "mission_complete")]),
        obj("SoundManager", [{"type": "AudioSource", "clip": {"asset": "click"}, "playOnAwake": False},
                             {"type": "SoundManager"}]),
        obj("SplashHandler", [{"type": "SplashHandler"}]),
        link_notice(),
        canvas("Canvas", [
            backdrop(with_bus=True),
            title_block(pos=(0, -230), font=80),
            label("Made", "a patrol on every road", 22, SOFT, bold=False,
                  anchor=(0.5, 0), pos=(0, 230), size=(800, 40)),
        ]),
    ])


def loading():
    write("Loading", [
        obj("LoadingManager", [{"type": "LoadingManager", "loadingScreen": {"ref": "Canvas/LoadingScreen"},
                                "loadingText": {"ref": "Canvas/LoadingScreen/LoadingText"},
                                "LoadingLine": {"ref": "Canvas/LoadingScreen/LineBack/Line"}}]),
        canvas("Canvas", [
            obj("LoadingScreen", [stretch()], [
                backdrop(with_bus=True),
                title_block(pos=(0, -60), font=56),
                label("LoadingText", "LOADING...", 34, WHITE, anchor=(0.5, 0), pos=(0, 290), size=(600, 50)),
                obj("LineBack", [rect(anchor=(0.5, 0), pos=(0, 240), size=(760, 30)),
                                 image([0, 0, 0, 0.55], raycast=False)], [
                    obj("Line", [rect(anchor=(0, 0), anchor_max=(1, 1), size=(-8, -8)),
                                 image(GOLD, sprite="RoundedRect", raycast=False, fillMethod="Horizontal")]),
                ]),
                label("Tip", "Tip: slow down before the checkpoints - the bus is long!", 22, SOFT, bold=False,
                      anchor=(0.5, 0), pos=(0, 195), size=(1000, 36)),
            ]),
        ]),
    ])


# The settings dialog's panel; pages opened over it take the same, so none of it shows round them.
SETTINGS_PANEL = (800, 556)


def settings_dialog():
    """The settings dialog of the main menu (inactive until the settings button)."""
    q = [("HIGH", 1), ("MEDIUM", 2), ("LOW", 3)]
    quality = [option_button(f"Quality{c}", t, (-40 + (c - 2) * 190, 0), (170, 58), BLUE,
                             [binding("Canvas/SettingsDialog", "QualitySettingsFunctions", c)], font=22)
               for t, c in q]

    def control_option(name, caption, icon, x, value):
        # The marker is the first child of the option's first child.
        return obj(name, [rect(pos=(x, 0), size=(265, 58)), image([1, 1, 1, 0.0]),
                          {"type": "Button", "targetGraphic": {"ref": None},
                           "onClick": [binding("Canvas/SettingsDialog", "SelectCarControls", value)]}], [
            obj("Frame", [stretch()], [
                marker(),
                obj("Face", [stretch(), image(BLUE, raycast=False)]),
            ]),
            obj("Icon", [rect(anchor=(0, 0.5), pos=(34, 0), size=(38, 38)),
                         image(WHITE, sprite=icon, sliced=False, raycast=False)]),
            label("Label", caption, 22, WHITE, pos=(22, 0), size=(190, 50)),
        ])

    def row(name, caption, y, children):
        return obj(name, [rect(pos=(0, y), size=(700, 70))], [
            label("Caption", caption, 22, SOFT, align="MiddleLeft", pos=(-250, 0), size=(200, 40)),
            obj("Options", [rect(pos=(110, 0), size=(560, 70))], children),
        ])

    sound = [
        button("Quieter", "-", (-215, 0), (58, 58), GREY, [binding("Canvas/SettingsDialog", "DecreaseSound")],
               font=34),
        obj("Bar", [rect(pos=(-55, 0), size=(240, 26)), image([0, 0, 0, 0.5], raycast=False)], [
            obj("Fill", [stretch(4), image(GREEN, raycast=False, fillMethod="Horizontal")]),
        ]),
        button("Louder", "+", (105, 0), (58, 58), GREY, [binding("Canvas/SettingsDialog", "IncreaseSound")],
               font=34),
        button("Mute", None, (215, 0), (130, 58), BLUE, [binding("Canvas/SettingsDialog", "ChangeSoundSettings")],
               children=[label("Loud", "SOUND ON", 19, WHITE), label("Muted", "MUTED", 19, GOLD) | {"active": False}]),
    ]
    return obj("SettingsDialog", [stretch(),
                                  {"type": "MainmenuSettingsHandler",
                                   "QualitySettingsSprite": [{"ref": f"Canvas/SettingsDialog/Panel/Graphics/Options/Quality{c}"}
                                                             for _, c in q],
                                   "Steering": {"ref": "Canvas/SettingsDialog/Panel/Controls/Options/Wheel"},
                                   "buttons": {"ref": "Canvas/SettingsDialog/Panel/Controls/Options/Arrows"}},
                                  {"type": "GPSoundSettings",
                                   "MuteBtnSprite": {"ref": "Canvas/SettingsDialog/Panel/Sound/Options/Mute/Muted"},
                                   "LoudBtnSprite": {"ref": "Canvas/SettingsDialog/Panel/Sound/Options/Mute/Loud"},
                                   "Soundfiller": {"ref": "Canvas/SettingsDialog/Panel/Sound/Options/Bar/Fill"}}], [
        dim_blocker(),
        panel("Panel", SETTINGS_PANEL, [
            label("Title", "SETTINGS", 40, WHITE, anchor=(0.5, 1), pos=(0, -48), size=(500, 56)),
            button("Close", "X", (-36, -36), (56, 56), RED, [binding("Canvas/SettingsDialog", "CloseDialogue")],
                   anchor=(1, 1), font=28),
            row("Graphics", "GRAPHICS", 152, quality),
            # The row opens on the stored choice; the handler's own markers take over from there.
            obj("Controls", [rect(pos=(0, 82), size=(700, 70)),
                             {"type": "ChoiceHighlight",
                              "options": [{"ref": "Canvas/SettingsDialog/Panel/Controls/Options/Arrows"},
                                          {"ref": "Canvas/SettingsDialog/Panel/Controls/Options/Wheel"}],
                              "markerName": "Frame/Selected", "preferenceKey": "CarControls"}], [
                label("Caption", "CONTROLS", 22, SOFT, align="MiddleLeft", pos=(-250, 0), size=(200, 40)),
                obj("Options", [rect(pos=(110, 0), size=(560, 70))],
                    # Lined up under the graphics row: wider options ran off the panel's right edge.
                    [control_option("Arrows", "ARROWS", "Arrow", -182, 0),
                     control_option("Wheel", "WHEEL", "SteeringWheel", 102, 1)]),
            ]),
            row("Sound", "VOLUME", 12, sound),
            {"template": "MinimapSettingRow", "name": "MinimapSetting"},
            # Below it, the ghost of the best run (a row of the same make).
            {"template": "GhostSettingRow", "name": "GhostSetting"},
            settings_pages_row(),
            button("Done", "DONE", (0, 66), (240, 66), GREEN,
                   [binding("Canvas/SettingsDialog", "CloseSettingsDialogue")], anchor=(0.5, 0), font=30),
            # Where this run's log is, for a bug report.
            obj("LogFile", [rect(anchor=(0.5, 0), pos=(0, 16), size=(760, 22)),
                            text("", 15, SOFT, bold=False),
                            {"type": "LogFileLabel", "label": {"ref": "Canvas/SettingsDialog/Panel/LogFile"}}]),
        ]),
    ], active=False)


# ---------------------------------------------------------------------------
# The settings screen's own pages: display (full screen, window size) and
# controls (rebinding), each a dialog over the settings panel.

# The actions of the controls page, in the order the player reads them (their names are the game's).
CONTROL_ROWS = [("Accelerate", "ACCELERATE"), ("Brake", "BRAKE / REVERSE"), ("SteerLeft", "STEER LEFT"),
                ("SteerRight", "STEER RIGHT"), ("Handbrake", "HAND BRAKE"), ("Siren", "SIREN"), ("Horn", "HORN"),
                ("Camera", "MIRROR CAMERA"), ("Pause", "PAUSE")]
# Buttons on the added levels' page (two rows of four).
ADDED_SLOTS = 8
WINDOW_SIZES = ["960x540", "1280x720", "1600x900", "1920x1080"]


def settings_pages_row():
    """Beside the minimap switch: the buttons that open the two pages."""
    return obj("Pages", [rect(pos=(205, -58), size=(370, 58))], [
        button("Display", "DISPLAY", (-92, 0), (168, 52), BLUE,
               [binding("Canvas/DisplayPage", "OpenDisplaySettings")], font=20),
        button("Controls", "KEYS & PAD", (92, 0), (168, 52), BLUE,
               [binding("Canvas/ControlsPage", "OpenControls")], font=20),
    ])


def display_page():
    page = "Canvas/DisplayPage"
    sizes = [option_button(f"Size{i}", s.replace("x", " x "), (-262 + i * 175, 0), (160, 54), BLUE,
                           [binding(page, "SelectWindowSize", i)], font=19)
             for i, s in enumerate(WINDOW_SIZES)]
    return obj("DisplayPage", [stretch(),
                               {"type": "DisplaySettingsHandler",
                                "fullscreenOn": {"ref": page + "/Panel/Fullscreen/Switch/On"},
                                "fullscreenOff": {"ref": page + "/Panel/Fullscreen/Switch/Off"},
                                "dynamicOn": {"ref": page + "/Panel/DynamicResolution/Switch/On"},
                                "dynamicOff": {"ref": page + "/Panel/DynamicResolution/Switch/Off"},
                                "sizeOptions": [{"ref": f"{page}/Panel/WindowSize/Options/Size{i}"}
                                                for i in range(len(WINDOW_SIZES))],
                                "sizes": WINDOW_SIZES}], [
        dim_blocker(),
        # The settings panel's size and place, so the page covers it whole.
        panel("Panel", SETTINGS_PANEL, [
            label("Title", "DISPLAY", 40, WHITE, anchor=(0.5, 1), pos=(0, -48), size=(500, 56)),
            obj("Fullscreen", [rect(pos=(0, 150), size=(700, 64))], [
                label("Caption", "FULL SCREEN", 22, SOFT, align="MiddleLeft", pos=(-210, 0), size=(280, 40)),
                button("Switch", None, (120, 0), (160, 56), BLUE, [binding(page, "ToggleFullscreen")],
                       children=[label("On", "ON", 22, GOLD) | {"active": False}, label("Off", "OFF", 22, WHITE)]),
            ]),
            # The 3D view drawn smaller while frames run late (quality LOW and MEDIUM), the interface sharp.
            obj("DynamicResolution", [rect(pos=(0, 74), size=(700, 76))], [
                label("Caption", "DYNAMIC RESOLUTION", 22, SOFT, align="MiddleLeft", pos=(-210, 12), size=(280, 36)),
                label("Hint", "keeps the frames smooth at LOW and MEDIUM", 15, SOFT, bold=False, align="MiddleLeft",
                      pos=(-160, -18), size=(380, 24)),
                button("Switch", None, (120, 0), (160, 56), BLUE, [binding(page, "ToggleDynamicResolution")],
                       children=[label("On", "ON", 22, GOLD), label("Off", "OFF", 22, WHITE) | {"active": False}]),
            ]),
            obj("WindowSize", [rect(pos=(0, -28), size=(740, 100))], [
                label("Caption", "WINDOW SIZE", 22, SOFT, align="MiddleLeft", pos=(-210, 30), size=(280, 36)),
                obj("Options", [rect(pos=(0, -22), size=(740, 60))], sizes),
            ]),
            label("Keys", "F11 or Alt+Enter switches full screen at any time, F12 takes a screenshot.", 18, SOFT,
                  bold=False, pos=(0, -112), size=(720, 30)),
            button("Done", "DONE", (0, 50), (240, 66), GREEN, [binding(page, "CloseDisplaySettings")],
                   anchor=(0.5, 0), font=30),
        ]),
    ], active=False)


def controls_page():
    page = "Canvas/ControlsPage"
    row_h = 43
    rows = []
    for i, (action, caption) in enumerate(CONTROL_ROWS):
        def cell(name, x, op, w=210):
            return button(name, "-", (x, 0), (w, 38), "#3b4d74", [binding(page, op, action)], font=18)
        rows.append(obj(action, [rect(anchor=(0.5, 1), pivot=(0.5, 1), pos=(0, -i * row_h), size=(960, 40))], [
            label("Name", caption, 19, SOFT, align="MiddleLeft", pos=(-330, 0), size=(290, 36)),
            cell("Key1", -60, "ChangeKey"),
            cell("Key2", 165, "ChangeSecondKey"),
            cell("Pad", 382, "ChangePad", w=196),
        ]))
    heads = [("Key", "KEY", -60), ("Second", "SECOND KEY", 165), ("PadHead", "PAD", 382)]
    return obj("ControlsPage", [stretch(),
                                {"type": "ControlsPage", "rows": {"ref": page + "/Panel/Rows"},
                                 "prompt": {"ref": page + "/Panel/Prompt"}}], [
        dim_blocker(),
        panel("Panel", (980, 600), [
            label("Title", "KEYS & PAD", 34, WHITE, anchor=(0.5, 1), pos=(0, -36), size=(500, 48)),
            obj("Header", [rect(anchor=(0.5, 1), pivot=(0.5, 1), pos=(0, -68), size=(960, 26))],
                [label(n, t, 16, GOLD, pos=(x, 0), size=(210, 26)) for n, t, x in heads]),
            obj("Rows", [rect(anchor=(0.5, 1), pivot=(0.5, 1), pos=(0, -96), size=(960, row_h * len(CONTROL_ROWS)))],
                rows),
            label("Prompt", "Choose a control to change it.", 19, WHITE, bold=False, anchor=(0.5, 0),
                  pos=(0, 100), size=(920, 28)),
            button("Reset", "DEFAULTS", (-130, 44), (220, 56), GREY, [binding(page, "ResetControls")],
                   anchor=(0.5, 0), font=22),
            button("Done", "DONE", (130, 44), (220, 62), GREEN, [binding(page, "CloseControls")],
                   anchor=(0.5, 0), font=28),
        ], pos=(0, -25)),
    ], active=False)


def main_menu():
    def big(name, caption, pos, size, color, clicks, font):
        # Drawn at 1/0.6: the pop-in leaves them at 0.6.
        return button(name, caption, (pos[0], pos[1]), (size[0] / POP, size[1] / POP), color, clicks,
                      font=round(font / POP))

    handler = "MenuHandler"
    main_buttons = [
        big("Play", "PLAY", (0, -10), (380, 104), GREEN, [binding(handler, "EnableModeSelectionScreen")], 48),
        big("Settings", "SETTINGS", (-250, -140), (220, 70), BLUE, [binding(handler, "SettingsBtnPressed")], 26),
        big("RateUs", "RATE US", (0, -140), (220, 70), BLUE, [binding(handler, "rateUsButtonPressed")], 26),
        big("MoreGames", "MORE GAMES", (250, -140), (220, 70), BLUE, [binding(handler, "moreAppsButtonPressed")], 24),
    ]
    corner = [
        button("RemoveAds", "NO ADS", (-110, -60), (170, 56), GOLD, [binding(handler, "RemoveAds")],
               anchor=(1, 1), font=22, caption_color=NAVY),
        button("Privacy", "PRIVACY", (100, 150), (160, 46), GREY, [binding(handler, "PrivacyPolicy")],
               anchor=(0, 0), font=18),
        button("Exit", "EXIT", (-100, 150), (160, 46), RED, [binding("BackHandler", "showBackDialog")],
               anchor=(1, 0), font=20),
    ]
    main_screen = obj("MainMenuScreen", [stretch()], [title_block()] + main_buttons + corner)

    mode_screen = obj("ModeSelectionScreen", [stretch()], [
        label("Heading", "CHOOSE MODE", 44, WHITE, anchor=(0.5, 1), pos=(0, -100), size=(700, 60)),
        mode_card("LevelMode", "LEVEL MODE", "10 missions on every map,\nbeat the clock", (-230, -10), BLUE,
                  [binding(handler, "LevelBasedBtnPressed")]),
        mode_card("FreeMode", "FREE MODE", "Drive anywhere you like,\nno clock, no rules", (230, -10), "#e07a1f",
                  [binding(handler, "FreemodeBtnPressed")], icon="SteeringWheel"),
        button("Back", "BACK", (130, 150), (200, 62), GREY, [binding(handler, "EnableMainMenuScreen")],
               anchor=(0, 0), font=26),
    ], active=False)

    weathers = [("DUST STORM", 0), ("RAIN", 1), ("FOG", 2)]
    weather_row = [option_button(f"Weather{v}", t, (-250 + v * 250, 0), (220, 58), "#3b4d74",
                                 [binding(handler, "ChooseWeatherType", v), binding("EnvironmentSelectionScreen/WeatherRow",
                                                                                  "Select", v)], font=22)
                   for t, v in weathers]
    # Stored values: 0 snow, 1 desert, 2 summer; nothing is stored until the player picks one.
    seasons = [("SUMMER", 2, "#4f8a3a"), ("SNOW", 0, "#5b7fa8"), ("DESERT", 1, "#b0804a")]
    season_row = [option_button(f"Season{v}", t, (-250 + i * 250, 0), (220, 50), color,
                                [binding(handler, "ChooseSeason", v), binding("EnvironmentSelectionScreen/SeasonRow",
                                                                             "Select", v)], font=20)
                  for i, (t, v, color) in enumerate(seasons)]
    env_screen = obj("EnvironmentSelectionScreen", [stretch()], [
        # Headings stay below the top banner, which keeps its size in small windows.
        label("Heading", "WEATHER AND MAP", 40, WHITE, anchor=(0.5, 1), pos=(0, -100), size=(700, 56)),
        obj("WeatherRow", [rect(anchor=(0.5, 1), pos=(0, -170), size=(800, 66)),
                           {"type": "ChoiceHighlight",
                            "options": [{"ref": f"Canvas/EnvironmentSelectionScreen/WeatherRow/Weather{v}"}
                                        for _, v in weathers],
                            "preferenceKey": "WeatherType"}], weather_row),
        obj("SeasonRow", [rect(anchor=(0.5, 1), pos=(0, -240), size=(800, 54)),
                          {"type": "ChoiceHighlight",
                           "options": [{"ref": f"Canvas/EnvironmentSelectionScreen/SeasonRow/Season{v}"}
                                       for v in range(3)],
                           "preferenceKey": "SelectedSeason"}], season_row),
        env_card(0, "VILLAGE", "big map, country roads", (-370, -70), "#9cc8ec"),
        env_card(1, "RACE TRACK", "small circuit, tight bends", (0, -70), "#a9c9e8"),
        env_card(2, "TERRAIN", "hills and dirt tracks", (370, -70), "#e6c99a"),
        button("Back", "BACK", (130, 70), (200, 62), GREY, [binding(handler, "EnableMainMenuScreen")],
               anchor=(0, 0), font=26),
    ], active=False)

    # Bindings target objects by their path in this file.
    fix_paths(env_screen, "Canvas/")
    write("MainMenu", [
        obj(handler, [{"type": "MainMenuButtonHandler",
                       "SettingDialogueBox": {"ref": "Canvas/SettingsDialog"},
                       "MainMenuScreen": {"ref": "Canvas/MainMenuScreen"},
                       "ModeSelectionScreen": {"ref": "Canvas/ModeSelectionScreen"},
                       "EnvironmentSelectionScreen": {"ref": "Canvas/EnvironmentSelectionScreen"},
                       "btns": [{"ref": f"Canvas/MainMenuScreen/{b['name']}"} for b in main_buttons]}]),
        obj("BackHandler", [{"type": "MainMenuBackHandler", "exitDialogTemplate": {"template": "ExitDialog"}}]),
        obj("RateUsHandler", [{"type": "MainMenuRateUsHandler", "RateUsPrefeb": {"template": "RateUsDialog"}}]),
        obj("MenuNavigator", [{"type": "MenuNavigator"}]),
        canvas("Canvas", [backdrop(with_bus=True), main_screen, mode_screen, env_screen, settings_dialog(),
                          display_page(), controls_page()]),
    ])


def fix_paths(node, prefix):
    for c in node.get("components", []):
        for b in c.get("onClick", []):
            if b["target"].startswith("EnvironmentSelectionScreen/"):
                b["target"] = prefix + b["target"]
    for child in node.get("children", []):
        fix_paths(child, prefix)


def mode_card(name, caption, blurb, pos, color, clicks, icon="Arrow"):
    return obj(name, [rect(pos=pos, size=(400, 300)), image([1, 1, 1, 0.0]),
                      {"type": "Button", "targetGraphic": {"ref": None}, "onClick": clicks}], [
        obj("Shadow", [rect(pos=(0, -6), size=(0, 0), anchor=(0, 0), anchor_max=(1, 1)),
                       image([0, 0, 0, 0.35], raycast=False)]),
        obj("Face", [stretch(), image(color, raycast=False)]),
        obj("Shine", [rect(anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), pos=(0, -6), size=(-16, 110)),
                      image([1, 1, 1, 0.14], raycast=False)]),
        obj("Badge", [rect(pos=(0, 60), size=(110, 110)), image([1, 1, 1, 0.22], sprite="Circle", sliced=False,
                                                                 raycast=False)], [
            obj("Icon", [rect(size=(64, 64)), image(WHITE, sprite=icon, sliced=False, raycast=False)],
                rotation=[0, 0, -90] if icon == "Arrow" else [0, 0, 0]),
        ]),
        label("Label", caption, 38, WHITE, pos=(0, -40), size=(380, 50)),
        label("Blurb", blurb, 20, SOFT, bold=False, pos=(0, -100), size=(380, 60)),
    ])


def dialog_template(name, title, body, yes, no, sort=20, extra=(), color=PANEL, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    root = "" + name
    return canvas(name, [
        dim_blocker(alpha=0.7),
        panel("Panel", (680, 380), color=color, anchor=anchor, pivot=pivot, children=[
            label("Title", title, 38, WHITE, anchor=(0.5, 1), pos=(0, -56), size=(640, 56)),
            label("Body", body, 24, SOFT, bold=False, pos=(0, 20), size=(600, 90)),
        ] + list(extra) + [
            # The main action is the bigger button, so a keyboard's first arrow lands on it.
            button("Yes", yes[0], (-150, 70), yes[3], yes[1], [binding(root, yes[2])], anchor=(0.5, 0), font=28),
            button("No", no[0], (150, 70), no[3], no[1], [binding(root, no[2])], anchor=(0.5, 0), font=28),
        ]),
    ], sort=sort)


def exit_dialog():
    d = dialog_template("ExitDialog", "LEAVING SO SOON?", "Do you really want to end\nyour patrol?",
                        ("YES, QUIT", RED, "ExitYesPressed", (230, 66)),
                        ("NO, STAY", GREEN, "ExitNoPressed", (270, 76)))
    d["components"].append({"type": "ExitDialogButtonHandler"})
    write("ExitDialog", [d], kind="template")


def rate_us_dialog(name="RateUsDialog", color=PANEL, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    stars = [obj(f"Star{i}", [rect(pos=(-120 + i * 60, -40), size=(34, 34)) | {},
                              image(GOLD, sprite=None, raycast=False)], rotation=[0, 0, 45]) for i in range(5)]
    # Above the ad cards (sort 50): the dialog slows game time a thousandfold, so an app-open card
    # raised on the same menu start waits on the answer, and the player must be able to give it.
    d = dialog_template(name, "ENJOYING SIREN ROUTE?",
                        "", ("RATE NOW", GREEN, "RateUsYesPressed", (270, 76)), ("LATER", GREY, "RateUsNoPressed", (230, 66)),
                        sort=60, color=color, anchor=anchor, pivot=pivot,
                        extra=[label("Ask", "Tell us with five stars!", 24, SOFT, bold=False, pos=(0, 30),
                                     size=(600, 40))] + stars)
    d["components"].append({"type": "RateUsButtonsHandler"})
    write(name, [d], kind="template")


def gameplay_rate_us_dialog():
    # The same dialog over the completion screen, whose texts must not show through its panel.
    # It hangs from just under the large corner banner that the completion screen brings.
    rate_us_dialog("GameplayRateUsDialog", color=PANEL[:3] + [1.0], anchor=(0.5, 0.64), pivot=(0.5, 1))


def level_selection():
    manager = "LevelManager"
    screens = "ScreensManager"
    levels = []
    for i in range(10):
        col, rowi = i % 5, i // 5
        pos = (-340 + col * 170, 70 - rowi * 170)
        # Child 2 must be the lock overlay; the marker sits behind the face.
        levels.append(obj(f"Level{i + 1}", [
            rect(pos=pos, size=(140, 140)),
            image([1, 1, 1, 0.0]),
            {"type": "Toggle", "graphic": None, "targetGraphic": {"ref": f"Canvas/LevelSelectionPanel/Levels/Level{i + 1}/Face",
                                                                  "component": "Image"},
             "onValueChanged": [binding(manager, "selectLevel", i),
                                binding("Canvas/LevelSelectionPanel/Levels", "Select", i)]},
        ], [
            marker(margin=8),
            obj("Face", [stretch(), image(BLUE, raycast=False)], [
                obj("Shine", [rect(anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), pos=(0, -5), size=(-12, 50)),
                              image([1, 1, 1, 0.15], raycast=False)]),
                label("Number", str(i + 1), 56, WHITE, pos=(0, 0), size=(130, 90)),
            ]),
            obj("Lock", [stretch(), image([0.03, 0.05, 0.12, 0.82], raycast=False)], [
                obj("Shackle", [rect(pos=(0, 16), size=(46, 44)), image(GOLD, raycast=False)], [
                    obj("Hole", [rect(pos=(0, -4), size=(28, 32)), image([0.03, 0.05, 0.12, 1], raycast=False)]),
                ]),
                obj("Body", [rect(pos=(0, -14), size=(62, 46)), image(GOLD, raycast=False)], [
                    obj("Keyhole", [rect(pos=(0, 2), size=(10, 18)), image(NAVY, raycast=False)]),
                ]),
            ]),
        ]))
    level_panel = obj("LevelSelectionPanel", [stretch()], [
        # The top banner is back after loading: the headings start below it.
        label("Heading", "SELECT LEVEL", 44, WHITE, anchor=(0.5, 1), pos=(0, -100), size=(700, 60)),
        obj("Map", [rect(anchor=(0.5, 1), pos=(0, -148), size=(700, 34)), text("", 24, GOLD),
                    {"type": "ChoiceLabel", "label": {"ref": "Canvas/LevelSelectionPanel/Map"},
                     "preferenceKey": "EnvironmentType", "names": ["VILLAGE", "RACE TRACK", "TERRAIN"]}]),
        obj("Levels", [rect(pos=(0, 10), size=(860, 320)),
                       {"type": "ChoiceHighlight",
                        "options": [{"ref": f"Canvas/LevelSelectionPanel/Levels/Level{i + 1}"} for i in range(10)]}],
            levels),
        button("Back", "BACK", (130, 70), (200, 62), GREY, [binding(screens, "backToMainMenu", "MainMenu")],
               anchor=(0, 0), font=26),
        button("Modes", "FREE DRIVE", (-150, 70), (240, 62), "#e07a1f", [binding(screens, "freeMode", "GamePlay")],
               anchor=(1, 0), font=24),
        button("Play", "PLAY", (0, 70), (300, 80), GREEN, [binding(screens, "startGamePlay", "GamePlay")],
               anchor=(0.5, 0), font=40),
        # Levels players add come after the ten shipped ones, on a page of their own.
        button("MoreLevels", "ADDED LEVELS", (0, 165), (260, 50), BLUE, [binding("AddedLevels", "Open")],
               anchor=(0.5, 0), font=22),
    ])
    page = "Canvas/AddedLevelsPanel"
    slots = []
    for i in range(ADDED_SLOTS):
        col, rowi = i % 4, i // 4
        slots.append(button(f"Slot{i}", None, (-318 + col * 212, 70 - rowi * 150), (196, 124), BLUE,
                            [binding("AddedLevels", "Choose", i)], font=20, children=[
            label("Name", "", 20, WHITE, pos=(0, 18), size=(184, 56)),
            label("Best", "", 17, GOLD, bold=False, pos=(0, -34), size=(184, 26)),
            obj("Lock", [stretch(), image([0.03, 0.05, 0.12, 0.82], raycast=False)], [
                obj("Body", [rect(pos=(0, -4), size=(48, 36)), image(GOLD, raycast=False)]),
            ], active=False),
        ]))
    added_panel = obj("AddedLevelsPanel", [stretch(), image(NAVY, sprite=None)], [
        label("Heading", "ADDED LEVELS", 44, WHITE, anchor=(0.5, 1), pos=(0, -100), size=(700, 60)),
        obj("Slots", [rect(pos=(0, 10), size=(860, 300))], slots),
        label("Note", "", 22, SOFT, bold=False, pos=(0, 10), size=(900, 120)),
        button("Back", "BACK", (130, 70), (200, 62), GREY, [binding("AddedLevels", "Close")], anchor=(0, 0), font=26),
    ], active=False)
    mode_panel = obj("GameModePanel", [stretch()], [
        label("Heading", "GAME MODE", 44, WHITE, anchor=(0.5, 1), pos=(0, -100), size=(700, 60)),
        mode_card("Levels", "LEVELS", "pick a mission", (-230, -10), BLUE, [binding(screens, "showLevelSelectionPanel")]),
        mode_card("Free", "FREE DRIVE", "opens after five levels\nof the village", (230, -10), "#e07a1f",
                  [binding(screens, "freeMode", "GamePlay")], icon="SteeringWheel"),
    ], active=False)
    car_panel = obj("CarSelectionPanel", [stretch()], [
        label("Heading", "YOUR VEHICLE", 44, WHITE, anchor=(0.5, 1), pos=(0, -100), size=(700, 60)),
        label("Note", "Vehicles are chosen and bought in the garage.", 26, SOFT, bold=False, size=(900, 60)),
        button("Back", "BACK", (130, 70), (200, 62), GREY, [binding(screens, "showLevelSelectionPanel")],
               anchor=(0, 0), font=26),
    ], active=False)
    notice = obj("Notice", [stretch()], [
        dim_blocker(),
        panel("Panel", (640, 320), [
            label("Title", "FREE DRIVE IS LOCKED", 34, WHITE, anchor=(0.5, 1), pos=(0, -56), size=(600, 50)),
            label("Body", "Complete five levels of the village\nto drive freely.", 24, SOFT, bold=False,
                  pos=(0, 10), size=(600, 80)),
            button("Ok", "OK", (0, 60), (220, 66), GREEN, [binding(screens, "NoticeOkButton")], anchor=(0.5, 0),
                   font=30),
        ]),
    ], active=False)
    write("LevelSelection", [
        obj(screens, [{"type": "SelectionScreensManager", "noticeScreen": {"ref": "Canvas/Notice"},
                       "levelSelectionPanel": {"ref": "Canvas/LevelSelectionPanel"},
                       "carSelectionPanel": {"ref": "Canvas/CarSelectionPanel"},
                       "gameModePanel": {"ref": "Canvas/GameModePanel"}}]),
        obj(manager, [{"type": "LevelManager", "levelsParent": {"ref": "Canvas/LevelSelectionPanel/Levels"},
                       "screensManager": {"ref": screens}}]),
        obj("LevelBestTimes", [{"type": "LevelBestTimeLabels",
                                "levelsParent": {"ref": "Canvas/LevelSelectionPanel/Levels"}}]),
        obj("AddedLevels", [{"type": "AddedLevelsPage", "page": {"ref": "Canvas/AddedLevelsPanel"},
                             "slots": [{"ref": f"Canvas/AddedLevelsPanel/Slots/Slot{i}"} for i in range(ADDED_SLOTS)],
                             "note": {"ref": "Canvas/AddedLevelsPanel/Note", "component": "Text"}}]),
        # Escape closes the notice, else goes back from whichever panel shows.
        obj("MenuNavigator", [{"type": "MenuNavigator", "backButtons": [
            {"ref": "Canvas/Notice/Panel/Ok"}, {"ref": "Canvas/CarSelectionPanel/Back"},
            {"ref": "Canvas/AddedLevelsPanel/Back"}, {"ref": "Canvas/LevelSelectionPanel/Back"}]}]),
        canvas("Canvas", [backdrop(), level_panel, mode_panel, car_panel, added_panel, notice]),
    ])


SCENES = {"Splash": splash, "Loading": loading, "MainMenu": main_menu, "LevelSelection": level_selection,
          "ExitDialog": exit_dialog, "RateUsDialog": rate_us_dialog, "GameplayRateUsDialog": gameplay_rate_us_dialog}

if __name__ == "__main__":
    for name in sys.argv[1:] or SCENES:
        SCENES[name]()
