#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Online play in the page, through `serve`'s own broker (tools/web/serve_online.sh) on
loopback, in two headless Chromium instances:
  latency   a key on the author's page (seat 1 aiming: w and s, the power up and down) to the
            changed picture on the other page (seat 2's first present after the key), on the
            machine's one clock (performance.timeOrigin + performance.now() in both pages);
  download  what online play adds to the page: the bundled broker client (online.js) and the
            growth of the game's program (its .wasm and .js, gzip -9) against a build without
            the online code, when one is given.

  bench/online_web_bench.py NATIVE_BUILD_DIR [SITE_DIR [PORT [SITE_WITHOUT_ONLINE]]]
  (defaults: build-web/site, 18870)"""

import gzip
import os
import statistics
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


def download():
    bundle = gzipped(os.path.join(SITE, "online.js"))
    print(f"online.js: {os.path.getsize(os.path.join(SITE, 'online.js'))} bytes, "
          f"{bundle} gzipped (loaded only by online pages; the service worker keeps a copy)")
    if BASELINE:
        growth = sum(gzipped(os.path.join(SITE, name)) - gzipped(os.path.join(BASELINE, name))
                     for name in ("kuoppa.wasm", "kuoppa.js"))
        print(f"kuoppa.wasm + kuoppa.js: {growth} bytes more gzipped than without online play")
        print(f"added for an online page: {bundle + growth} bytes gzipped")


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
