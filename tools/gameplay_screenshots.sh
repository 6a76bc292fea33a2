#!/bin/sh
# Retakes docs/screenshots/gameplay-*.png from the real game: each environment
# from its free-mode start with the police bus in summer, snow and desert, the
# weathers spread over them so each shows at least once per environment. Needs
# an X display (Xvfb will do: Xvfb :68 -screen 0 1280x720x24 -nolisten tcp &,
# then DISPLAY=:68).
# Usage: tools/gameplay_screenshots.sh BUILD_DIR
set -eu
build=${1:?usage: tools/gameplay_screenshots.sh BUILD_DIR}
game="$build/app/sirenroute"
out="$(dirname "$0")/../docs/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot() {  # name environment weather season
  mkdir -p "$work/$1"
  printf 'pref set EnvironmentType int %s\npref set FreeMode int 1\npref set WeatherType int %s\npref set SelectedSeason int %s\npref set SelectedVehicle int 0\npref set QualitySetting int 2\n' \
    "$2" "$3" "$4" > "$work/$1.scn"
  "$game" --headless --scenario "$work/$1.scn" --data-dir "$work/$1" > /dev/null
  # The opening fade and the chase camera settle in the first seconds.
  LIBGL_ALWAYS_SOFTWARE=1 "$game" --data-dir "$work/$1" --scene GamePlay --mute --screenshot "$out/gameplay-$1.png" --after 14 > /dev/null
}
# weathers: 0 dust storm, 1 rain, 2 fog; seasons: 0 snow, 1 desert, 2 summer
shot village-summer-fog 0 2 2
shot village-snow-rain 0 1 0
shot village-desert-dust-storm 0 0 1
shot track-summer-rain 1 1 2
shot track-snow-dust-storm 1 0 0
shot track-desert-fog 1 2 1
shot terrain-summer-dust-storm 2 0 2
shot terrain-snow-fog 2 2 0
shot terrain-desert-rain 2 1 1
