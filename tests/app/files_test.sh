#!/usr/bin/env bash
# files_test.sh GAME SCENARIO CONTENT: where a run keeps its log and its
# synthesized sounds. The player's own store: the log in the XDG state folder
# (the last runs kept beside it), the sounds in the XDG cache, nothing left of
# the old cache in the data folder. A named --data-dir keeps both and writes
# nothing of the game's into the home folder; a headless run on a throw-away
# store keeps no log. Every home here is a scratch folder.
set -eu
game=$1 scenario=$2 content=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
# run [VAR=VALUE]... ARGS...: the game with only the given XDG variables and
# HOME, its output in $scratch/out.
run() {
  local vars=()
  while [[ "$1" == *=* ]]; do vars+=("$1"); shift; done
  env -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME "${vars[@]}" "$game" "$@" >"$scratch/out" 2>&1 ||
    { cat "$scratch/out"; fail "the run failed: $*"; }
}
# A windowed run of a moment.
windowed() { run "$@" --mute --screenshot "$scratch/shot.png" --after 0.3; }
says() { grep -qF -- "$1" "$scratch/out" || { cat "$scratch/out"; fail "expected the output to say: $1"; }; }

# The player's store, by the default folders; an older version's cache still in the data folder.
home="$scratch/player"
mkdir -p "$home/.local/share/sirenroute/audio"
printf 'old' >"$home/.local/share/sirenroute/audio/siren.pcm"
windowed HOME="$home"
log="$home/.local/state/sirenroute/sirenroute.log"
says "[info] log file: $log"
[ -s "$log" ] || fail "no log at $log"
head -1 "$log" | grep -Eq '^[0-9-]+ [0-9:]+ \[info\] sirenroute [0-9]+\.[0-9]+' || fail "the log does not start with the version"
grep -qF "log file: $log" "$log" || fail "the log does not name itself"
compgen -G "$home/.cache/sirenroute/audio/*.pcm" >/dev/null || fail "no sounds in the cache folder"
[ ! -e "$home/.local/share/sirenroute/audio" ] || fail "the old cache stayed in the data folder"
[ -e "$home/.local/share/sirenroute/prefs.db" ] || fail "the store is not where it was"
# The next run starts a new log and keeps this one.
windowed HOME="$home"
[ -s "$log.1" ] || fail "the previous run's log was not kept"

# The XDG variables say where.
home="$scratch/xdg"
mkdir -p "$home"
windowed XDG_DATA_HOME="$scratch/xdg-data" XDG_STATE_HOME="$scratch/xdg-state" XDG_CACHE_HOME="$scratch/xdg-cache" \
  HOME="$home"
says "[info] log file: $scratch/xdg-state/sirenroute/sirenroute.log"
compgen -G "$scratch/xdg-cache/sirenroute/audio/*.pcm" >/dev/null || fail "no sounds in \$XDG_CACHE_HOME"
[ -z "$(ls -A "$home")" ] || fail "the home folder got: $(ls -A "$home")"

# A named data folder keeps the log and the sounds itself.
home="$scratch/named"
mkdir -p "$home"
windowed HOME="$home" --data-dir "$scratch/named-data"
says "[info] log file: $scratch/named-data/sirenroute.log"
compgen -G "$scratch/named-data/audio/*.pcm" >/dev/null || fail "no sounds in the named data folder"
[ ! -e "$home/.local" ] && [ ! -e "$home/.cache/sirenroute" ] || fail "a --data-dir run wrote into the home folder"

# Headless with a named folder: its log there, nothing at all in the home folder.
home="$scratch/headless"
mkdir -p "$home"
run HOME="$home" --headless --scenario "$scenario" --content "$content" --data-dir "$scratch/headless-data"
says "[info] log file: $scratch/headless-data/sirenroute.log"
[ -z "$(ls -A "$home")" ] || fail "a headless --data-dir run wrote into the home folder: $(ls -A "$home")"

# Headless on a throw-away store: no log file anywhere.
home="$scratch/throwaway"
mkdir -p "$home"
run HOME="$home" --headless --scenario "$scenario" --content "$content"
if grep -qF "log file:" "$scratch/out"; then fail "a throw-away run kept a log"; fi
[ ! -e "$home/.local" ] || fail "a throw-away run wrote into ~/.local"
echo "logs and sound caches are where they belong"
