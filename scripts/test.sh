#!/usr/bin/env bash
# Sets up and runs the tests: installs what is missing, checks the spelling of
# the code and docs, that generated content is what its generators write and
# the code against .clang-tidy, builds with warnings as errors, runs every
# CTest suite (drawing tests under a private Xvfb display), then the engine
# core, preference store, scenario runner, service and game suites again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the services suite (the
# primary ad network's worker thread) under ThreadSanitizer.
#   scripts/test.sh                  all of the above
#   scripts/test.sh -L physics       one subsystem's label, no sanitizer pass
#   SR_SANITIZE_ALL=1 scripts/test.sh   the sanitizer pass runs every suite, drawing ones included
#   SR_TSAN_GAME=1 scripts/test.sh      the game's ad adapters under ThreadSanitizer too
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
sr_ensure_packages "${SR_PACKAGES[@]}" "${SR_TEST_PACKAGES[@]}"
jobs=$(sr_jobs)

if [ $# -eq 0 ]; then
  # Habits first, so that a typo or hand-edited content fails in seconds.
  (cd "$root" && codespell)  # the words it must leave alone are in .codespellrc
  "$root/scripts/check_generated.sh"
  "$root/scripts/lint.sh"
fi

# -O1 without debug information: the tests run fast enough, and it halves the build.
build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 -DSR_BUILD_BENCH=OFF -DSR_WERROR=ON >/dev/null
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
# Nothing the tests run writes into the tester's home: stores, logs and caches
# (the game's sounds, Mesa's shaders) go to the build tree, kept for the next run.
export XDG_DATA_HOME="$build/home/data" XDG_STATE_HOME="$build/home/state" XDG_CACHE_HOME="$build/home/cache"
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
export SDL_AUDIODRIVER=dummy

ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"

if [ $# -eq 0 ]; then
  # The sanitizer pass: the engine core, preference store, scenario runner,
  # threaded services and every game subsystem. The game stands on every engine module, so all the
  # libraries are built; of the test programs only those this pass runs.
  san="$root/build/sanitize"
  labels="engine|services|game_"
  targets=(engine_tests prefs_tests scenario_tests services_tests app_tests sirenroute)
  for dir in "$root"/tests/game/*/; do
    compgen -G "$dir*.cpp" >/dev/null && targets+=("game_$(basename "$dir")_tests")
  done
  if [ -n "${SR_SANITIZE_ALL:-}" ]; then labels=""; targets=(all); fi
  # Installed with Debian's layout for games (binary in games, data in share/games): the
  # install test checks a non-default layout here and the default one in the first build.
  cmake -S "$root" -B "$san" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" -DSR_SANITIZE=ON -DSR_WERROR=ON \
    -DSR_BUILD_BENCH=OFF -DSR_PCH=ON -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games >/dev/null
  cmake --build "$san" -j"$jobs" --target "${targets[@]}"
  # Leak checking is on by default; suites that open a window turn it off for
  # themselves (the GL driver and D-Bus keep allocations until exit).
  UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$san" --output-on-failure -j"$jobs" ${labels:+-L "$labels"}

  # The primary ad network's worker thread and its hand-over to the main loop,
  # under ThreadSanitizer (the engine's service suite; SR_TSAN_GAME=1 adds the
  # game's ad adapters, which means building every module once more).
  tsan="$root/build/tsan"
  tsan_modules="services"
  tsan_targets=(services_tests)
  if [ -n "${SR_TSAN_GAME:-}" ]; then tsan_modules=""; tsan_targets+=(game_ads_tests); fi
  cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    "-DCMAKE_CXX_FLAGS=-fsanitize=thread" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" -DSR_BUILD_BENCH=OFF \
    "-DSR_MODULES=$tsan_modules" >/dev/null
  cmake --build "$tsan" -j"$jobs" --target "${tsan_targets[@]}"
  TSAN_OPTIONS=halt_on_error=1 "$tsan/tests/services/services_tests"
  if [ -n "${SR_TSAN_GAME:-}" ]; then TSAN_OPTIONS=halt_on_error=1 "$tsan/tests/game/game_ads_tests"; fi
fi
echo "All tests passed."
