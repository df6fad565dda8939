#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian machine.
#   ./kuoppala.sh play      install what is missing, build the programs, start the game on the
#                           shipped courses
#   ./kuoppala.sh edit      the same, then start the editor in the distribution
#   ./kuoppala.sh test      install what is missing, build everything, run every test (also
#                           sanitized, and the fuzz targets)
#   ./kuoppala.sh web       install what is missing, build the browser edition into build-web/site
#   ./kuoppala.sh serve [--port N]
#                           the same, then serve it on 127.0.0.1 (port 8000 unless given) with
#                           nginx run as this user's own process, and the broker for online
#                           play (nats-server on PORT+1, its WebSocket at /nats), until Ctrl+C
#   ./kuoppala.sh deb       build the Debian package kuoppala_VERSION_ARCH.deb in this directory
# play and edit build in ./build, or in KUOPPALA_BUILD_DIR; either is then ready for
# cmake --install.
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the programs needs; the rest only the tests, benchmarks, fuzzing,
# the validators of the desktop files and the package.
run_packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libpng-dev console-data
              libnats-dev libsodium-dev)
test_packages=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
               desktop-file-utils appstream man-db dpkg-dev file lintian xvfb xdotool
               nats-server)
deb_packages=(dpkg-dev file)
# The browser edition: emscripten (SDL2 is built from Debian's source package with it), and
# Chromium and node for its tests.
web_packages=(emscripten ninja-build dpkg-dev python3 brotli)
# npm installs the page's broker client (@nats-io/nats-core) and its bundler as web/npm's lock
# file pins them; a node installation that brings its own npm needs no Debian package for it.
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
# Serving the site as a host would: nginx with its module for precompressed .br files, and the
# broker for online play.
serve_packages=(nginx libnginx-mod-http-brotli-static nats-server)
web_test_packages=(chromium nodejs)

jobs=$(nproc 2>/dev/null || echo 2)
log_dir=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-XXXXXX")
trap 'rm -rf "$log_dir"' EXIT

# Runs a command with its output kept in a log, which is shown in full only when it fails.
quietly() {  # quietly LOG COMMAND...
    local log=$1; shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "kuoppala.sh: failed: $*" >&2
        exit 1
    fi
}

install_missing() {  # install_missing PACKAGE...
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    quietly "$log_dir/apt-update.log" "${sudo[@]}" apt-get update -qq
    quietly "$log_dir/apt-install.log" env DEBIAN_FRONTEND=noninteractive \
        "${sudo[@]}" apt-get install -y -qq "${missing[@]}" </dev/null
}

configure() {  # configure DIR [cmake options...]
    local dir=$1; shift
    quietly "$log_dir/configure.log" cmake -S . -B "$dir" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

build() {  # build DIR [cmake options...]: everything, with make's own output
    local dir=$1; shift
    configure "$dir" "$@"
    cmake --build "$dir" -j "$jobs"
}

# Shows make's progress as one line on a terminal and keeps every line in the log LOG.
progress() {  # progress LOG
    local line
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$1"
        if [[ -t 1 && $line =~ ^\[\ *([0-9]+)%\] ]]; then
            printf '\rBuilding Kuoppala... %3d %%' "${BASH_REMATCH[1]}"
        fi
    done
}

# Builds TARGET in DIR (installation: the programs, the distribution directory with its
# pictures, courses and data, and what cmake --install installs besides them), printing one
# progress line instead of make's output; a failure prints the whole output.
build_distribution() {  # build_distribution DIR TARGET [cmake options...]
    local dir=$1 target=$2 started=$SECONDS log=$log_dir/build.log
    shift 2
    [ -t 1 ] && printf 'Building Kuoppala...'
    configure "$dir" -DKUOPPALA_TESTS=OFF -DKUOPPALA_BENCH=OFF "$@"
    if ! cmake --build "$dir" --target "$target" -j "$jobs" 2>&1 | progress "$log"; then
        [ -t 1 ] && printf '\n'
        cat "$log" >&2
        echo "kuoppala.sh: the build failed" >&2
        exit 1
    fi
    [ -t 1 ] && printf '\r'
    printf 'Building Kuoppala... done in %d s\n' $((SECONDS - started))
}

# Starts a program of the distribution in its directory; the logs go first, as exec skips
# the exit trap.
run_in_distribution() {  # run_in_distribution DIR PROGRAM [ARGUMENTS...]
    rm -rf "$log_dir"
    cd "$1/dist" && exec "./$2" "${@:3}"
}

# The browser edition in build-web/site: the native distribution first (its tools draw the
# pictures and the courses; a build directory configured already, as by test, is used as it
# is), SDL2 for the browser (built once and kept), then the two programs.
build_web() {
    if [ -f build/CMakeCache.txt ]; then
        quietly "$log_dir/distribution.log" cmake --build build --target distribution -j "$jobs"
    else
        build_distribution build distribution
    fi
    quietly "$log_dir/icons.log" cmake --build build --target site_icons -j "$jobs"
    export NODE_PATH=/usr/share/nodejs
    echo "Building the browser edition..."
    quietly "$log_dir/sdl2.log" tools/web/build_sdl2.sh build-web/sdl2-work build-web/sdl2
    quietly "$log_dir/web-configure.log" emcmake cmake -S . -B build-web/programs -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DKUOPPALA_SDL2_PREFIX="$PWD/build-web/sdl2" \
        -DKUOPPALA_WEB_DATA_DIR="$PWD/build/dist" -DKUOPPALA_SITE_DIR="$PWD/build-web/site" \
        -DKUOPPALA_TESTS=OFF -DKUOPPALA_BENCH=OFF
    quietly "$log_dir/web-build.log" cmake --build build-web/programs -j "$jobs"
}

case "${1:-play}" in
    play | edit)
        # Not only what the programs need: the README's next step after playing is
        # cmake --install, which needs the checker, the icons and the manuals too.
        install_missing "${run_packages[@]}"
        build_dir=${KUOPPALA_BUILD_DIR:-build}
        build_distribution "$build_dir" installation
        program=kuoppa
        [ "${1:-play}" = edit ] && program=vallimo
        run_in_distribution "$build_dir" "$program" "${@:2}"
        ;;
    web)
        install_missing "${run_packages[@]}" "${web_packages[@]}"
        build_web
        echo
        echo "The site is in build-web/site. Serve it with"
        echo "    ./kuoppala.sh serve"
        echo "and open the address it prints in a browser."
        ;;
    serve)
        port=8000
        case "${2:-}" in
            --port) port=${3:?usage: $0 serve [--port N]} ;;
            --port=*) port=${2#--port=} ;;
            "") ;;
            *) echo "usage: $0 serve [--port N]" >&2; exit 2 ;;
        esac
        install_missing "${run_packages[@]}" "${web_packages[@]}" "${serve_packages[@]}"
        build_web
        rm -rf "$log_dir"
        exec tools/web/serve_online.sh build-web/site "$port" build-web/serve
        ;;
    test)
        install_missing "${run_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" \
            "${serve_packages[@]}" "${web_test_packages[@]}"
        build build -DKUOPPALA_TESTS=ON -DKUOPPALA_BENCH=ON
        (cd build && ctest --output-on-failure -j "$jobs")
        if [ "${KUOPPALA_SKIP_SANITIZED:-0}" != 1 ]; then
            build build-sanitize -DKUOPPALA_SANITIZE=ON -DKUOPPALA_TESTS=ON -DKUOPPALA_BENCH=OFF
            (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
                ctest --output-on-failure -j "$jobs")
        fi
        # Every reader of outside input fuzzed for about 20 s from its seed corpus (clang).
        if [ "${KUOPPALA_SKIP_FUZZ:-0}" != 1 ]; then
            tools/run_fuzzers.sh "${KUOPPALA_FUZZ_SECONDS:-20}"
        fi
        # The browser edition: the game's record over a table of strokes and random games
        # under node against the native build's, then the pages in headless Chromium against
        # the native programs' shots.
        if [ "${KUOPPALA_SKIP_WEB:-0}" != 1 ]; then
            build_web
            quietly "$log_dir/web-record.log" \
                cmake --build build-web/programs --target game_record -j "$jobs"
            python3 tests/web/determinism_test.py build/tests/determinism/game_record \
                build-web/programs/determinism/game_record.js build/dist
            python3 tests/web/web_test.py build-web/site build/dist
            # The site as served by `serve` (nginx): tabs, offline, storage refused, uploads.
            python3 tests/web/webapp_test.py build-web/site build/dist
            python3 tests/web/checker_test.py build-web/site build/dist
            # Online play in pages and natively, through serve's own broker: the page's broker
            # client on its own, then whole games.
            python3 tests/web/online_client_test.py build-web/site
            python3 tests/web/online_web_test.py build-web/site build
        fi
        ;;
    deb)
        # A build directory of its own with Debian's layout: /usr, the programs in /usr/games.
        install_missing "${run_packages[@]}" "${deb_packages[@]}"
        build_distribution build-deb all -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
        quietly "$log_dir/cpack.log" cpack -G DEB -B build-deb/package --config build-deb/CPackConfig.cmake
        for deb in build-deb/package/kuoppala_*.deb; do
            cp "$deb" .
            echo "Made $(basename "$deb"); install it with: sudo apt install ./$(basename "$deb")"
        done
        ;;
    *)
        echo "usage: $0 play|edit|web|serve|test|deb" >&2
        exit 2
        ;;
esac
