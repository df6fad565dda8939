# SPDX-License-Identifier: GPL-2.0-or-later
"""The course checker in the page, in headless Chromium with real mouse events:

  python3 tests/web/checker_test.py SITE_DIR NATIVE_DIST_DIR

The file list's "Tarkista" runs the checker in a worker on a course of the persistent folder;
its report must be native tarkistin's, word for word, and its picture the --kuva picture."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

# The Chromium driver is a tool of its own (tools/web/), which the screenshots use too.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
from browser import Browser, Site  # noqa: E402
from web_test import read_indexed_png  # noqa: E402

SITE = None
DIST = None
COURSE = "KUJA"  # two strokes round a wall, a pond the first strokes reach


def native_check(course):
    """Native tarkistin's report of a course of the distribution and its --kuva picture's RGB."""
    work = tempfile.mkdtemp(prefix="kuoppala-checker-")
    try:
        picture = os.path.join(work, "kuva.png")
        run = subprocess.run([os.path.join(DIST, "tarkistin"), "--kuva", picture, course],
                             cwd=DIST, stdout=subprocess.PIPE, timeout=120)
        return run.returncode, run.stdout.decode("utf-8"), read_indexed_png(picture)
    finally:
        shutil.rmtree(work, ignore_errors=True)


class CheckerInThePage(unittest.TestCase):
    def setUp(self):
        self.site = Site(SITE, int(os.environ.get("KUOPPALA_WEB_TEST_PORT", "0")))
        self.browser = Browser()

    def tearDown(self):
        self.browser.close()
        self.site.close()

    def click_element(self, selector):
        """A real click in the middle of the element, scrolled into view first."""
        x, y = self.browser.evaluate(f"""(() => {{
            const e = document.querySelector({selector!r});
            e.scrollIntoView({{ block: 'center' }});
            const r = e.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        }})()""")
        self.browser.click(x, y)

    def test_the_report_and_the_picture_are_native_tarkistins(self):
        browser = self.browser
        browser.open(self.site.url("kuoppa.html?scale=1"))
        self.click_element("#files-toggle")
        button = f"#file-list button.check[data-course='{COURSE}']"
        browser.wait_for(f"!!document.querySelector({button!r})", timeout=10,
                         what="the Tarkista button")
        # Only course pairs get the button: none beside a course list or a picture.
        self.assertEqual(browser.evaluate(
            "[...document.querySelectorAll('#file-list li')].filter((li) => "
            "li.querySelector('button.check') && !/\\.kv2$/i.test(li.textContent.split(' ')[0]))"
            ".length"), 0)
        started = time.monotonic()
        self.click_element(button)
        # The page stays responsive while the worker checks: its progress line changes, and
        # the page answers at once.
        browser.wait_for("/lyönti/.test(document.getElementById('checker-status').textContent)",
                         timeout=20, what="the progress line")
        before = time.monotonic()
        self.assertEqual(browser.evaluate("1 + 1"), 2)
        self.assertLess(time.monotonic() - before, 0.5)
        browser.wait_for("document.getElementById('checker-status').dataset.done !== undefined",
                         timeout=120, what="the report")
        seconds = time.monotonic() - started
        status, native_report, native_picture = native_check(COURSE)
        self.assertEqual(status, 0)
        self.assertEqual(browser.evaluate("document.getElementById('checker-status').dataset.done"),
                         "0")
        self.assertEqual(browser.evaluate("document.getElementById('checker-report').textContent"),
                         native_report)
        self.assertFalse(browser.evaluate("document.getElementById('checker-picture').hidden"))
        self.assertEqual(browser.canvas_rgb("checker-picture"), native_picture)
        print(f"\n{COURSE} checked in the page in {seconds:.1f} s: "
              + browser.evaluate("document.getElementById('checker-status').textContent"),
              file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: checker_test.py SITE_DIR NATIVE_DIST_DIR")
    SITE, DIST = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    result = unittest.main(argv=[sys.argv[0], *sys.argv[3:]], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
