#!/usr/bin/env bash
# altered_recording.sh SIRENROUTE RECORDING HOW: replays an altered copy of
# the recording headless and checks the verdict.
#   coins    the recorded coins raised: the replay ends otherwise (exit 1) and names the line
#   cut      the last third of the file gone: refused (exit 2) as cut short
#   input    one input line made nonsense: refused (exit 2) naming the line
set -u
bin=$1 rec=$2 how=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case "$how" in
  coins) sed 's/^outcome pref int TotalCoins .*/outcome pref int TotalCoins 999999/' "$rec" > "$tmp/r"
         want=1 says="recorded: pref int TotalCoins 999999" ;;
  cut)   n=$(wc -l < "$rec"); head -n $((n * 2 / 3)) "$rec" > "$tmp/r"
         want=2 says="cut short" ;;
  input) awk 'BEGIN{d=0} /^in analog/ && !d {print "in analog DriveSteer sideways"; d=1; next} {print}' "$rec" > "$tmp/r"
         want=2 says="unknown input \"analog DriveSteer sideways\"" ;;
  *) echo "unknown alteration $how"; exit 2 ;;
esac
out=$("$bin" --headless --replay "$tmp/r" 2>&1)
code=$?
printf '%s\n' "$out"
[ "$code" -eq "$want" ] && grep -qF "$says" <<<"$out"
