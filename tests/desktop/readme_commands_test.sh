#!/usr/bin/env bash
# Every command line the README shows, indented as a code line and starting one of the
# programs, is run as bash reads it, headless, from an installation in a scratch prefix; each
# must do what the README says it does (a table below, keyed by the command without its
# trailing comment). A line without an entry in the table fails, so a new command is checked.
#
#   readme_commands_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-readme-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
export PATH=$scratch/prefix/bin:$PATH
export XDG_DATA_HOME=$scratch/xdg
export KUOPPALA_DEVICE=headless
unset KUOPPALA_SOUND_LOG KUOPPALA_SCALE KUOPPALA_FULLSCREEN

# The names the README uses as placeholders exist: a course NAME, a list NAME_OF_LIST holding
# it and a directory DIRECTORY with a course, in the working directory and in the launcher's.
data=$scratch/prefix/share/games/kuoppala
work=$scratch/work
mkdir -p "$work/DIRECTORY" "$XDG_DATA_HOME/kuoppala"
cp "$data"/* "$work"/
for dir in "$work" "$work/DIRECTORY" "$XDG_DATA_HOME/kuoppala"; do
    cp "$data/SUORA.kv2" "$dir/NAME.kv2"
    cp "$data/SUORA.kv1" "$dir/NAME.kv1"
done
printf 'NAME\r\n' >"$work/NAME_OF_LIST"

failures=0
fail() {
    echo "FAIL: $command: $*" >&2
    failures=$((failures + 1))
}

# Runs the README line in a fresh copy of the working directory with an input script; leaves
# the status in $status, standard output in $out and the shot's text in $screen (the launcher
# runs the programs in its own directory, so the shot has a path of its own).
run_line() {  # run_line SCRIPT_TEXT
    local run=$scratch/run
    rm -rf "$run" "$scratch/screen.txt" && cp -r "$work" "$run"
    printf '%b' "$1" >"$scratch/input.script"
    status=0
    (cd "$run" && KUOPPALA_INPUT=$scratch/input.script timeout 120 bash -c "$line") \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    out=$(cat "$scratch/out")
    screen=$(cat "$scratch/screen.txt" 2>/dev/null || true)
    [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$scratch/err")"
}

# Player count 1, past the title screen, a shot of the first hole, Esc ends the game.
game_script="type 1\nkey Enter\n+0.5 key Space\n+0.5 shot $scratch/screen.txt\nkey Esc\n"
# A shot of the editor's first screen, then Esc and yes.
editor_script="+0.3 shot $scratch/screen.txt\nkey Esc\nkey k\n"
# A shot of the course-list editor, then Esc and an empty name (the list is discarded).
list_script="+0.3 shot $scratch/screen.txt\nkey Esc\nkey Enter\n"

expect_in() {  # expect_in WHAT TEXT TEXT_LOOKED_FOR
    [[ $2 == *"$3"* ]] || fail "$1 does not show '$3'"
}

checked=0
while IFS= read -r line; do
    line=${line#    }
    command=$(sed -E 's/[[:space:]]{2,}#.*$//; s/[[:space:]]+$//' <<<"$line")
    checked=$((checked + 1))
    case $command in
        'kuoppa "*NAME"')
            run_line "$game_script"; expect_in screen "$screen" NAME ;;
        'kuoppa NAME_OF_LIST')
            run_line "$game_script"; expect_in screen "$screen" NAME ;;
        'kuoppala')
            run_line "$game_script"; expect_in screen "$screen" SUORA ;;
        'vallimo' | 'kuoppala --editori')
            run_line "$editor_script"; expect_in screen "$screen" "[T] - Talletus" ;;
        "vallimo '#'")
            run_line "$list_script"; expect_in screen "$screen" "RatalistaEditori"
            expect_in screen "$screen" NAME ;;
        "vallimo '#DIRECTORY'")
            run_line "$list_script"; expect_in screen "$screen" "Hakemisto DIRECTORY"
            expect_in screen "$screen" NAME ;;
        'tarkistin NAME' | 'kuoppala --tarkistin NAME')
            run_line ''; expect_in output "$out" "Rata NAME"
            expect_in output "$out" "Tulos:   KELPAA" ;;
        'tarkistin --kuva NAME.png NAME')
            run_line ''; expect_in output "$out" "Tulos:   KELPAA"
            [ "$(head -c 8 "$scratch/run/NAME.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
                fail "wrote no PNG picture" ;;
        'kuoppala --hakemisto')
            run_line ''; [ "$out" = "$XDG_DATA_HOME/kuoppala" ] || fail "printed '$out'" ;;
        *)
            fail "the README shows this command, but this test does not know what it must do" ;;
    esac
done < <(awk '/^```/ { fenced = !fenced; next }
              !fenced && /^    (kuoppa|vallimo|tarkistin|kuoppala)( |$)/' "$source_dir/README.md")

if [ "$checked" -eq 0 ]; then
    echo "FAIL: no command lines found in README.md" >&2
    exit 1
fi
echo "$((checked - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
