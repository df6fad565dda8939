#!/usr/bin/env bash
# The desktop files as installed into a scratch prefix: the desktop entries, the AppStream
# metainfo and the manual pages pass their validators without a remark, every entry starts the
# installed launcher by its full path and names an icon that the hicolor theme holds at 48, 128
# and 256 pixels, and the metainfo's screenshots are the README's pictures.
#
#   desktop_files_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kuoppala-desktop-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
    local what=$1; shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAIL: $what" >&2
        failed=$((failed + 1))
    fi
}
silent() {  # silent COMMAND...: succeeds, printing nothing on either output
    local out
    out=$("$@" 2>&1) || { printf '%s\n' "$out" >&2; return 1; }
    [ -z "$out" ] || { printf '%s\n' "$out" >&2; return 1; }
}
png_size() {  # the width and height of a PNG, from its IHDR chunk
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
entry_value() {  # entry_value FILE KEY
    sed -n "s/^$2=//p" "$1" | head -n 1
}

entries=("$prefix"/share/applications/*.desktop)
check "two desktop entries are installed" [ ${#entries[@]} -eq 2 ]
for entry in "${entries[@]}"; do
    name=$(basename "$entry")
    check "$name passes desktop-file-validate" silent desktop-file-validate "$entry"
    exec_line=$(entry_value "$entry" Exec)
    program=${exec_line%% *}
    check "$name starts the installed launcher ($program)" \
        [ "$program" = "$prefix/bin/kuoppala" -a -x "$program" ]
    icon=$(entry_value "$entry" Icon)
    for size in 48 128 256; do
        file=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
        check "$name: icon $icon at $size px" [ -f "$file" ]
        [ -f "$file" ] && check "$file is $size x $size" [ "$(png_size "$file")" = "${size}x$size" ]
    done
done

metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
check "one metainfo file" [ ${#metainfo[@]} -eq 1 ]
appstream_clean() {  # succeeds when appstreamcli accepts the file with no error or warning
    local out
    out=$(appstreamcli validate --no-net --no-color "$1" 2>&1) || { printf '%s\n' "$out" >&2; return 1; }
    ! grep -E '^(E|W):' <<<"$out" >&2
}
check "the metainfo passes appstreamcli validate" appstream_clean "${metainfo[0]}"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${metainfo[0]}")
check "the metainfo launches an installed entry ($launchable)" \
    [ -f "$prefix/share/applications/$launchable" ]
for picture in $(sed -n 's:.*<image>.*/\([^/<]*\)</image>.*:\1:p' "${metainfo[0]}"); do
    check "screenshot $picture is one of docs/" [ -f "$source_dir/docs/$picture" ]
done
check "the metainfo has an English and a Finnish summary" \
    [ "$(grep -c '<summary' "${metainfo[0]}")" -eq 2 -a "$(grep -c '<summary xml:lang="fi">' "${metainfo[0]}")" -eq 1 ]

for page in kuoppa vallimo tarkistin kuoppala; do
    file=$prefix/share/man/man6/$page.6.gz
    check "manual page $page(6) is installed" [ -f "$file" ]
    [ -f "$file" ] || continue
    check "man -l reads $page(6) without a warning" \
        silent sh -c "MANWIDTH=80 man --warnings -l '$file' >/dev/null"
    check "$page(6) has a NAME line for whatis" \
        sh -c "lexgrog '$file' | grep -q '\"$page - '"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
