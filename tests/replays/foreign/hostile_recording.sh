#!/usr/bin/env bash
# hostile_recording.sh SIRENROUTE RECORDING HOW: replays a hostile copy of the
# recording headless (made here, in a temporary folder) and checks that it is
# refused (exit 2) naming the line, with a message of readable length.
#   int_too_big     a stored int of 2^31, which the store cannot hold
#   float_too_big   a stored float beyond float range
#   long_line       a 20 MB line of nonsense: quoted only in part
set -u
bin=$1 rec=$2 how=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
insert() { { head -n 3 "$rec"; cat; tail -n +4 "$rec"; } > "$tmp/r"; }
case "$how" in
  int_too_big)   echo "set int TotalCoins 2147483648" | insert
                 says='line 4: the int value "2147483648" is out of range (from -2147483648 to 2147483647)' ;;
  float_too_big) echo "set float Volume 1e39" | insert
                 says='line 4: the float value "1e39" is beyond the range of a float' ;;
  long_line)     { head -c 20000000 /dev/zero | tr '\0' 'x'; echo; } | insert
                 says='line 4: unknown line "xxxxxxxxxx' ;;
  *) echo "unknown case $how"; exit 2 ;;
esac
out=$("$bin" --headless --replay "$tmp/r" 2>&1)
code=$?
printf '%.2000s\n' "$out"
status=0
[ "$code" -eq 2 ] || { echo "expected exit 2, got $code" >&2; status=1; }
grep -qF "$says" <<<"$out" || { echo "expected the output to say: $says" >&2; status=1; }
[ "${#out}" -le 1000 ] || { echo "expected at most 1000 characters of output, got ${#out}" >&2; status=1; }
exit $status
