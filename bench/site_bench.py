#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The site as `serve` (nginx) serves it, in headless Chromium: for the game's page, the
navigation to the first picture (the first present on the canvas) and what went over the
network, counted from the server's access log:
  cold     a new profile: the page, its program, the shipped files and the service worker's
           copy of the whole site;
  warm     a later visit: the service worker answers, the server is asked only for the
           worker's script;
  offline  a later visit with the server stopped.

  bench/site_bench.py [SITE_DIR [PORT]]    (defaults: build-web/site, 18350)"""

import os
import statistics
import sys
import tempfile
import shutil

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tools", "web"))
from browser import PRESENT_PROBE, Browser, ServedSite  # noqa: E402

SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-web", "site"))
PORT = int(sys.argv[2] if len(sys.argv) > 2 else 18350)
RUNS = int(os.environ.get("KUOPPALA_BENCH_RUNS", "5"))


def logged(site):
    """Requests and bytes sent so far, from the access log."""
    try:
        with open(os.path.join(site.run_dir, "access.log")) as f:
            lines = [line.split() for line in f if line.strip()]
    except FileNotFoundError:
        return 0, 0
    return len(lines), sum(int(fields[1]) for fields in lines)


def visit(site, profile, settle):
    """Milliseconds from navigation to the first picture."""
    browser = Browser(profile=profile)
    try:
        browser.page("Page.addScriptToEvaluateOnNewDocument", source=PRESENT_PROBE)
        browser.page("Page.navigate", url=site.url("kuoppa.html"))
        browser.wait_for("window.kuoppalaPresents && kuoppalaPresents.length > 0", timeout=60)
        first = browser.evaluate("kuoppalaPresents[0]")
        if settle:
            browser.wait_for("navigator.serviceWorker.ready.then((r) => !!r.active)",
                             timeout=60)
            browser.pump(1.0)
        return first
    finally:
        browser.close()


def summary(values, unit, digits=0):
    return (f"{statistics.median(values):.{digits}f} {unit} median "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def main():
    work = tempfile.mkdtemp(prefix="kuoppala-site-bench-")
    site = ServedSite(SITE, PORT)
    try:
        figures = {"cold": [], "warm": [], "offline": []}
        traffic = {"cold": [], "warm": []}
        for _ in range(RUNS):
            profile = tempfile.mkdtemp(prefix="kuoppala-profile-", dir=work)
            for label in ("cold", "warm"):
                before = logged(site)
                figures[label].append(visit(site, profile, settle=True))
                after = logged(site)
                traffic[label].append((after[0] - before[0], after[1] - before[1]))
            site.stop()
            figures["offline"].append(visit(site, profile, settle=False))
            site.start()
        for label, values in figures.items():
            line = f"{label}: first picture {summary(values, 'ms')}"
            if label in traffic:
                requests, sent = traffic[label][-1]
                line += f"; {requests} requests, {sent} bytes ({sent / 1e6:.2f} MB)"
            print(line)
    finally:
        site.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
