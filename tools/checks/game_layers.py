#!/usr/bin/env python3
"""Checks that the game's subsystem libraries keep their layers: a file under
game/<sub>/ includes from game/<other>/ only when <sub>'s CMakeLists.txt names
<other> (directly or through the ones it names) in its sr_game_library line.
A library that needs something from above declares an interface instead.

    python3 tools/checks/game_layers.py      (exit 1 with one line per fault)
"""
import os
import re
import sys

GAME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game")
LINE = re.compile(r"sr_game_library\((\w+)((?:\s+\w+)*)\)")
INCLUDE = re.compile(r'#include\s+"game/(\w+)/')


def declared():
    deps = {}
    for sub in sorted(os.listdir(GAME)):
        path = os.path.join(GAME, sub, "CMakeLists.txt")
        if not os.path.isfile(path):
            continue
        with open(path) as f:
            m = LINE.search(f.read())
        if not m or m.group(1) != sub:
            sys.exit("%s: no sr_game_library(%s ...) line" % (path, sub))
        deps[sub] = m.group(2).split()
    return deps


def reachable(deps, sub):
    seen, todo = set(), list(deps.get(sub, []))
    while todo:
        d = todo.pop()
        if d not in seen:
            seen.add(d)
            todo.extend(deps.get(d, []))
    return seen


def main():
    deps = declared()
    faults = []
    for sub in deps:
        for d in deps[sub]:
            if d not in deps:
                faults.append("game/%s/CMakeLists.txt names %s, which is no game library" % (sub, d))
        if sub in reachable(deps, sub):
            faults.append("game/%s depends on itself through its libraries" % sub)
        allowed = reachable(deps, sub) | {sub}
        for root, _, files in os.walk(os.path.join(GAME, sub)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                with open(path) as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line.strip())
                        if m and m.group(1) not in allowed:
                            faults.append("%s:%d: game/%s includes game/%s, which it does not name in its libraries"
                                          % (os.path.relpath(path, os.path.join(GAME, "..")), number, sub, m.group(1)))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
