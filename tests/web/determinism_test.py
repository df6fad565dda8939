# SPDX-License-Identifier: GPL-2.0-or-later
"""The native and the browser build compute the same game:

  python3 tests/web/determinism_test.py NATIVE_GAME_RECORD BROWSER_GAME_RECORD_JS NATIVE_DIST_DIR

game_record, built from the game's own code both natively and with emscripten (run by node),
plays every course of the shipped list of all courses in every direction and at every power
from the start, and a few whole games on random keys and mouse presses; the two records must be
the same, byte for byte."""

import os
import shutil
import subprocess
import sys
import tempfile

ALL_COURSES = "kaikki.dat"
GAMES = 4


def record(command, dist):
    """Starts one build's record in a scratch copy of the distribution's files."""
    work = tempfile.mkdtemp(prefix="kuoppala-record-")
    for name in os.listdir(dist):
        if os.path.isfile(os.path.join(dist, name)):
            shutil.copy(os.path.join(dist, name), work)
    out = open(os.path.join(work, "record.txt"), "wb")
    process = subprocess.Popen([*command, ALL_COURSES, str(GAMES)], cwd=work, stdout=out,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    return work, out, process


def finish(started, what):
    work, out, process = started
    try:
        _, errors = process.communicate(timeout=600)
        out.close()
        if process.returncode != 0:
            sys.exit(f"determinism: the {what} record failed ({process.returncode}): "
                     f"{errors.decode(errors='replace').strip()}")
        with open(os.path.join(work, "record.txt"), "rb") as f:
            # Lines end at line feeds only: the statistics hold code page 437 text.
            return f.read().decode("latin-1").split("\n")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_complete(lines, dist):
    """A record of every stroke of the table and of every game played to its end, so that two
    records that stop alike early are not taken for the same game."""
    with open(os.path.join(dist, ALL_COURSES), "rb") as f:
        courses = [line.strip() for line in f.read().decode("latin-1").split("\n")
                   if line.strip()]
    strokes = [line for line in lines if line.split(" ", 1)[0] in courses]
    expected = len(courses) * 72 * 20
    if len(courses) != 18 or len(strokes) != expected:
        sys.exit(f"determinism: {len(strokes)} strokes recorded on {len(courses)} courses, "
                 f"not {expected} on 18")
    ends = [line for line in lines if line.startswith("status ")]
    strikes = [line for line in lines if line.startswith("strike ")]
    if len(ends) != GAMES or any(not end.startswith("status 0 ") for end in ends) or \
            len(strikes) < 100:
        sys.exit(f"determinism: the random games did not all end: {ends}, {len(strikes)} strikes")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: determinism_test.py NATIVE_GAME_RECORD BROWSER_GAME_RECORD_JS "
                 "NATIVE_DIST_DIR")
    native_program, browser_program, dist = (os.path.abspath(a) for a in sys.argv[1:])
    native = record([native_program], dist)
    browser = record(["node", "--no-experimental-fetch", browser_program], dist)
    native_lines = finish(native, "native")
    browser_lines = finish(browser, "browser")
    check_complete(native_lines, dist)
    differing = [(n, a, b) for n, (a, b) in enumerate(zip(native_lines, browser_lines), 1)
                 if a != b]
    if len(native_lines) != len(browser_lines):
        differing.append((min(len(native_lines), len(browser_lines)) + 1, "(lines end)",
                          "(lines end)"))
    if differing:
        print(f"determinism: {len(differing)} of {len(native_lines)} lines differ between the "
              f"native and the browser build; the first:")
        for n, a, b in differing[:10]:
            print(f"  line {n}\n    native:  {a}\n    browser: {b}")
        sys.exit(1)
    print(f"determinism: the native and the browser build agree on all {len(native_lines)} "
          f"lines (strokes of the table, strikes and statistics of {GAMES} games)")


if __name__ == "__main__":
    main()
