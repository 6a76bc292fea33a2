#!/usr/bin/env bash
# mute_test.sh GAME: --mute opens no sound device. OpenAL writes its log file
# (ALSOFT_LOGFILE) as soon as anything opens a device, so a plain run must
# leave one and a muted run none.
set -eu
game=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" ALSOFT_LOGLEVEL=3
run() {
  local name=$1
  shift
  ALSOFT_LOGFILE="$scratch/$name-openal.log" "$game" --data-dir "$scratch/$name" \
    --screenshot "$scratch/$name.png" --after 0.2 "$@" >"$scratch/$name.out" 2>&1
}
run plain
[ -s "$scratch/plain-openal.log" ] || { echo "a plain run opened no sound device: the check cannot tell" >&2; exit 1; }
run muted --mute
grep -q 'audio: muted, no sound device opened' "$scratch/muted.out"
if [ -e "$scratch/muted-openal.log" ]; then
  echo "--mute opened a sound device:" >&2
  cat "$scratch/muted-openal.log" >&2
  exit 1
fi
echo "--mute opened no sound device"
