#!/bin/sh
# Retakes docs/screenshots/gameplay-*.png from the real game: each environment
# from its free-mode start with the police bus. Needs an X display (Xvfb will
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
  LIBGL_ALWAYS_SOFTWARE=1 "$game" --data-dir "$work/$1" --scene GamePlay --mute --screenshot "$out/gameplay-$1.png" --after 12 > /dev/null
}
shot village 0 3
shot track 1 3
shot terrain 2 3
