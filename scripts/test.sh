#!/usr/bin/env bash
# Sets up and runs the tests: installs what is missing, builds, runs CTest
# (render tests under Xvfb), then the engine tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            everything
#   scripts/test.sh -L audio   one subsystem's label (no sanitizer pass)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
sr_ensure_packages "${SR_PACKAGES[@]}" "${SR_TEST_PACKAGES[@]}"
jobs=$(sr_jobs)

build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

# One virtual display for every test that draws; none is needed when a display exists.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  display=":$((90 + RANDOM % 800))"
  Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  sleep 1
fi
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
export SDL_AUDIODRIVER=dummy

ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"

if [ $# -eq 0 ]; then
  san="$root/build/sanitize"
  cmake -S "$root" -B "$san" -DCMAKE_BUILD_TYPE=Debug -DSR_SANITIZE=ON -DSR_BUILD_BENCH=OFF >/dev/null
  cmake --build "$san" -j"$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$san" --output-on-failure -j"$jobs" -LE render
fi
echo "All tests passed."
