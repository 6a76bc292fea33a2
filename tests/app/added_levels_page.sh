#!/usr/bin/env bash
# added_levels_page.sh SIRENROUTE SCENARIO LEVELS...: runs the scenario on a fresh data folder whose
# levels/village/ holds copies of the LEVELS files, and removes the folder afterwards.
set -u
game=$1 scenario=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/levels/village"
cp "$@" "$dir/levels/village/"
"$game" --headless --scenario "$scenario" --data-dir "$dir" --seed 7
