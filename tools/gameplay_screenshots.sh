#!/bin/sh
# Retakes docs/screenshots/gameplay-*.png from the real game: each environment
# from its free-mode start with the police bus (fog, the default winter set),
# and the village in each weather. Needs an X display (Xvfb will
# do: Xvfb :68 -screen 0 1280x720x24 -nolisten tcp &, then DISPLAY=:68).
# Usage: tools/gameplay_screenshots.sh BUILD_DIR
set -eu
build=${1:?usage: tools/gameplay_screenshots.sh BUILD_DIR}
game="$build/app/sirenroute"
out="$(dirname "$0")/../docs/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot() {  # name environment weather
  mkdir -p "$work/$1"
  printf 'pref set EnvironmentType int %s\npref set FreeMode int 1\npref set WeatherType int %s\npref set SelectedVehicle int 0\npref set QualitySetting int 2\n' \
    "$2" "$3" > "$work/$1.scn"
  "$game" --headless --scenario "$work/$1.scn" --data-dir "$work/$1" > /dev/null
  # The opening fade and the chase camera settle in the first seconds.
  LIBGL_ALWAYS_SOFTWARE=1 "$game" --data-dir "$work/$1" --scene GamePlay --mute --screenshot "$out/gameplay-$1.png" --after 14 > /dev/null
}
shot village-fog 0 2
shot village-rain 0 1
shot village-dust-storm 0 0
shot track 1 2
shot terrain 2 2
