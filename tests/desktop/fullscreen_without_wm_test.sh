#!/usr/bin/env bash
# F11 on an X display without a window manager (Xvfb, 1280x1024): the window itself covers the
# screen, so the whole picture shows, and a second F11 gives it back its size and place; a game
# started fullscreen there covers the screen at once.
#
#   fullscreen_without_wm_test.sh BUILD_DIR
# The display is the first free one, or KUOPPALA_TEST_DISPLAY (a number) when set.
set -euo pipefail
build_dir=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-fullscreen-XXXXXX")
server=
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

if [ -n "${KUOPPALA_TEST_DISPLAY-}" ]; then
    Xvfb ":$KUOPPALA_TEST_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    server=$!
    export DISPLAY=:$KUOPPALA_TEST_DISPLAY
    sleep 1
else
    exec 3>"$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    server=$!
    for _ in $(seq 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    [ -s "$scratch/display" ] || { echo "FAIL: Xvfb gave no display in 30 s" >&2; exit 1; }
    export DISPLAY=:$(cat "$scratch/display")
fi
export SDL_AUDIODRIVER=dummy KUOPPALA_DEVICE=sdl
unset KUOPPALA_SCALE KUOPPALA_SOUND_LOG

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAIL: $what (the window is at $(geometry))" >&2
        failed=$((failed + 1))
    fi
}
geometry() {  # the game window's place and size: X,Y WxH
    xdotool getwindowgeometry "$window" | awk '/Position/ { p = $2 } /Geometry/ { g = $2 } END { print p, g }'
}
start_game() {  # start_game [ENVIRONMENT...]: the game, kept waiting at its first question
    printf '+60 key Esc\n' >"$scratch/wait.script"
    (cd "$build_dir/dist" && exec env "$@" KUOPPALA_INPUT="$scratch/wait.script" ./kuoppa) \
        >"$scratch/game.log" 2>&1 &
    game=$!
    # SDL may make the window twice while it picks a renderer: the one that stays is looked up
    # once the game has settled. A machine busy with other tests may take a while to start it.
    for _ in $(seq 300); do
        xdotool search --pid "$game" >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1
    window=$(xdotool search --pid "$game" 2>/dev/null | tail -n 1 || true)
    if [ -z "$window" ]; then
        echo "FAIL: the game opened no window in 30 s" >&2
        cat "$scratch/game.log" "$scratch/xvfb.log" >&2
        exit 1
    fi
}
settles_at() {  # settles_at X,Y WxH: the window reaches that place and size within 10 s
    for _ in $(seq 100); do
        [ "$(geometry)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
stop_game() {
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    game=
}

start_game
windowed=$(geometry)
check "the window opens at the double size, centred ($windowed)" [ "$windowed" = "0,32 1280x960" ]
xdotool key --window "$window" F11
check "F11 covers the screen with the window" settles_at "0,0 1280x1024"
xdotool key --window "$window" F11
check "a second F11 gives the window back" settles_at "$windowed"
stop_game

start_game KUOPPALA_FULLSCREEN=1
check "started fullscreen, the window covers the screen" settles_at "0,0 1280x1024"
xdotool key --window "$window" F11
check "F11 then opens the window at its size" settles_at "$windowed"
stop_game

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
