"""The vehicle catalogue, tools/vehicles/catalogue.json: every vehicle the game
offers, in the order of the stored vehicle index (the gameplay scene's and the
garage's vehicle lists follow it), with its templates, model, price, handling
and garage text. The vehicle, garage and intro generators all read it, so a
vehicle is added or changed in this one place.
"""
import json
import os

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "catalogue.json")


def load():
    with open(PATH) as f:
        data = json.load(f)
    names = [v["name"] for v in data["vehicles"]]
    if len(set(names)) != len(names):
        raise SystemExit("%s: a vehicle name is listed twice" % PATH)
    for v in data["vehicles"]:
        if v["wheel"] not in data["wheels"]:
            raise SystemExit("%s: vehicle %s names wheel %s, which the wheels table lacks" % (PATH, v["name"], v["wheel"]))
    return data


def vehicle(name):
    """One vehicle's entry by name."""
    for v in load()["vehicles"]:
        if v["name"] == name:
            return v
    raise SystemExit("%s: no vehicle named %s" % (PATH, name))
