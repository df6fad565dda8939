#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian machine.
#   ./kuoppala.sh play      install what is missing, build, start the game on the shipped courses
#   ./kuoppala.sh test      install what is missing, build, run every test (also sanitized)
#   ./kuoppala.sh edit      install what is missing, build, start the editor in the distribution
#   ./kuoppala.sh web       install what is missing, build the browser edition into build-web/site
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev console-data googletest
          libgtest-dev libbenchmark-dev clang libclang-rt-14-dev)
# The browser edition: emscripten (SDL2 is built from Debian's source package with it), and
# Chromium for its tests.
web_packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev console-data emscripten
              ninja-build dpkg-dev python3)
web_test_packages=(chromium)

install_missing() {  # install_missing [PACKAGE...]: the given ones, or all of packages
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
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

# The browser edition in build-web/site: the native distribution first (its tools draw the
# pictures and the courses), SDL2 for the browser (built once and kept), then the two programs.
build_web() {
    cmake -S . -B build -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target distribution courses
    export NODE_PATH=/usr/share/nodejs
    echo "Building SDL2 for the browser (once)"
    tools/web/build_sdl2.sh build-web/sdl2-work build-web/sdl2
    mkdir -p build-web
    emcmake cmake -S . -B build-web/programs -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKUOPPALA_SDL2_PREFIX="$PWD/build-web/sdl2" -DKUOPPALA_WEB_DATA_DIR="$PWD/build/dist" \
        -DKUOPPALA_SITE_DIR="$PWD/build-web/site" -DKUOPPALA_TESTS=OFF -DKUOPPALA_BENCH=OFF \
        >build-web/configure.log 2>&1 || { cat build-web/configure.log >&2; exit 1; }
    cmake --build build-web/programs -j "$jobs"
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
    web)
        install_missing "${web_packages[@]}"
        build_web
        echo
        echo "The site is in build-web/site. Serve it with"
        echo "    python3 -m http.server --bind 127.0.0.1 -d build-web/site 8000"
        echo "and open http://127.0.0.1:8000/ in a browser."
        ;;
    test)
        install_missing
        install_missing "${web_packages[@]}" "${web_test_packages[@]}"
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
        # The browser edition in headless Chromium, against the native programs' shots.
        if [ "${KUOPPALA_SKIP_WEB:-0}" != 1 ]; then
            build_web
            python3 tests/web/web_test.py build-web/site build/dist
        fi
        ;;
    *)
        echo "usage: $0 play|edit|web|test" >&2
        exit 2
        ;;
esac
