#!/usr/bin/env bash
# odd_settings_file.sh KIND COMMAND...: makes a fresh data folder whose ads.json
# is a KIND (pipe: a FIFO; loop: a symbolic link to itself), then runs
# COMMAND --data-dir FOLDER. The folder goes afterwards.
kind=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
case "$kind" in
  pipe) mkfifo "$dir/ads.json" ;;
  loop) ln -s ads.json "$dir/ads.json" ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
"$@" --data-dir "$dir"
