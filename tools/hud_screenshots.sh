#!/bin/sh
# Retakes docs/screenshots/hud-*.png: the driving screen in each kind of level
# and the pause and result screens, each reached from launch through the menus
# and the loading screen as a player gets there, so the banners the placement
# puts up are on screen. Each run is recorded headless from a scenario, then
# replayed in a window and pictured at its end. Interstitials and the app-open
# ad are switched off so no full-screen card stands in front. Needs an X
# display (Xvfb will do: Xvfb :68 -screen 0 1920x1080x24 -nolisten tcp &,
# then DISPLAY=:68).
# Usage: tools/hud_screenshots.sh BUILD_DIR
set -eu
build=${1:?usage: tools/hud_screenshots.sh BUILD_DIR}
game="$build/app/sirenroute"
out="$(cd "$(dirname "$0")/.." && pwd)/docs/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ads="--ads-primary-interstitial=nofill --ads-second-interstitial=nofill --ads-primary-appopen=nofill"

# From launch to the objective card of level LEVEL of environment ENV, started.
to_level() {  # env level
  key=SelectedLevel
  [ "$1" = 1 ] && key=SelectedLevelNew
  [ "$1" = 2 ] && key=SelectedLevelNew2
  cat <<EOF
start
until scene MainMenu within 5
advance 1
click Canvas/MainMenuScreen/Play
click Canvas/ModeSelectionScreen/LevelMode
click Canvas/EnvironmentSelectionScreen/Env$1
until scene VehicleSelection within 12
frames 1
advance 1
click Canvas/SelectBtn
until scene LevelSelection within 12
frames 1
advance 1
click Canvas/LevelSelectionPanel/Play
pref set $key int $2
until scene GamePlay within 14
until active GameplayCanvas/ObjectiveScreen true within 20
click GameplayCanvas/ObjectiveScreen/Panel/StartBtn
EOF
}

# Records NAME.scn (written by the caller) and pictures its last frame at SIZE.
shot() {  # name size
  # shellcheck disable=SC2086
  "$game" --headless --scenario "$work/$1.scn" --seed 7 --record "$work/$1.rec" $ads > "$work/$1.log" 2>&1 ||
    { tail -5 "$work/$1.log"; exit 1; }
  frames=$(grep -c '^frame ' "$work/$1.rec")
  after=$(awk -v f="$frames" 'BEGIN { printf "%.2f", f / 60 - 0.2 }')
  # shellcheck disable=SC2086
  LIBGL_ALWAYS_SOFTWARE=1 "$game" --replay "$work/$1.rec" --mute --size "$2" $ads \
    --screenshot "$out/hud-$1.png" --after "$after" > "$work/$1.replay.log" 2>&1 || true
  grep -q "screenshot written" "$work/$1.replay.log" || { tail -5 "$work/$1.replay.log"; exit 1; }
  echo "hud-$1.png"
}

{ to_level 1 0; printf 'drive 1 0.2\nadvance 5\n'; } > "$work/checkpoints.scn"
{ to_level 0 1; printf 'drive 1 0\nadvance 4\n'; } > "$work/coins.scn"
{ to_level 0 2; printf 'advance 4\n'; } > "$work/on-foot.scn"
{ to_level 0 4; printf 'until active "VCX Car Controls C/RearCamBtn" true within 5\nclick "VCX Car Controls C/RearCamBtn"\nclick GameplayCanvas/ControlsTip/Close\ndrive 1 0\nadvance 5\n'; } > "$work/mirror.scn"
{ to_level 0 4; printf 'drive 1 0\nadvance 3\nclick GameplayCanvas/HUD/PauseBtn\nadvance 3\n'; } > "$work/pause.scn"
cp "$work/pause.scn" "$work/pause-1024x768.scn"
{ to_level 0 0; printf 'advance 1\nteleport #VehicleController -100 0.9 40\nadvance 1\nteleport #VehicleController -93 0.9 92.9\nadvance 1\nteleport #VehicleController -40 0.9 100\nadvance 1\nteleport #VehicleController 60 0.9 100\nuntil active GameplayCanvas/LevelComplete true within 3\nadvance 3\n'; } > "$work/level-complete.scn"
{ to_level 0 1; printf 'advance 1\nteleport @GameController.currentVehicle 100 1.0 35\ndrive 1 0\nuntil active GameplayCanvas/LevelFailed true within 6\nadvance 3\n'; } > "$work/level-failed.scn"

shot checkpoints 1280x720 &
shot coins 1280x720 &
shot on-foot 1280x720 &
wait
shot mirror 1280x720 &
shot pause 1280x720 &
shot pause-1024x768 1024x768 &
wait
shot level-complete 1280x720 &
shot level-failed 1920x1080 &
wait
