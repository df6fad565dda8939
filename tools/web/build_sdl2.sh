#!/usr/bin/env bash
# Builds SDL2 for the browser from Debian's own source package (Debian ships no emscripten
# ports, and nothing else may be downloaded), into PREFIX:
#   tools/web/build_sdl2.sh WORK_DIR PREFIX
# The result is kept: a PREFIX that already holds the library is left as it is.
set -euo pipefail
work=$1
prefix=$2
if [ -f "$prefix/lib/libSDL2.a" ] && [ -f "$prefix/.kuoppala-sdl2-version" ]; then
    exit 0
fi
export NODE_PATH=/usr/share/nodejs
mkdir -p "$work" "$prefix"
work=$(cd "$work" && pwd)
prefix=$(cd "$prefix" && pwd)

# A private apt configuration that lists the machine's own archives as source archives, so
# the system's configuration is never touched.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
found=0
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$list" > "$apt_dir/parts/$(basename "$list")"
    found=1
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/parts/main.list"
    [ -s "$apt_dir/parts/main.list" ] && found=1
fi
if [ "$found" = 0 ]; then
    echo "build_sdl2: no apt sources found to fetch libsdl2's source from" >&2
    exit 1
fi
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
rm -rf "$work/source"
mkdir -p "$work/source"
(cd "$work/source" && apt-get "${apt_options[@]}" -qq source --download-only libsdl2 >/dev/null)
(cd "$work/source" && dpkg-source --no-check -x ./*.dsc sdl2 >/dev/null)

# Only what the programs use: video (a 2D canvas), events, audio (Web Audio), timers.
emcmake cmake -S "$work/source/sdl2" -B "$work/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >"$work/sdl2-configure.log" 2>&1 ||
    { tail -40 "$work/sdl2-configure.log" >&2; exit 1; }
ninja -C "$work/sdl2-build" install >"$work/sdl2-build.log" 2>&1 ||
    { tail -40 "$work/sdl2-build.log" >&2; exit 1; }
ls "$work/source" | sed -n 's/\.dsc$//p' > "$prefix/.kuoppala-sdl2-version"
