#!/usr/bin/env python3
"""Writes the user-interface templates of the sound controls and the horn
button (content/templates). Run from the repository root; the output is
committed, and the scenes that show these controls include the templates."""
import json
from pathlib import Path

NAVY = "#16284a"
NAVY_LIGHT = "#24406f"
PANEL = "#0d1930e0"
WHITE = "#ffffff"
RED = "#e0342c"


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    r = {"type": "RectTransform"}
    if stretch:
        r.update(anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5], anchoredPosition=[0, 0], sizeDelta=[0, 0])
    else:
        r.update(anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot), anchoredPosition=list(pos),
                 sizeDelta=list(size))
    return r


def image(color, sprite="RoundedRect", **extra):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = {"asset": sprite}
    if sprite == "RoundedRect":
        c["imageType"] = "Sliced"
    c.update(extra)
    return c


def label(text, size, color=WHITE):
    return {"type": "Text", "text": text, "fontSize": size, "alignment": "MiddleCenter", "color": color,
            "raycastTarget": False}


def button(target, op, component):
    return {"type": "Button", "onClick": [{"target": target, "op": op, "component": component}]}


def write(name, root):
    doc = {"format": 1, "template": name, "objects": [root]}
    Path(f"content/templates/{name}.json").write_text(json.dumps(doc, indent=2) + "\n")


def volume_bar():
    n = "VolumeBar"
    step = lambda name, x, sign, op: {
        "name": name,
        "components": [rect(pos=(x, 0), size=(64, 64)), image(NAVY_LIGHT), button(n, op, "GPSoundSettings")],
        "children": [{"name": "Sign", "components": [rect(stretch=True), label(sign, 40)]}],
    }
    return {
        "name": n,
        "components": [rect(size=(520, 96)), image(PANEL),
                       {"type": "GPSoundSettings", "MuteBtnSprite": {"ref": f"{n}/Mute/MutedIcon"},
                        "LoudBtnSprite": {"ref": f"{n}/Mute/LoudIcon"}, "Soundfiller": {"ref": f"{n}/Bar/Fill"}}],
        "children": [
            {"name": "Mute", "components": [rect(pos=(-206, 0), size=(72, 72)), image(NAVY_LIGHT),
                                           button(n, "ChangeSoundSettings", "GPSoundSettings")],
             "children": [
                 {"name": "MutedIcon", "active": False,
                  "components": [rect(size=(52, 52)), image(RED, "SoundMutedIcon", raycastTarget=False)]},
                 {"name": "LoudIcon", "components": [rect(size=(52, 52)), image(WHITE, "SoundOnIcon", raycastTarget=False)]},
             ]},
            step("Quieter", -122, "-", "DecreaseSound"),
            {"name": "Bar", "components": [rect(pos=(60, 0), size=(240, 28)), image("#0a1222", raycastTarget=False)],
             "children": [{"name": "Fill", "components": [
                 rect(stretch=True), image("#3fa7ff", "White", fillMethod="Horizontal", fillOrigin=0,
                                           raycastTarget=False)]}]},
            step("Louder", 222, "+", "IncreaseSound"),
        ],
    }


def sound_toggle():
    n = "SoundToggle"
    return {
        "name": n,
        # Sits in the top-right corner of the panel that holds it.
        "components": [rect(anchor=(1, 1), pivot=(1, 1), pos=(-10, -4), size=(50, 50)), {"type": "MuteAudio", "HighSound": {"asset": "SoundOnIcon"},
                                             "MuteSound": {"asset": "SoundMutedIcon"},
                                             "SoundBtn": {"ref": f"{n}/Icon"}}],
        "children": [
            {"name": "Back", "components": [rect(stretch=True), image(NAVY_LIGHT),
                                           button(n, "ChangeSoundSettings", "MuteAudio")]},
            {"name": "Icon", "components": [rect(size=(38, 38)), image(WHITE, "SoundOnIcon", raycastTarget=False)]},
        ],
    }


def horn_button():
    n = "HornButton"
    return {
        "name": n,
        "components": [
            # Left of the brake, in the driving buttons' own look.
            rect(anchor=(1, 0), pivot=(1, 0), pos=(-320, 30), size=(110, 110)),
            image([0.1, 0.14, 0.25, 0.7]),
            {"type": "Button", "onPointerDown": [{"target": n, "op": "PlayHornSound", "component": "HornHandler"}],
             "onPointerUp": [{"target": n, "op": "StopHornSound", "component": "HornHandler"}]},
            {"type": "AudioSource", "clip": {"asset": "horn"}, "loop": False, "volume": 0.9},
            {"type": "HornHandler"},
        ],
        "children": [{"name": "Icon", "components": [rect(size=(70, 70)), image("#ffffffd0", "HornIcon", raycastTarget=False)]}],
    }


def main():
    write("VolumeBar", volume_bar())
    write("SoundToggle", sound_toggle())
    write("HornButton", horn_button())


if __name__ == "__main__":
    main()
