#!/usr/bin/env bash
# Installing from the build as the README says: ./kuoppala.sh play (here into a build directory
# of its own, BUILD_DIR/install-test), then cmake --install with the prefix ~/.local, whose
# share/ is also where the launcher keeps the user's own directory. Installing again after the
# user has played and changed their lists and courses leaves every file of theirs as it was.
#
#   install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$(cd "$2" && pwd)/install-test
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# A fresh build each time: what an earlier run built would hide a file the play path misses.
rm -rf "$build_dir"

export HOME=$scratch/home KUOPPALA_DEVICE=headless
unset XDG_DATA_HOME KUOPPALA_SCALE KUOPPALA_FULLSCREEN KUOPPALA_SOUND_LOG
mkdir -p "$HOME"
launcher=$HOME/.local/bin/kuoppala
own=$HOME/.local/share/kuoppala

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what" >&2; failed=$((failed + 1)); fi
}
install_to_home() {
    cmake --install "$build_dir" --prefix "$HOME/.local" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; return 1; }
}

# The play path builds and starts the game, which an empty script ends at once (status 3).
: >"$scratch/empty.script"
status=0
KUOPPALA_BUILD_DIR=$build_dir KUOPPALA_INPUT=$scratch/empty.script "$source_dir/kuoppala.sh" play \
    >"$scratch/play.log" 2>&1 </dev/null || status=$?
[ "$status" -eq 3 ] || cat "$scratch/play.log" >&2
check "./kuoppala.sh play builds and starts the game (status $status)" [ "$status" -eq 3 ]
check "cmake --install to ~/.local works straight after it" install_to_home

# The first start fills the user's directory; then the user makes it their own.
"$launcher" --tarkistin SUORA >/dev/null
check "the launcher fills the user's directory" [ -f "$own/radat.dat" -a -f "$own/SUORA.kv2" ]
printf 'VINO\r\n' >"$own/radat.dat"
printf 'oma tilasto\r\n' >"$own/tilasto.dat"
cp "$own/VINO.kv2" "$own/SUORA.kv2"
cp -r "$own" "$scratch/before"

check "installing again works" install_to_home
check "installing again changes no file of the user's" diff -r "$scratch/before" "$own"
check "the shipped list is installed as shipped" \
    cmp -s "$source_dir/data/radat.dat" "$HOME/.local/share/games/kuoppala/radat.dat"

# The launcher still plays the user's own list.
printf 'type 1\nkey Enter\n+0.5 key Space\n+0.5 shot %s\nkey Esc\n' "$scratch/screen.txt" \
    >"$scratch/game.script"
status=0
KUOPPALA_INPUT=$scratch/game.script "$launcher" >/dev/null 2>&1 || status=$?
check "the launcher ends the game with status 0 (got $status)" [ "$status" -eq 0 ]
check "the game plays the user's list" grep -q VINO "$scratch/screen.txt"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
