#!/usr/bin/env bash
# Builds SDL2 for the browser from Debian's own source package (Debian ships no emscripten
# ports, and nothing else may be downloaded), into PREFIX/include/SDL2 and PREFIX/lib:
#   tools/web/build_sdl2.sh WORK_DIR PREFIX
# SDL's own configuration for emscripten (include/SDL_config_emscripten.h) is used as it is,
# so no configure step runs: the sources of the parts the browser has are compiled directly.
# A PREFIX that already holds the library of the same source version is left as it is.
set -euo pipefail
work=$1
prefix=$2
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
version=$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null || true)
if [ -n "$version" ] && [ -f "$prefix/lib/libSDL2.a" ] &&
   [ "$(cat "$prefix/.kuoppala-sdl2-version" 2>/dev/null)" = "$version" ]; then
    exit 0
fi
apt-get "${apt_options[@]}" -qq update
rm -rf "$work/source"
mkdir -p "$work/source"
# The source of the same version as the machine's libsdl2-dev, when there is one.
(cd "$work/source" &&
 apt-get "${apt_options[@]}" -qq source --download-only "libsdl2${version:+=$version}" >/dev/null)
(cd "$work/source" && dpkg-source --no-check -x ./*.dsc sdl2 >/dev/null)
source=$work/source/sdl2

# The parts the browser has: Web Audio, the canvas (software and OpenGL ES 2 renderers), the
# page's events, timers; no threads, no haptics, no HID devices. The list is kept here rather
# than taken from SDL's own build files: there it is spread over the conditions of SDL's
# CMakeLists.txt and configure script (one per subsystem and platform), which only their
# configure step evaluates, and that step is what this script avoids (about 3.5 min of
# checks). A new SDL version that adds a source folder fails at the link with its missing
# symbols; compare the list with SDL's CMakeLists.txt (its EMSCRIPTEN branches) then.
parts=". atomic audio audio/emscripten audio/dummy audio/disk cpuinfo dynapi events file
       filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual
       loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten
       render render/software render/opengles2 sensor sensor/dummy stdlib thread
       thread/generic timer timer/unix video video/emscripten video/yuv2rgb"
objects=$work/objects
rm -rf "$objects"
mkdir -p "$objects"
for part in $parts; do
    for file in "$source/src/$part"/*.c; do
        [ -f "$file" ] || continue
        name=${file#"$source/src/"}
        name=${name#./}
        printf '%s\n%s\n' "$file" "$objects/${name//\//_}.o"
    done
done | xargs -d '\n' -n 2 -P "$(nproc)" sh -c \
    'emcc -c "$0" -o "$1" -O2 -w -I"'"$source"'/include" || { echo "build_sdl2: $0 failed" >&2; exit 255; }'
rm -rf "$prefix/include/SDL2" "$prefix/lib/libSDL2.a"
mkdir -p "$prefix/include/SDL2" "$prefix/lib"
cp "$source/include/"*.h "$prefix/include/SDL2/"
emar rcs "$prefix/lib/libSDL2.a" "$objects"/*.o
ls "$work/source" | sed -n 's/^libsdl2_\(.*\)\.dsc$/\1/p' > "$prefix/.kuoppala-sdl2-version"
