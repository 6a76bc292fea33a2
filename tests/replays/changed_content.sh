#!/usr/bin/env bash
# changed_content.sh SIRENROUTE CONTENT RECORDING: a one-byte change to a
# copy of the content makes the replay refuse the recording (exit 2).
set -u
bin=$1 content=$2 rec=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$content" "$tmp/content"
printf ' ' >> "$tmp/content/content.json"
out=$("$bin" --headless --replay "$rec" --content "$tmp/content" 2>&1)
code=$?
printf '%s\n' "$out"
[ "$code" -eq 2 ] && grep -q "recorded against other content" <<<"$out"
