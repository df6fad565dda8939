#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian machine.
#   ./kuoppala.sh play      install what is missing, build, start the game on the shipped courses
#   ./kuoppala.sh test      install what is missing, build, run every test (also sanitized)
#   ./kuoppala.sh edit      install what is missing, build, start the editor in the distribution
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev console-data googletest
          libgtest-dev libbenchmark-dev clang libclang-rt-14-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "${1:-play}" in
    play)
        install_missing
        build build
        cd build/dist && exec ./kuoppa "${@:2}"
        ;;
    edit)
        install_missing
        build build
        cd build/dist && exec ./vallimo "${@:2}"
        ;;
    test)
        install_missing
        build build
        (cd build && ctest --output-on-failure -j "$jobs")
        if [ "${KUOPPALA_SKIP_SANITIZED:-0}" != 1 ]; then
            build build-sanitize -DKUOPPALA_SANITIZE=ON -DKUOPPALA_BENCH=OFF
            (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
                ctest --output-on-failure -j "$jobs")
        fi
        # Every reader of outside input fuzzed for about 20 s from its seed corpus (clang).
        if [ "${KUOPPALA_SKIP_FUZZ:-0}" != 1 ]; then
            tools/run_fuzzers.sh "${KUOPPALA_FUZZ_SECONDS:-20}"
        fi
        ;;
    *)
        echo "usage: $0 play|edit|test" >&2
        exit 2
        ;;
esac
