#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs into a scratch prefix and checks that the
# installed game finds its own content and that the desktop entry and icons are there.
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
out=$("$prefix/bin/sirenroute" --check-content)
echo "$out"
[ "$out" = "content in $prefix/share/sirenroute/content is valid" ]
grep -q '^Exec=sirenroute$' "$prefix/share/applications/io.sirenroute.game.desktop"
grep -q '^Icon=io.sirenroute.game$' "$prefix/share/applications/io.sirenroute.game.desktop"
for size in 64 256; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/io.sirenroute.game.png" ]
done
"$prefix/bin/sirenroute" --version | grep -Eq '^sirenroute [0-9]+\.[0-9]+'
# The installed game plays from its own content: a short run from the first scene to the main menu.
script="$prefix/first_run.scn"
printf 'start\nuntil scene MainMenu within 10s\n' >"$script"
"$prefix/bin/sirenroute" --headless --scenario "$script"
