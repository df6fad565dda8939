#!/usr/bin/env bash
# Online play, whole processes on loopback with a private nats-server (JetStream, ports in the
# project's range 18700-18719):
#   1. a two-player game of the nine courses of radat.dat played by two headless seats as fast
#      as the log allows (all strokes at power 5 and Enter everywhere): its wall time and the
#      room's number of records and bytes;
#   2. a late joiner catching up the finished game: the spectator link's whole replay to the
#      program's end, wall time (goal: under 2 s), median of the runs;
#   3. load on the node: bench/online_load.cpp's rooms (default 1000, KUOPPALA_BENCH_ROOMS), each
#      with a writer at 2 records a second and three readers following as the clients do (the
#      past through an ordered consumer, then the live copies), for 20 s: the
#      rate reached, the delivery times (goal: p99 under 50 ms), the broker's memory per room and
#      its CPU over the load. The script ends with status 1 when the load fell short of the asked.
#
#   bench/online_bench.sh [BUILD_DIR]        (default: build; its dist/ must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dist="$build/dist"
runs=${KUOPPALA_BENCH_RUNS:-5}
[ -x "$dist/kuoppaverkko" ] || { echo "no $dist/kuoppaverkko: build the project first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-online-bench-XXXXXX")
nats_pid=
cleanup() {
    [ -n "$nats_pid" ] && kill "$nats_pid" 2>/dev/null && wait "$nats_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The broker's port and its monitor's, both free.
free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=
for p in $(seq 18700 18718); do
    if free "$p" && free $((p + 1)); then port=$p; break; fi
done
[ -n "$port" ] || { echo "no two free ports in 18700-18719" >&2; exit 2; }
monitor=$((port + 1))
cat >"$work/nats.conf" <<CONF
listen: 127.0.0.1:$port
http: 127.0.0.1:$monitor
jetstream { store_dir: "$work/js", max_memory_store: 64MB, max_file_store: 512MB }
CONF
nats-server -c "$work/nats.conf" >"$work/nats.log" 2>&1 &
nats_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done

export KUOPPALA_DEVICE=headless KUOPPALA_VERKKO="nats://127.0.0.1:$port"
export KUOPPALA_CLOCK="2003-01-02 10:20:30"
mkdir -p "$work/seat1" "$work/seat2"
for f in "$dist"/*; do [ -f "$f" ] && [ ! -x "$f" ] && cp "$f" "$work/seat1/"; done
{ echo "+0.3 key Space"; for _ in $(seq 400); do echo "+1.5 key Enter"; done; } >"$work/seat1.script"
{ for _ in $(seq 400); do echo "+1.5 key Enter"; done; } >"$work/seat2.script"

started=$(date +%s.%N)
(cd "$work/seat1" && KUOPPALA_INPUT="$work/seat1.script" \
    "$dist/kuoppaverkko" --verkko --pelaajia 2 >"$work/seat1.out" 2>"$work/seat1.err") &
creator=$!
for _ in $(seq 200); do grep -q "katsojat: " "$work/seat1.out" 2>/dev/null && break; sleep 0.05; done
seat2_link=$(grep "paikka 2: " "$work/seat1.out" | awk '{print $3}')
spectators=$(grep "katsojat: " "$work/seat1.out" | awk '{print $2}')
(cd "$work/seat2" && KUOPPALA_INPUT="$work/seat2.script" \
    "$dist/kuoppaverkko" --liity "$seat2_link" >"$work/seat2.out" 2>"$work/seat2.err")
wait "$creator"
ended=$(date +%s.%N)
records=$(curl -s "http://127.0.0.1:$monitor/jsz" | sed -n 's/^ *"messages": \([0-9]*\).*/\1/p' | head -1)
bytes=$(curl -s "http://127.0.0.1:$monitor/jsz" | sed -n 's/^ *"bytes": \([0-9]*\).*/\1/p' | head -1)
printf 'nine holes, two seats as fast as the log allows: %.2f s wall, %s records, %s bytes\n' \
    "$(echo "$ended - $started" | bc)" "$records" "$bytes"
grep -c "Reiki" "$work/seat1/verkko/"*/paikka-1/tilasto.dat >/dev/null ||
    { echo "the game did not end" >&2; exit 1; }

times=()
for run in $(seq "$runs"); do
    mkdir -p "$work/late$run"
    t0=$(date +%s.%N)
    (cd "$work/late$run" && "$dist/kuoppaverkko" --liity "$spectators" >"$work/late$run.out" 2>&1)
    t1=$(date +%s.%N)
    cmp -s "$work/late$run/verkko/"*/katsoja/tilasto.dat "$work/seat1/verkko/"*/paikka-1/tilasto.dat ||
        { echo "the replay ended differently" >&2; exit 1; }
    times+=("$(echo "$t1 - $t0" | bc)")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
printf 'late joiner, the finished nine-hole game replayed to its end: median %.3f s (%s)\n' \
    "$median" "${times[*]}"

rooms=${KUOPPALA_BENCH_ROOMS:-1000}
rss() { awk '/^VmRSS/ {print $2}' "/proc/$nats_pid/status"; }
ticks() { awk '{print $14 + $15}' "/proc/$nats_pid/stat"; }
varz() { curl -s "http://127.0.0.1:$monitor/varz" | sed -n "s/^ *\"$1\": \([0-9.]*\).*/\1/p"; }
# The broker is measured where the tool marks the load's start and end: its memory with the
# rooms opened and their readers following, and after the load; its CPU over the load alone.
echo "load average before the load: $(cut -d' ' -f1-3 /proc/loadavg)"
rss_before=$(rss)
load_status=0
shopt -s lastpipe
"$build/bench/online_load" "nats://127.0.0.1:$port" "$rooms" 3 2 20 | while IFS= read -r line; do
    echo "$line"
    case $line in
    "load: started")
        rss_opened=$(rss) ticks_before=$(ticks) load_started=$(date +%s.%N) ;;
    "load: ended")
        rss_loaded=$(rss) ticks_after=$(ticks) load_ended=$(date +%s.%N) ;;
    esac
done || load_status=$?
[ -n "${load_ended:-}" ] || { echo "the load did not run" >&2; exit 2; }
opened_kb=$((rss_opened - rss_before)) loaded_kb=$((rss_loaded - rss_before))
printf 'broker: %d KB more resident with the rooms opened and read (%d KB a room), %d KB after\n' \
    "$opened_kb" $((opened_kb / rooms)) "$loaded_kb"
cpu_s=$(echo "($ticks_after - $ticks_before) / $(getconf CLK_TCK)" | bc -l)
printf '  the load (%d KB a room); %.0f %% of a core over the load; %s slow consumers\n' \
    $((loaded_kb / rooms)) "$(echo "$cpu_s / ($load_ended - $load_started) * 100" | bc -l)" \
    "$(varz slow_consumers)"
echo "load average after the load: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$load_status"
