#!/usr/bin/env python3
"""Gives every village house (content/templates/BiggerEnvironment.json,
group "Houses") two box colliders that follow the house model
(tools/models/make_models.py): the walls, and the roof with its eaves.

The bus only ever meets the walls; the roof box is there for what looks for
solid things higher up, the chase camera's line of sight above all, which
would otherwise pass into the roof. Run it again after a merge; it rewrites
only the houses' colliders:

    python3 tools/levels/house_colliders.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TEMPLATE = os.path.join(ROOT, "content", "templates", "BiggerEnvironment.json")

# In the model's own frame (before the house's scale): walls 9 x 5 x 7 from
# the ground, the roof prism 10 x 3.2 x 8 on top of them.
WALLS = {"type": "BoxCollider", "center": [0, 2.5, 0], "size": [9, 5, 7]}
ROOF = {"type": "BoxCollider", "center": [0, 6.6, 0], "size": [10, 3.2, 8]}


def fit(house):
    kept = [c for c in house.get("components", []) if c.get("type") != "BoxCollider"]
    house["components"] = kept + [dict(WALLS), dict(ROOF)]


def main():
    with open(TEMPLATE, encoding="utf-8") as f:
        template = json.load(f)
    root = template["objects"][0]
    houses = next(c for c in root["children"] if c["name"] == "Houses")
    for house in houses["children"]:
        fit(house)
    with open(TEMPLATE, "w", encoding="utf-8") as f:
        f.write(json.dumps(template, indent=2) + "\n")


if __name__ == "__main__":
    main()
