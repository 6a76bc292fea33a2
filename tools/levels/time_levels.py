#!/usr/bin/env python3
"""Times every level with the police bus and works out the countdowns.

    python3 tools/levels/time_levels.py BUILD_DIR [LEVEL...]

Runs each level of each environment headless on a copy of the content whose
countdowns are all 300 s, twice: driven by `autodrive route` (the driving
input, from the first frame) and by `autodrive keys route` (keys only, as a
player on a keyboard drives). Each run notes the clock when the objective card
shows, when each green time gate is passed and when the level is finished.

A player who reads the card is modelled on the slower of the two runs, 15 %
slower again (a new player does not know the way), started late: the card's
arrival, its words at three a second, two seconds to press START and get
going. Such a player must finish every stretch of the clock (start to the
first time gate, each gate to the next, the last to the finish; each gate
starts the clock again at the level's time plus the bonuses so far) with a
fair margin: a fifth of the stretch and at least 8 s; on the first three
levels, which teach, a third and at least 10 s. One record serves a
level index in all three environments, so its countdown is the most any of
them asks, rounded up to 5 s. The table printed gives, per level, that
countdown and the margins left to such a player and to autodrive (the least
over the stretches, in the environment where it is least); copy the
countdowns into make_levels.py (KEPT_TIMES and the LEVELS table) and run it.
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ENVS = [
    ("village", "VillageLevels", "VillageLevel", "SelectedLevel", "UnlockedLevelsCount", "TotalLevels"),
    ("track", "TrackLevels", "TrackLevel", "SelectedLevelNew", "UnlockedLevelsCountNew", "TotalLevelsNew"),
    ("terrain", "TerrainLevels", "TerrainLevel", "SelectedLevelNew2", "UnlockedLevelsTerrainCountNew",
     "TotalTerrainLevelsNew"),
]
READING = 3.0  # words a second
GET_GOING = 2.0  # s from the last word to driving off
NEW_PLAYER = 1.15  # a clean first run, against the measured drive
TEACHING = 3  # the first levels leave more room
MEASURE_TIME = 300


def margin_for(stretch, n):
    share, least = (1 / 3, 10.0) if n < TEACHING else (0.2, 8.0)
    return max(share * stretch, least)


def level_items(level):
    """The level's time gates (name, bonus) in the order a route along it meets them, and the
    start's position."""
    gates = []
    for c in level["children"]:
        for k in c.get("components", []):
            if k["type"] == "IncreaseTimer":
                gates.append((c["name"], float(k.get("TimetoIncrease", 0)), c["position"]))
    return gates


def run(game, content, script):
    with tempfile.NamedTemporaryFile("w", suffix=".scn", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        p = subprocess.run([game, "--headless", "--scenario", path, "--seed", "7", "--content", content],
                           capture_output=True, text=True, timeout=600)
    finally:
        os.unlink(path)
    got = [float(m) for m in re.findall(r"BestTimeTracker\.elapsed -1 \(got: ([-0-9.e]+)\)", p.stderr)]
    failed = [line for line in p.stderr.splitlines() if line.startswith("FAIL") and "BestTimeTracker" not in line]
    return got, failed


def measure(game, content, env, n, level, record, keys):
    word, group, prefix, selected, unlocked, total = env
    root = f"{group}/{prefix}{n}"
    gates = level_items(level)
    start = next(c for c in level["children"] if c["name"] == "Start")["position"]
    lines = [f"pref set EnvironmentType int {ENVS.index(env)}", f"pref set {selected} int {n}",
             f"pref set {unlocked} int {n}", f"pref set {total} int 10", "pref set SelectedVehicle int 0",
             "pref set FreeMode int 0", "start GamePlay", "frames 2"]
    if record["IsCharStartheGame"]:
        lines += ["teleport Officer onto GetInVolume", "until active GameplayCanvas/GetInBtn true within 5s",
                  "click GameplayCanvas/GetInBtn", 'until active "VCX Car Controls C" true within 5s']
    lines.append("autodrive keys route within 120s" if keys else "autodrive route within 120s")
    if not record["IsCharStartheGame"]:
        lines += ["until active GameplayCanvas/ObjectiveScreen true within 20s", "expect field BestTimeTracker.elapsed -1"]
    # the gates nearest the start first: every route here runs on along its road
    order = sorted(gates, key=lambda g: math.hypot(g[2][0] - start[0], g[2][2] - start[2]))
    for name, _, _ in order:
        lines += [f"until active {root}/{name} false within 200s", "expect field BestTimeTracker.elapsed -1"]
    lines += ["until field BestTimeTracker.finished true within 250s", "expect field BestTimeTracker.elapsed -1"]
    got, failed = run(game, content, "\n".join(lines) + "\n")
    card = got.pop(0) if not record["IsCharStartheGame"] and got else 0.0
    return card, [b for _, b, _ in order], got, failed


def stretches(marks):
    """Lengths of the stretches between the clock's restarts, from the clock readings."""
    out, last = [], 0.0
    for t in marks:
        out.append(t - last)
        last = t
    return out


def need(stretch_list, bonuses, head, n):
    """Countdown that leaves every stretch its margin; head is added to the first stretch."""
    worst = 0.0
    grown = 0.0
    for i, s in enumerate(stretch_list):
        s = s + (head if i == 0 else 0.0)
        worst = max(worst, s + margin_for(s, n) - grown)
        if i < len(bonuses):
            grown += bonuses[i]
    return worst


def least_margin(stretch_list, bonuses, head, time):
    least, grown = float("inf"), 0.0
    for i, s in enumerate(stretch_list):
        s = s + (head if i == 0 else 0.0)
        least = min(least, time + grown - s)
        if i < len(bonuses):
            grown += bonuses[i]
    return least


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    game = os.path.join(sys.argv[1], "app", "sirenroute")
    only = [int(a) for a in sys.argv[2:]]
    work = tempfile.mkdtemp()
    try:
        content = os.path.join(work, "content")
        shutil.copytree(os.path.join(ROOT, "content"), content)
        scene_path = os.path.join(content, "scenes", "GamePlay.json")
        with open(scene_path, encoding="utf-8") as f:
            scene = json.load(f)
        objects = {o["name"]: o for o in scene["objects"]}
        records = next(c for c in objects["GameController"]["components"] if c["type"] == "GameController")["levelInfo"]
        for r in records:
            r["levelTime"] = MEASURE_TIME
        with open(scene_path, "w", encoding="utf-8") as f:
            json.dump(scene, f)
        print("level  env      card  read  autodrive stretches      keys stretches           needs")
        result = {}
        for n, record in enumerate(records):
            if only and n not in only:
                continue
            words = len(record["ObjectiveText"].split())
            worst = 0.0
            runs = []
            for env in ENVS:
                level = objects[env[1]]["children"][n]
                card, bonuses, auto, failed_a = measure(game, content, env, n, level, record, False)
                _, _, keys, failed_k = measure(game, content, env, n, level, record, True)
                if failed_a or failed_k or len(auto) != len(bonuses) + 1 or len(keys) != len(bonuses) + 1:
                    print(f"{n:5}  {env[0]:8} did not finish: {(failed_a + failed_k)[:2]}")
                    continue
                head = card + words / READING + GET_GOING if not record["IsCharStartheGame"] else 1.5
                ks, as_ = stretches(keys), stretches(auto)
                player = [NEW_PLAYER * max(k, a) for k, a in zip(ks, as_)]
                t = need(player, bonuses, head, n)
                worst = max(worst, t)
                runs.append((env[0], player, as_, bonuses, head))
                print(f"{n:5}  {env[0]:8} {card:4.1f} {words / READING:5.1f}  "
                      f"{' '.join(f'{s:5.1f}' for s in as_):24} {' '.join(f'{s:5.1f}' for s in ks):24} {t:5.1f}")
            time = 5 * math.ceil(worst / 5)
            player = min((least_margin(ks, b, h, time) for _, ks, _, b, h in runs), default=0.0)
            auto = min((least_margin(as_, b, 0.0, time) for _, _, as_, b, _ in runs), default=0.0)
            result[n] = (time, player, auto)
            print(f"level {n}: countdown {time} s; least margin left to a player who reads the card "
                  f"{player:.1f} s, to autodrive {auto:.1f} s")
        print("\nlevel  countdown  player's margin  autodrive's margin")
        for n, (t, p, a) in result.items():
            print(f"{n:5}  {t:7} s  {p:12.1f} s  {a:15.1f} s")
        print("\ncountdowns:", {n: t for n, (t, _, _) in result.items()})
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
