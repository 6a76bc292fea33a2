#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the engine, the game and
# the app, in parallel; any finding fails. It needs a compile database of a
# build without precompiled headers (clang cannot read GCC's), so it configures
# one of its own (configured only, never built).
#   scripts/lint.sh              every source file
#   scripts/lint.sh engine/ui    the files under one folder (a regular expression on the path)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/lint"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSR_PCH=OFF -DSR_BUILD_BENCH=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
filter="$root/(${1:-engine|game|app})/"
jobs=$(nproc 2>/dev/null || echo 2)
log="$build/clang-tidy.log"
if ! run-clang-tidy -p "$build" -j"$jobs" -quiet "$filter" >"$log" 2>&1; then
  # The findings only, each once (a header's appear for every file that includes it).
  grep -E "(warning|error): " "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u >&2 || true
  echo "lint: clang-tidy found problems (the whole output: $log)" >&2
  exit 1
fi
echo "clang-tidy: no findings."
