#!/usr/bin/env bash
# Sets up and runs the game: installs what is missing, builds, starts it.
# Extra arguments go to the game (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
sr_ensure_packages "${SR_PACKAGES[@]}"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSR_BUILD_TESTS=OFF -DSR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(sr_jobs)" --target sirenroute
exec "$build/app/sirenroute" "$@"
