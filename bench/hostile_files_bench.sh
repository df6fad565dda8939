#!/usr/bin/env bash
# How long each program takes to refuse a 2 GiB sparse course half, and the most memory it holds
# meanwhile (goal: under 0.1 s and under 50 MB): the game (kuoppa *PAHA) and the editor (load
# "paha") headless up to their error, the checker (tarkistin paha) to its message. Each figure
# is the whole run of the program, start-up included, the best of a few runs.
#
#   bench/hostile_files_bench.sh [BUILD_DIR]        (default: build; its dist/ must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dist="$build/dist"
runs=${KUOPPALA_BENCH_RUNS:-5}
for program in kuoppa vallimo tarkistin; do
    [ -x "$dist/$program" ] || { echo "no $dist/$program: build the project first" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-hostile-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$dist"/kuva.00? "$dist"/kuoppa.dat "$work"/
for half in kv2 kv1; do
    mkdir -p "$work/$half"
    cp "$work"/kuva.00? "$work"/kuoppa.dat "$dist/SUORA.kv2" "$dist/SUORA.kv1" "$work/$half"/
    mv "$work/$half/SUORA.kv2" "$work/$half/paha.kv2"
    mv "$work/$half/SUORA.kv1" "$work/$half/paha.kv1"
    truncate -s 0 "$work/$half/paha.$half"
    truncate -s 2G "$work/$half/paha.$half"
done
printf 'type 1\nkey Enter\nkey Space\n+0.5 shot error.txt\nkey Up\n' >"$work/game.script"
printf 'key l\ntype paha\nkey Enter\n+0.2 shot failed.txt\n' >"$work/editor.script"

# measure NAME HALF COMMAND...: the best wall time and the largest resident size of the runs.
measure() {
    local name=$1 half=$2
    shift 2
    local best=999 rss=0
    for _ in $(seq "$runs"); do
        (cd "$work/$half" && KUOPPALA_DEVICE=headless /usr/bin/time -o "$work/time" \
            -f '%e %M' "$@" </dev/null >/dev/null 2>&1) || true
        read -r wall kb < <(tail -n 1 "$work/time")
        best=$(awk -v a="$best" -v b="$wall" 'BEGIN { print (b < a ? b : a) }')
        [ "$kb" -gt "$rss" ] && rss=$kb
    done
    printf '%-9s 2 GiB .%s: %5.2f s, max resident %6.1f MB\n' "$name" "$half" "$best" \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
}

for half in kv2 kv1; do
    KUOPPALA_INPUT="$work/game.script" measure kuoppa "$half" "$dist/kuoppa" '*PAHA'
    KUOPPALA_INPUT="$work/editor.script" measure vallimo "$half" "$dist/vallimo"
    measure tarkistin "$half" "$dist/tarkistin" paha
done
