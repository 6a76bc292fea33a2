#!/usr/bin/env bash
# install_test.sh BUILD_DIR BINDIR DATADIR DATAROOTDIR MANDIR SOURCE_DIR: installs
# into a scratch prefix with the layout the build was configured with (the
# GNUInstallDirs folders, relative to the prefix) and checks it as a packager
# would: the installed game finds its own content, also once the prefix has
# moved; a binary copied alone says where it looked instead of using the build
# tree's; the desktop entry, metadata, icons and man page are where desktops
# look and pass their validators.
set -eu
build=$1 bindir=$2 datadir=$3 datarootdir=$4 mandir=$5 source=$6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Nothing a test runs writes into the tester's home.
export XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
game="$prefix/$bindir/sirenroute"
app=io.sirenroute.game

out=$("$game" --check-content)
echo "$out"
[ "$out" = "content in $prefix/$datadir/sirenroute/content is valid" ]

# What desktops read lives under the data root, whatever the data folder is.
desktop="$prefix/$datarootdir/applications/$app.desktop"
desktop-file-validate "$desktop"
grep -qx 'Exec=sirenroute' "$desktop"
grep -qx "Icon=$app" "$desktop"
# The window's class is the desktop id (set by the game): the entry must say the same.
grep -qx "StartupWMClass=$app" "$desktop"
for size in 48 64 128 256; do
  [ -s "$prefix/$datarootdir/icons/hicolor/${size}x${size}/apps/$app.png" ]
done
grep -q '<svg' "$prefix/$datarootdir/icons/hicolor/scalable/apps/$app.svg"

metainfo="$prefix/$datarootdir/metainfo/$app.metainfo.xml"
appstreamcli validate --no-net "$metainfo"
# The installed tree as a software centre reads it: metadata, its desktop entry and icons together.
appstreamcli validate-tree --no-net "$prefix"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"
grep -q '<project_license>MIT</project_license>' "$metainfo"
# The newest release is the version the binary reports.
version=$("$game" --version | sed -n 's/^sirenroute //p')
[ -n "$version" ]
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || { echo "metainfo's newest release is $newest, the binary says $version" >&2; exit 1; }
# Every screenshot it names is one of docs/screenshots.
for shot in $(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|</image>||; s|.*/||'); do
  [ -s "$source/docs/screenshots/$shot" ] || { echo "metainfo names a screenshot docs/screenshots lacks: $shot" >&2; exit 1; }
done

# The man page, made from --help at build time, in section 6, and free of formatting errors.
man_page="$prefix/$mandir/man6/sirenroute.6"
grep -q '^\.TH SIRENROUTE "*6' "$man_page"
grep -q 'data\\-dir' "$man_page"
grep -q '^\.SH FILES' "$man_page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page warnings: $warnings" >&2; exit 1; }

# The installed game plays from its own content: a short run from the first scene to the main menu.
script="$scratch/first_run.scn"
printf 'start\nuntil scene MainMenu within 10s\n' >"$script"
"$game" --headless --scenario "$script"

# A moved prefix still works: the content is found relative to the binary.
mv "$prefix" "$scratch/moved"
out=$("$scratch/moved/$bindir/sirenroute" --check-content)
[ "$out" = "content in $scratch/moved/$datadir/sirenroute/content is valid" ]

# A binary copied alone finds no content and says where it looked; it never falls back to the build tree.
mkdir "$scratch/alone"
cp "$scratch/moved/$bindir/sirenroute" "$scratch/alone/"
relative=$(realpath -m -s --relative-to="/p/$bindir" "/p/$datadir/sirenroute/content")
looked=$(realpath -m -s "$scratch/alone/$relative")
set +e
out=$("$scratch/alone/sirenroute" --check-content 2>&1)
code=$?
set -e
echo "$out"
[ "$code" = 2 ]
[[ "$out" == *"no game content found: looked in $looked "* ]]
[[ "$out" != *"$source/content"* ]]
echo "installed layout: $bindir, $datadir, $datarootdir, $mandir"
