#!/usr/bin/env bash
# Installs the Debian 12 packages the game and its tests need (as root), or
# prints the one line to run. Sourced by play.sh and test.sh.
SR_PACKAGES=(cmake g++ make pkg-config
  libsqlite3-dev libbullet-dev libsdl2-dev libepoxy-dev libimgui-dev libopenal-dev
  libglm-dev nlohmann-json3-dev libstb-dev libassimp-dev fonts-dejavu-core libgl1-mesa-dri help2man
  xdg-utils)
# appstream and desktop-file-utils validate the installed metadata and desktop entry;
# clang-tidy and codespell are the test command's code and spelling checks.
SR_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth appstream desktop-file-utils
  clang-tidy codespell python3)

sr_missing_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]}"
}

sr_ensure_packages() {
  local missing
  missing=$(sr_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: $missing"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null || {
      apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null
    } || { echo "apt-get install failed" >&2; return 1; }
  else
    echo "Some packages are missing. Run this once, then try again:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    return 1
  fi
}

sr_jobs() { nproc 2>/dev/null || echo 2; }
