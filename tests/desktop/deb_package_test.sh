#!/usr/bin/env bash
# The Debian package as ./kuoppala.sh deb makes it (Debian's layout, its own build directory,
# here BUILD_DIR/deb-test): its dependencies are computed from the programs' libraries, it has
# no maintainer scripts that could touch the users' directories, lintian finds no error, and
# unpacked into a scratch root its launcher plays the shipped courses headless in the user's
# own directory, which its desktop entries start by the packaged path.
#
#   deb_package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$(cd "$2" && pwd)/deb-test
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUOPPALA_TESTS=OFF \
    -DKUOPPALA_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$build_dir" -j "$(nproc)" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; exit 1; }
cpack -G DEB -B "$scratch/package" --config "$build_dir/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/package/kuoppala_*_amd64.deb)
deb=${debs[0]}

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what" >&2; failed=$((failed + 1)); fi
}

check "one package named kuoppala_VERSION_amd64.deb" [ ${#debs[@]} -eq 1 -a -f "$deb" ]
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
    check "Depends names $library ($depends)" grep -q "$library (>= " <<<"$depends"
done
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '/$' | sort | tr '\n' ' ')
check "no maintainer scripts, only control and md5sums ($control_files)" \
    [ "$control_files" = "./control ./md5sums " ]
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
no_error() { ! grep -q '^E:' <<<"$1"; }
check "lintian reports no error: $lintian_out" no_error "$lintian_out"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for entry in "$root"/usr/share/applications/*.desktop; do
    # Every Exec line: the entry's own and those of its actions (the two rounds).
    for program in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry"); do
        check "$(basename "$entry") starts $program, which the package holds" \
            [ "$program" = /usr/games/kuoppala -a -x "$root$program" ]
    done
done
for file in usr/share/doc/kuoppala/copyright usr/share/metainfo/fi.kuoppala.Kuoppala.metainfo.xml \
    usr/share/man/man6/kuoppala.6.gz usr/share/icons/hicolor/256x256/apps/kuoppala.png; do
    check "the package holds /$file" [ -f "$root/$file" ]
done
check "the copyright file names the console font's licence" grep -q '^License: GPL-2$' \
    "$root/usr/share/doc/kuoppala/copyright"

# The launcher from the unpacked root: the user's directory is filled from the package's data
# and the game plays its first course there.
export XDG_DATA_HOME=$scratch/home/data KUOPPALA_DEVICE=headless
unset KUOPPALA_SCALE KUOPPALA_FULLSCREEN KUOPPALA_SOUND_LOG
printf 'type 1\nkey Enter\n+0.5 key Space\n+0.5 shot %s\nkey Esc\n' "$scratch/screen.txt" >"$scratch/game.script"
status=0
KUOPPALA_INPUT=$scratch/game.script "$root/usr/games/kuoppala" >/dev/null 2>&1 || status=$?
check "the packaged launcher ends the game with status 0 (got $status)" [ "$status" -eq 0 ]
check "the game plays the first shipped course" grep -q SUORA "$scratch/screen.txt"
check "the user's directory holds the shipped courses" [ -f "$XDG_DATA_HOME/kuoppala/SUORA.kv2" ]
check "the launcher names the user's directory" \
    [ "$("$root/usr/games/kuoppala" --hakemisto)" = "$XDG_DATA_HOME/kuoppala" ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
