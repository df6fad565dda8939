#!/usr/bin/env bash
# The title screen in a real window: its bands are drawn as fast as the game's 1 ms polls go
# while the device presents at most 60 frames a second. Measures, under Xvfb (no window
# manager) at the given scale, the game's CPU time over ten seconds of the title screen and the
# presents a second (bench/present_probe.cpp, loaded with LD_PRELOAD). Goal: under 5 % of one
# core at scale 2, never more than 60 presents a second.
#
#   bench/title_screen_bench.sh [BUILD_DIR] [SCALE]     (default: build, 2; Xvfb must be installed)
#   KUOPPALA_BENCH_RUNS=N for more runs (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
scale=${2:-2}
runs=${KUOPPALA_BENCH_RUNS:-5}
dist=$build/dist
[ -x "$dist/kuoppa" ] || { echo "no $dist/kuoppa: build the project first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-title-bench-XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the pipe.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 3840x2160x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -u "$display_fd" display_number
export DISPLAY=:$display_number

probe=$work/present_probe.so
c++ -O2 -shared -fPIC -o "$probe" "$root/bench/present_probe.cpp" -ldl
cp -r "$dist"/. "$work/game"/ 2>/dev/null || { mkdir -p "$work/game" && cp -r "$dist"/. "$work/game"/; }
# One player, then the title screen for 13 s, then Esc.
printf 'type 1\nkey Enter\n+13 key Esc\n' >"$work/title.script"

cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ticks_per_s=$(getconf CLK_TCK)

echo "Kuoppala title screen under Xvfb, scale $scale ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
: >"$work/cpu.txt"
: >"$work/fps.txt"
for _ in $(seq "$runs"); do
    log=$work/present.log
    rm -f "$log"
    (
        cd "$work/game"
        export SDL_AUDIODRIVER=dummy KUOPPALA_DEVICE=sdl KUOPPALA_SCALE=$scale
        export KUOPPALA_INPUT=$work/title.script KUOPPALA_PRESENT_LOG=$log LD_PRELOAD=$probe
        exec ./kuoppa >/dev/null 2>&1
    ) &
    pid=$!
    sleep 2
    before=$(cpu_ticks "$pid")
    t0=$(date +%s%N)
    sleep 10
    after=$(cpu_ticks "$pid")
    t1=$(date +%s%N)
    wait "$pid" || true
    awk -v t="$((after - before))" -v hz="$ticks_per_s" 'BEGIN { printf "%.1f\n", 100 * t / hz / 10 }' \
        >>"$work/cpu.txt"
    awk -v a="$t0" -v b="$t1" '$1 >= a && $1 < b { n++ } END { printf "%.1f\n", n / ((b - a) / 1e9) }' \
        "$log" >>"$work/fps.txt"
done
echo "CPU while the title screen runs: median $(median <"$work/cpu.txt") % of one core" \
    "(runs: $(tr '\n' ' ' <"$work/cpu.txt"))"
echo "presents a second: median $(median <"$work/fps.txt") (runs: $(tr '\n' ' ' <"$work/fps.txt"))"
