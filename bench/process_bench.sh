#!/usr/bin/env bash
# Whole-process figures of the real programs with the sdl backend on SDL's dummy video and audio
# drivers, driven by input scripts in real time:
#   1. start-up to the first presented frame (kuoppa: the player prompt; vallimo: the new course);
#   2. CPU time over wall time while the game waits in aiming and while the editor waits for a
#      key, ten seconds each (goal: under 2 % of one core);
#   3. the wall time of a full-power stroke (2600 motion steps) against its model time of 2600
#      pauses of the count in kuoppa.dat, 1 us per pass (goal: within 3 %), on an idle machine
#      and with the program and two busy loops sharing two cores;
#   4. how long turning a frame into the presented picture takes in SDL (texture upload to the
#      end of the present), per frame of the roll;
#   5. the course checker (tarkistin) on each shipped course, with its default of one thread
#      per core.
# Presents are timed by bench/present_probe.cpp, loaded with LD_PRELOAD; the programs are not
# changed. Nothing is written outside a temporary directory.
#
#   bench/process_bench.sh [BUILD_DIR]        (default: build; its dist/ must be built)
#   KUOPPALA_BENCH_XVFB=1 runs the programs in windows on an Xvfb server of their own (the real
#   X11 video driver) instead of SDL's dummy video driver; sound stays on the dummy driver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dist="$build/dist"
runs=${KUOPPALA_BENCH_RUNS:-5}
for program in kuoppa vallimo; do
    [ -x "$dist/$program" ] || { echo "no $dist/$program: build the project first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-process-bench-XXXXXX")
spinners=()
xvfb_pid=
cleanup() {
    for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
video=dummy
if [ "${KUOPPALA_BENCH_XVFB:-0}" = 1 ]; then
    # A display of its own: Xvfb picks a free number and writes it to the pipe.
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -u "$display_fd" display_number
    export DISPLAY=:$display_number
    video=x11
fi

probe="$work/present_probe.so"
c++ -O2 -shared -fPIC -o "$probe" "$root/bench/present_probe.cpp" -ldl
game="$work/game"
mkdir -p "$game"
cp -r "$dist"/. "$game"/
ticks_per_s=$(getconf CLK_TCK)

# A course for the stroke: a wall box around the whole course area and nothing else, drawn by
# the editor itself (headless), so that a full-power stroke rolls all its steps.
(cd "$game" && KUOPPALA_DEVICE=headless KUOPPALA_INPUT="$root/bench/box_course.script" ./vallimo >/dev/null) ||
    [ $? -eq 3 ]
[ -f "$game/BOKSI.kv2" ] && [ -f "$game/BOKSI.kv1" ] || { echo "the box course was not drawn" >&2; exit 1; }
shipped_courses=$(tr -d '\r' <"$game/radat.dat")
printf 'BOKSI\r\n' >"$game/radat.dat"
delay_count=$(tr -dc '0-9' <"$game/kuoppa.dat" | head -c 12)

# start PROGRAM SCRIPT_TEXT PRESENT_LOG [taskset cores]: starts the program in the game
# directory with the sdl backend and the probe; its pid is left in $started.
start() {
    local program=$1 script=$2 log=$3 cores=${4:-}
    printf '%s\n' "$script" >"$work/input.script"
    rm -f "$log"
    (
        cd "$game"
        export SDL_VIDEODRIVER=$video SDL_AUDIODRIVER=dummy KUOPPALA_DEVICE=sdl
        export KUOPPALA_INPUT="$work/input.script" KUOPPALA_PRESENT_LOG="$log" LD_PRELOAD="$probe"
        if [ -n "$cores" ]; then
            exec taskset -c "$cores" "./$program" >/dev/null 2>&1
        else
            exec "./$program" >/dev/null 2>&1
        fi
    ) &
    started=$!
}

cpu_ticks() {  # utime + stime of a running process, in clock ticks
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
minmax() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

echo "Kuoppala whole-process figures ($(nproc) cores, $(uname -r), SDL video $video, audio dummy)"
echo

# ---- 1. start-up to the first presented frame
for program in kuoppa vallimo; do
    : >"$work/startup.txt"
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N)
        start "$program" "+1 quit" "$work/present.log"
        pid=$started
        wait "$pid" || true
        first=$(head -n 1 "$work/present.log" | cut -d' ' -f1)
        awk -v a="$t0" -v b="$first" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }' >>"$work/startup.txt"
    done
    echo "start-up to first frame, $program: median $(median <"$work/startup.txt") ms" \
        "(range $(minmax <"$work/startup.txt") ms, $runs runs)"
done

# ---- 2. CPU over wall time while waiting for input
wait_share() {  # PROGRAM SCRIPT [FROM_S]: per cent of one core over 10 s from FROM_S (2.5) on
    local pid before after
    start "$1" "$2" "$work/present.log"
    pid=$started
    sleep "${3:-2.5}"
    before=$(cpu_ticks "$pid")
    sleep 10
    after=$(cpu_ticks "$pid")
    wait "$pid" || true
    awk -v t=$((after - before)) -v hz="$ticks_per_s" 'BEGIN { printf "%.2f", 100 * t / hz / 10 }'
}
echo "CPU while the game waits in aiming (10 s): $(wait_share kuoppa \
    "$(printf 'type 1\nkey Enter\n+0.5 key Space\n+13 quit')") % of one core"
echo "CPU while the editor waits for a key (10 s): $(wait_share vallimo '+13 quit') % of one core"
# The end of a game on REIKA, a hole that a power-5 stroke from the start drops into: the
# standings, the name prompt (its text cursor blinks) and the statistics pager over a
# tilasto.dat of 40 lines (-- More --).
(cd "$game" && KUOPPALA_DEVICE=headless KUOPPALA_INPUT="$root/bench/hole_course.script" ./vallimo >/dev/null) ||
    [ $? -eq 3 ]
printf 'REIKA\r\n' >"$game/radat.dat"
holed=$(printf 'type 1\nkey Enter\n+0.5 key Space\n+0.5 key Enter')
echo "CPU at the standings (10 s): $(wait_share kuoppa "$(printf '%s\n+17 quit' "$holed")" 5) % of one core"
echo "CPU at the name prompt (10 s): $(wait_share kuoppa \
    "$(printf '%s\n+3 key Enter\n+15 quit' "$holed")" 6.5) % of one core"
for i in $(seq 40); do printf '01-01-2027 * 12:00:00 * Pelaaja %-13s Reikiä:   1  Lyöntejä:   1\r\n' "$i"; done |
    iconv -f UTF-8 -t CP437 >"$game/tilasto.dat"
echo "CPU in the statistics pager (10 s): $(wait_share kuoppa \
    "$(printf '%s\n+3 key Enter\n+1 type Testi\nkey Enter\n+15 quit' "$holed")" 7.5) % of one core"
printf 'BOKSI\r\n' >"$game/radat.dat"
rm -f "$game/tilasto.dat"

# ---- 3. a full-power stroke against its model time
# Power 5 + 15 x "w" = 20; the stroke rolls right from the start and bounces in the box.
stroke_script=$(printf 'type 1\nkey Enter\n+0.5 key Space\n+1 key w *15\n+1.5 key Enter\n+7 quit')
# The stroke is the last burst of presents (frames at most 0.25 s apart): from its first frame
# to the frame that shows the panel after the last step.
stroke_seconds() {
    awk 'NR > 1 && $1 - last > 250e6 { start = $1 } NR == 1 { start = $1 } { last = $1 }
         END { printf "%.4f\n", (last - start) / 1e9 }' "$1"
}
model=$(awk -v d="$delay_count" 'BEGIN { printf "%.4f", 2600 * d / 1e6 }')
stroke_figures() {  # LABEL [cores]
    local label=$1 cores=${2:-} pid
    : >"$work/strokes.txt"
    for _ in $(seq "$runs"); do
        start kuoppa "$stroke_script" "$work/stroke.log" "$cores"
        pid=$started
        wait "$pid" || true
        stroke_seconds "$work/stroke.log" >>"$work/strokes.txt"
        cp "$work/stroke.log" "$work/last-stroke.log"
    done
    local m
    m=$(median <"$work/strokes.txt")
    echo "full-power stroke, $label: median $m s (range $(minmax <"$work/strokes.txt") s)," \
        "model $model s, off by $(awk -v m="$m" -v t="$model" 'BEGIN { printf "%+.2f", 100 * (m - t) / t }') %"
}
stroke_figures "idle machine"
# The frames of the last stroke's burst that needed an upload.
stroke_frames() {
    awk 'NR > 1 && $1 - last > 250e6 { n = 0 } { last = $1; if ($2 > 0) v[++n] = $2 / 1e6 }
         END { for (i = 1; i <= n; ++i) print v[i] }' "$work/last-stroke.log"
}
upload=$(stroke_frames | median)
frames=$(stroke_frames | wc -l)
for core in 0 1; do
    taskset -c "$core" sh -c 'while :; do :; done' &
    spinners+=($!)
done
stroke_figures "2 cores shared with 2 busy loops" 0,1
for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
spinners=()

# ---- 4. the presented frame
echo "SDL upload and present per frame of the roll: median $upload ms ($frames frames of one stroke)"

# ---- 5. the course checker on each shipped course
if [ -x "$game/tarkistin" ]; then
    for course in $shipped_courses; do
        t0=$(date +%s%N)
        (cd "$game" && ./tarkistin "$course" >/dev/null) || true
        t1=$(date +%s%N)
        awk -v c="$course" -v t=$((t1 - t0)) 'BEGIN { printf "%s %.2f\n", c, t / 1e9 }'
    done | awk '{ line = line sep $1 " " $2 " s"; sep = ", " } END { print "course checker per shipped course: " line }'
fi
