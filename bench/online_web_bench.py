#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Online play in the page, through `serve`'s own broker (tools/web/serve_online.sh) on
loopback, in two headless Chromium instances:
  latency   a key on the author's page (seat 1 aiming: w and s, the power up and down) to the
            changed picture on the other page (seat 2's first present after the key), on the
            machine's one clock (performance.timeOrigin + performance.now() in both pages);
  download  what online play adds to the page: the bundled broker client (online.js) and the
            growth of the game's program (its .wasm and .js) against a build without the online
            code, when one is given; gzip -9, and brotli as the site's .br files hold it (what
            nginx sends).

  bench/online_web_bench.py NATIVE_BUILD_DIR [SITE_DIR [PORT [SITE_WITHOUT_ONLINE]]]
  (defaults: build-web/site, 18870)

The build without the online code is the same sources with the page's game built from the
native main (only `kuoppa` is needed, into a folder of its own; emscripten wants
NODE_PATH=/usr/share/nodejs, as kuoppala.sh sets it):
  emcmake cmake -S . -B build-web/without-online -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKUOPPALA_WEB_ONLINE=OFF -DKUOPPALA_SDL2_PREFIX=$PWD/build-web/sdl2 \
      -DKUOPPALA_WEB_DATA_DIR=$PWD/build/dist \
      -DKUOPPALA_SITE_DIR=$PWD/build-web/without-online/site -DKUOPPALA_TESTS=OFF -DKUOPPALA_BENCH=OFF
  cmake --build build-web/without-online --target kuoppa
and SITE_WITHOUT_ONLINE is then build-web/without-online/site."""

import gzip
import os
import statistics
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "web"))
import online_web_test as online  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
SITE = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build-web", "site"))
PORT = int(sys.argv[3] if len(sys.argv) > 3 else 18870)
BASELINE = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
KEYS = int(os.environ.get("KUOPPALA_BENCH_KEYS", "40"))

# Each present of the canvas, on the machine's clock; each key pressed, on the same clock.
PROBE = """
  window.kuoppalaPresents = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    window.kuoppalaPresents.push(performance.timeOrigin + performance.now());
    return result;
  };
  window.kuoppalaKeys = [];
  window.addEventListener('keydown', () => {
    window.kuoppalaKeys.push(performance.timeOrigin + performance.now());
  }, true);
"""


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def brotli(path):
    """The size of the file's .br beside it (the site's), or of brotli's best made now."""
    if os.path.exists(path + ".br"):
        return os.path.getsize(path + ".br")
    return len(subprocess.run(["brotli", "-c", "-q", "11", path], check=True,
                              capture_output=True).stdout)


def download():
    for name, packed in (("gzip -9", gzipped), ("brotli", brotli)):
        bundle = packed(os.path.join(SITE, "online.js"))
        print(f"{name}: online.js: {os.path.getsize(os.path.join(SITE, 'online.js'))} bytes, "
              f"{bundle} packed (loaded only by online pages)")
        if BASELINE:
            growths = [packed(os.path.join(SITE, program)) - packed(os.path.join(BASELINE, program))
                       for program in ("kuoppa.wasm", "kuoppa.js")]
            print(f"{name}: kuoppa.wasm {os.path.getsize(os.path.join(SITE, 'kuoppa.wasm'))} "
                  f"bytes against {os.path.getsize(os.path.join(BASELINE, 'kuoppa.wasm'))}: "
                  f"{growths[0]} packed bytes more, kuoppa.js {growths[1]} more")
            print(f"{name}: added for an online page: {bundle + sum(growths)} bytes")


class Bench(online.OnlineInThePage):
    def runTest(self):
        one, two = self.browser(), self.browser()
        for page in (one, two):
            page.page("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        links = self.create_room(one)
        two.open(links[2].replace("kuoppa.html?", "kuoppa.html?scale=1&"))
        two.wait_for("kuoppalaPage.room.seat === 2", timeout=20)
        online.wait_owner(one, 1)
        one.pump(1.0)
        one.type(" ")  # the title ends; seat 1 aims on the first course
        one.pump(2.0)
        # The measure holds only where the page presents nothing while nothing changes.
        idle = two.evaluate("kuoppalaPresents.length")
        two.pump(2.0)
        idle = two.evaluate("kuoppalaPresents.length") - idle
        print(f"seat 2's presents in 2 s without a key: {idle}")
        delays = []
        for number in range(KEYS):
            before = two.evaluate("kuoppalaPresents.length")
            one.type("w" if number % 2 == 0 else "s")
            two.wait_for(f"kuoppalaPresents.length > {before}", timeout=10)
            two.pump(0.25)
            pressed = one.evaluate("kuoppalaKeys[kuoppalaKeys.length - 1]")
            shown = two.evaluate(f"kuoppalaPresents.find((t) => t > {pressed})")
            delays.append(shown - pressed)
        delays.sort()
        print(f"a key on seat 1's page to seat 2's changed picture, {KEYS} keys: median "
              f"{statistics.median(delays):.1f} ms, p90 {delays[int(len(delays) * 0.9)]:.1f} ms, "
              f"{delays[0]:.1f}-{delays[-1]:.1f} ms")


if __name__ == "__main__":
    online.SITE, online.BUILD, online.PORT = SITE, BUILD, PORT
    download()
    Bench.setUpClass()
    try:
        bench = Bench()
        bench.setUp()
        try:
            bench.runTest()
        finally:
            bench.tearDown()
            bench.doCleanups()
    finally:
        Bench.tearDownClass()
