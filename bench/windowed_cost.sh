#!/bin/sh
# What the game costs in a window: runs it at 1280x720 with the 60 fps cap on
# one screen for a number of seconds, then reports cores (the process's CPU
# time over wall time), frames drawn and shown per second, peak resident
# memory and the load average before and after, on one line, the same way
# every time. A fresh data folder per run holds the chosen environment,
# weather and quality; the store is never the player's.
#
# Usage: bench/windowed_cost.sh BUILD_DIR SCREEN [SECONDS] [ENV] [WEATHER] [QUALITY]
#   SCREEN   menu | garage | levels | drive | stand   (drive: full throttle on a weave)
#   SECONDS  measured time, 20 by default (the first 3 s of start-up are left out)
#   ENV      0 village, 1 track, 2 terrain (gameplay only; 0 by default)
#   WEATHER  0 dust storm, 1 rain, 2 fog (gameplay only; 0 by default)
#   QUALITY  0, 1 or 2 (1 by default)
# Needs an X display; DISPLAY is used as it is (Xvfb will do). Software GL is
# forced (LIBGL_ALWAYS_SOFTWARE=1), as on the machines the budget is set for.
set -eu
build=${1:?usage: bench/windowed_cost.sh BUILD_DIR SCREEN [SECONDS] [ENV] [WEATHER] [QUALITY]}
screen=${2:?usage: bench/windowed_cost.sh BUILD_DIR SCREEN [SECONDS] [ENV] [WEATHER] [QUALITY]}
seconds=${3:-20}
env=${4:-0}
weather=${5:-0}
quality=${6:-1}
game="$build/app/sirenroute"
[ -x "$game" ] || { echo "no game binary at $game" >&2; exit 2; }
case "$screen" in
  menu) scene=MainMenu ;;
  garage) scene=VehicleSelection ;;
  levels) scene=LevelSelection ;;
  drive | stand) scene=GamePlay ;;
  *) echo "unknown screen '$screen' (menu, garage, levels, drive, stand)" >&2; exit 2 ;;
esac
warmup=3
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

ads="--ads-primary-interstitial=nofill --ads-second-interstitial=nofill --ads-primary-appopen=nofill"
frames_total=$(( (warmup + seconds + 2) * 60 ))
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
if [ "$scene" = GamePlay ]; then
  # Gameplay runs from a recording (its fresh store holds the choices the menus
  # would hand over), replayed in the window at the cap.
  {
    echo "pref set EnvironmentType int $env"
    echo "pref set WeatherType int $weather"
    echo "pref set QualitySetting int $(( 3 - quality ))"
    echo "pref set FreeMode int 1"
    echo "pref set SelectedVehicle int 0"
    echo "start GamePlay"
    if [ "$screen" = drive ]; then
      # Full throttle on a slow weave, so the bus keeps meeting the level.
      i=0
      while [ $i -lt $(( frames_total / 240 + 1 )) ]; do
        if [ $(( i % 2 )) = 0 ]; then echo "drive 1 0.15"; else echo "drive 1 -0.15"; fi
        echo "frames 240"
        i=$(( i + 1 ))
      done
    else
      echo "frames $frames_total"
    fi
  } > "$work/run.scn"
  # shellcheck disable=SC2086
  "$game" --headless --scenario "$work/run.scn" --seed 7 --size 1280x720 --record "$work/run.rec" $ads \
    > "$work/record.log" 2>&1 || { echo "recording the run failed:" >&2; tail -5 "$work/record.log" >&2; exit 1; }
  set -- --replay "$work/run.rec"
else
  # The settings screen stores its choice 1 (best) to 3 (fastest) and applies it in the menus.
  printf 'pref set QualitySetting int %s\nstart\n' "$(( 3 - quality ))" > "$work/setup.scn"
  "$game" --headless --scenario "$work/setup.scn" --data-dir "$work/data" > "$work/setup.log" 2>&1 ||
    { echo "setting up the store failed:" >&2; tail -5 "$work/setup.log" >&2; exit 1; }
  set -- --data-dir "$work/data" --scene "$scene" --max-fps 60
fi
# shellcheck disable=SC2086
LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
  "$game" "$@" --size 1280x720 --quality "$quality" --mute $ads > "$work/game.log" 2>&1 &
pid=$!

ticks=$(getconf CLK_TCK)
cpu() {  # utime + stime of the game, in clock ticks
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"
}
now() { awk '{ print $1 }' /proc/uptime; }

sleep "$warmup"
kill -0 "$pid" 2>/dev/null || { echo "the game exited early:" >&2; tail -5 "$work/game.log" >&2; exit 1; }
c0=$(cpu)
t0=$(now)
kill -USR1 "$pid"
sleep "$seconds"
c1=$(cpu)
t1=$(now)
kill -USR1 "$pid"
rss=$(awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")
sleep 0.3
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Two counter lines (at the start and the end of the measured time): frames drawn and frames shown.
counts=$(grep 'frame counters:' "$work/game.log" | tail -2)
[ "$(printf '%s\n' "$counts" | grep -c .)" = 2 ] || { echo "the game did not report its frame counters" >&2; tail -5 "$work/game.log" >&2; exit 1; }
d0=$(printf '%s\n' "$counts" | sed -n 1p | sed 's/.*drawn \([0-9]*\).*/\1/')
d1=$(printf '%s\n' "$counts" | sed -n 2p | sed 's/.*drawn \([0-9]*\).*/\1/')
s0=$(printf '%s\n' "$counts" | sed -n 1p | sed 's/.*loops \([0-9]*\).*/\1/')
s1=$(printf '%s\n' "$counts" | sed -n 2p | sed 's/.*loops \([0-9]*\).*/\1/')
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v d0="$d0" -v d1="$d1" -v s0="$s0" -v s1="$s1" \
  -v rss="$rss" -v screen="$screen" -v env="$env" -v weather="$weather" -v q="$quality" \
  -v lb="$load_before" -v la="$load_after" 'BEGIN {
    wall = t1 - t0
    printf "%s env %s weather %s quality %s: %.2f cores, %.1f fps (%.1f drawn), peak RSS %s MB, %.1f s, load %s -> %s\n",
      screen, env, weather, q, (c1 - c0) / hz / wall, (s1 - s0) / wall, (d1 - d0) / wall, rss, wall, lb, la
  }'
