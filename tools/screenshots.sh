#!/usr/bin/env bash
# Makes the README's screenshots in docs/ from headless shots of the built programs:
#   tools/screenshots.sh [BUILD_DIRECTORY]      (default: build, as ./kuoppala.sh makes it)
# The programs run without a window on scripts, in a scratch copy of the distribution.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dist=$build/dist
sheet_tool=$build/tools/contact_sheet/contact_sheet
for program in "$dist/kuoppa" "$dist/vallimo" "$sheet_tool"; do
    if [ ! -x "$program" ]; then
        echo "screenshots: $program is missing; build first (./kuoppala.sh test)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cp -- "$dist"/* "$work"/
docs=$PWD/docs
mkdir -p -- "$docs"

# run PROGRAM SCRIPT [ARGS...]: the script ends with shots, after which the used-up script
# ends the program (status 3).
run() {
    local program=$1 script=$2
    shift 2
    printf '%s\n' "$script" > "$work/input.script"
    local status=0
    (cd "$work" && KUOPPALA_DEVICE=headless KUOPPALA_INPUT=input.script \
        KUOPPALA_CLOCK="2024-06-01 18:00:00" "./$program" "$@" > /dev/null) || status=$?
    if [ "$status" -ne 3 ] && [ "$status" -ne 0 ]; then
        echo "screenshots: $program ended with status $status" >&2
        exit 1
    fi
}

# The title: the opening screen with its sweeping bands.
run kuoppa $'type 1\nkey Enter\n+0.4 shot title.png'

# A course during play: Valli, aimed at 35 degrees with power 9, the ball on its way.
run kuoppa $'type 1\nkey Enter\n+0.3 key Space\n+0.5 key a *7\nkey w *4\nkey Enter\n+1.2 shot play.png' '*VALLI'

# The standings after the first hole, two players, both holed in one on Suora.
holed_in_one=$'key a *34\nkey w *8\nkey Enter'
run kuoppa "type 2
key Enter
+0.3 key Space
+0.5 $holed_in_one
+7 $holed_in_one
+7 shot standings.png"

# The editor with a shipped course loaded and a wall being drawn: its anchor set, the rubber
# band running to the cursor.
run vallimo $'key l\ntype SOKKELO\nkey Enter\nkey PgDn *33\nkey +\nkey Right *10\nshot editor.png'

# All eighteen courses in playing order (kaikki.dat), each as its first turn shows it, on one
# contact sheet, three to a row.
courses=()
while IFS= read -r line; do
    name=${line%$'\r'}
    [ -n "$name" ] || continue
    run kuoppa $'type 1\nkey Enter\n+0.3 key Space\n+0.5 shot '"course-$name.png" "*$name"
    courses+=("$work/course-$name.png")
done < "$dist/kaikki.dat"
"$sheet_tool" "$work/courses.png" 3 "${courses[@]}"

for shot in title play standings editor courses; do
    cp -- "$work/$shot.png" "$docs/$shot.png"
done
echo "screenshots: wrote docs/title.png docs/play.png docs/standings.png docs/editor.png" \
    "docs/courses.png"
