#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Figures of the browser edition in headless Chromium, beside the native programs':
  1. navigation to the first picture (the first present on the canvas), on a new profile (the
     shipped files fetched and stored) and on a reload (the files read from the storage);
  2. the wall time of a power-5 stroke (650 motion steps) and of a full-power one (2600) on a
     box course, in the page and natively (sdl backend on SDL's dummy drivers), against their
     model times of 650 or 2600 pauses of the count in kuoppa.dat at 1 us a pass;
  3. CPU of the page's renderer process while the game waits in aiming, ten seconds, and of the
     renderer and the GPU process while the title screen's bands run;
  4. the gzipped size of each page's wasm and js.
A stroke is timed as bench/process_bench.sh times it: the last burst of presents (frames at most
0.25 s apart), from its first frame to the frame that shows the panel after the last step.

  bench/web_bench.py [SITE_DIR [BUILD_DIR]]    (defaults: build-web/site, build)"""

import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tools", "web"))
from browser import PRESENT_PROBE, Browser, Site  # noqa: E402

SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-web", "site"))
BUILD = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build"))
DIST = os.path.join(BUILD, "dist")
RUNS = int(os.environ.get("KUOPPALA_BENCH_RUNS", "5"))


def stroke_seconds(times_s):
    start = last = times_s[0]
    for t in times_s[1:]:
        if t - last > 0.25:
            start = t
        last = t
    return last - start


def summary(values, unit="s", digits=4):
    return (f"median {statistics.median(values):.{digits}f} {unit} "
            f"(range {min(values):.{digits}f}-{max(values):.{digits}f}, {len(values)} runs)")


def process_tree(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def renderer_pids(browser, kind=b"renderer"):
    pids = []
    for pid in process_tree(browser.process.pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=" + kind in f.read():
                    pids.append(pid)
        except OSError:
            pass
    return pids


def cpu_shares(site, kinds, past_title):
    """Percent of one core that each kind of Chromium process takes over 10 s while the game
    waits at the title screen or, past it, in aiming; RUNS // 2 runs each."""
    shares = {kind: [] for kind in kinds}
    hz = os.sysconf("SC_CLK_TCK")
    for _ in range(max(1, RUNS // 2)):
        browser = Browser()
        browser.open(site.url("kuoppa.html"))
        browser.pump(0.3)
        browser.type("1")
        browser.enter()
        if past_title:
            browser.pump(0.5)
            browser.type(" ")
        browser.pump(2.0)
        pids = {kind: renderer_pids(browser, kind) for kind in kinds}
        before = {kind: sum(cpu_ticks(p) for p in pids[kind]) for kind in kinds}
        time.sleep(10)
        for kind in kinds:
            after = sum(cpu_ticks(p) for p in pids[kind])
            shares[kind].append(100 * (after - before[kind]) / hz / 10)
        browser.close()
    return shares


def main():
    work = tempfile.mkdtemp(prefix="kuoppala-web-bench-")
    site = Site(SITE)
    try:
        game = os.path.join(work, "game")
        shutil.copytree(DIST, game)
        # The box course of bench/process_bench.sh, drawn by the editor itself.
        subprocess.run(["./vallimo"], cwd=game, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, KUOPPALA_DEVICE="headless",
                                KUOPPALA_INPUT=os.path.join(root, "bench", "box_course.script")))
        with open(os.path.join(game, "kuoppa.dat")) as f:
            count = int("".join(c for c in f.read() if c.isdigit()))
        print(f"Kuoppala in headless Chromium ({os.cpu_count()} cores visible, "
              f"{len(os.sched_getaffinity(0))} usable), kuoppa.dat count {count}")

        # ---- 1. navigation to the first picture
        for label, reload in (("new profile", False), ("reload", True)):
            firsts = []
            for _ in range(RUNS):
                profile = tempfile.mkdtemp(prefix="kuoppala-profile-", dir=work)
                if reload:
                    warm = Browser(profile=profile)
                    warm.open(site.url("kuoppa.html"))
                    warm.close()
                browser = Browser(profile=profile)
                browser.page("Page.addScriptToEvaluateOnNewDocument", source=PRESENT_PROBE)
                browser.page("Page.navigate", url=site.url("kuoppa.html"))
                browser.wait_for("window.kuoppalaPresents && kuoppalaPresents.length > 0",
                                 timeout=60)
                firsts.append(browser.evaluate("kuoppalaPresents[0]"))
                browser.close()
            print(f"navigation to the first picture, {label}: {summary(firsts, 'ms', 0)}")

        # ---- 2. strokes in the page and natively
        probe = os.path.join(work, "present_probe.so")
        subprocess.run(["c++", "-O2", "-shared", "-fPIC", "-o", probe,
                        os.path.join(root, "bench", "present_probe.cpp"), "-ldl"], check=True)
        with open(os.path.join(game, "BOKSI.kv2"), "rb") as f:
            upper = f.read()
        with open(os.path.join(game, "BOKSI.kv1"), "rb") as f:
            lower = f.read()
        for power, steps in ((5, 650), (20, 2600)):
            model = steps * count / 1e6
            raises = "w" * (power - 5)
            page_times, native_times = [], []
            for _ in range(RUNS):
                browser = Browser()
                browser.page("Page.addScriptToEvaluateOnNewDocument", source=PRESENT_PROBE)
                browser.open(site.url("kuoppa.html?args=*BOKSI"))
                browser.evaluate(f"""(() => {{
                    FS.writeFile('/kuoppala/BOKSI.kv2', new Uint8Array({list(upper)}));
                    FS.writeFile('/kuoppala/BOKSI.kv1', new Uint8Array({list(lower)}));
                    return true; }})()""", timeout=60)
                browser.pump(0.3)
                browser.type("1")
                browser.enter()
                browser.pump(0.5)
                browser.type(" ")
                browser.pump(1.0)
                browser.type(raises)
                browser.pump(1.5)
                browser.enter()
                browser.pump(model + 2.5)
                times = [t / 1000 for t in browser.evaluate("kuoppalaPresents")]
                page_times.append(stroke_seconds(times))
                browser.close()

                log = os.path.join(work, "present.log")
                if os.path.exists(log):
                    os.remove(log)
                with open(os.path.join(work, "input.script"), "w") as f:
                    f.write(f"type 1\nkey Enter\n+0.5 key Space\n+1 wait 0\n"
                            + (f"key w *{power - 5}\n" if power > 5 else "")
                            + f"+1.5 key Enter\n+{model + 2.5:.1f} quit\n")
                subprocess.run(["./kuoppa", "*BOKSI"], cwd=game, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL,
                               env=dict(os.environ, SDL_VIDEODRIVER="dummy",
                                        SDL_AUDIODRIVER="dummy", KUOPPALA_DEVICE="sdl",
                                        KUOPPALA_INPUT=os.path.join(work, "input.script"),
                                        KUOPPALA_PRESENT_LOG=log, LD_PRELOAD=probe))
                with open(log) as f:
                    native_times.append(stroke_seconds([int(line.split()[0]) / 1e9
                                                        for line in f if line.strip()]))
            p, n = statistics.median(page_times), statistics.median(native_times)
            print(f"power-{power} stroke ({steps} steps, model {model:.4f} s): page "
                  f"{summary(page_times)}; native {summary(native_times)}; "
                  f"page against native {100 * (p - n) / n:+.2f} %, against the model "
                  f"{100 * (p - model) / model:+.2f} %")

        # ---- 3. CPU of the renderer while the game waits in aiming
        aiming = cpu_shares(site, (b"renderer",), past_title=True)[b"renderer"]
        print(f"CPU of the renderer process while the game waits in aiming (10 s): "
              f"{summary(aiming, '% of one core', 1)}")

        # ---- 3b. the title screen: its bands drawn between polls, presented every frame
        title = cpu_shares(site, (b"renderer", b"gpu-process"), past_title=False)
        together = [r + g for r, g in zip(title[b"renderer"], title[b"gpu-process"])]
        print(f"CPU while the title screen's bands run (10 s): renderer "
              f"{summary(title[b'renderer'], '%', 1)}; GPU process "
              f"{summary(title[b'gpu-process'], '%', 1)}; together {summary(together, '%', 1)}")

        # ---- 4. sizes
        for name in ("kuoppa.wasm", "kuoppa.js", "vallimo.wasm", "vallimo.js"):
            with open(os.path.join(SITE, name), "rb") as f:
                data = f.read()
            print(f"{name}: {len(data) / 1024:.0f} KiB, gzipped {len(gzip.compress(data, 9)) / 1024:.0f} KiB")
    finally:
        site.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
