#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Makes docs/web.png, the README's picture of the game in a browser, from the built site:
    tools/web/screenshot.py [SITE_DIR]      (default: build-web/site)
The game plays Valli in headless Chromium, aimed and struck as in docs/play.png, with the list
of files open below the picture."""

import os
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site  # noqa: E402

site = Site(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-web", "site"))
browser = Browser(width=1000, height=980)
try:
    browser.open(site.url("kuoppa.html?args=*VALLI"))
    browser.pump(0.5)
    browser.type("1")
    browser.enter()
    browser.pump(0.8)
    browser.type(" ")
    browser.pump(0.8)
    browser.type("a" * 7 + "w" * 4)
    browser.enter()
    browser.pump(1.2)
    browser.evaluate("document.getElementById('files-toggle').click()")
    browser.pump(0.3)
    browser.screenshot(os.path.join(root, "docs", "web.png"))
finally:
    browser.close()
    site.close()
print("web screenshot: wrote docs/web.png")
