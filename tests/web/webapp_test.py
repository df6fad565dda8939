# SPDX-License-Identifier: GPL-2.0-or-later
"""The browser edition as a web app, served by the real `serve` (nginx) and driven in
headless Chromium with real key events:

  python3 tests/web/webapp_test.py SITE_DIR NATIVE_DIST_DIR

Two tabs sharing the storage, the site played offline after one visit, storage that the
browser refuses, and an upload that is refused. The port is KUOPPALA_TEST_PORT (18340
unless set)."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

# The Chromium driver is a tool of its own (tools/web/), which the screenshots use too.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
import web_test  # noqa: E402
from browser import Browser, ServedSite  # noqa: E402
from web_test import (STORED, differing_pixels, folder_file, hole_suora, native_shot,  # noqa: E402
                      open_program, play_opening, upload)

SITE = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PORT = int(os.environ.get("KUOPPALA_TEST_PORT", "18340"))


STROKE = "+1 key Space\n+1 key Enter\n+4 shot final.png\n"


class WebApp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = ServedSite(SITE, PORT)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="kuoppala-profile-")
        self.browser = Browser(profile=self.profile)

    def tearDown(self):
        self.browser.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, page, args=None):
        open_program(self, self.browser, self.site, page, args)

    def stroke_is_native(self):
        """The first stroke at power 1 straight on, as the native game shows it."""
        b = self.browser
        play_opening(self.browser)
        b.enter()
        b.pump(4.0)
        native = native_shot("kuoppa", [], "type 1\nkey Enter\n" + STROKE)
        self.assertIsNone(differing_pixels(b.canvas_rgb(), native))

    def save_course(self, name):
        b = self.browser
        b.type("t")
        b.pump(0.5)
        b.type(name)
        b.enter()
        b.pump(1.0)

    def finish_game(self, name):
        """Holes the one stroke of *SUORA, and gives the name for the statistics."""
        hole_suora(self.browser, name)
        self.assertEqual(self.browser.evaluate("kuoppalaPage.status"), 0)

    def test_serve_sends_the_compressed_files_with_their_types_to_be_revalidated(self):
        cases = [  # file, accepted encodings, type, encoding sent
            ("kuoppa.wasm", "br, gzip", "application/wasm", "br"),
            ("kuoppa.js", "gzip", "text/javascript; charset=utf-8", "gzip"),
            ("kuoppa.html?args=5", "", "text/html; charset=utf-8", None),
            ("manifest.webmanifest", "br", "application/manifest+json; charset=utf-8", "br"),
            ("service-worker.js", "br", "text/javascript; charset=utf-8", "br"),
            ("icon-512.png", "br, gzip", "image/png", None),
        ]
        for name, accepted, kind, encoding in cases:
            with self.subTest(name):
                request = urllib.request.Request(self.site.url(name),
                                                 headers={"Accept-Encoding": accepted})
                with urllib.request.urlopen(request) as answer:
                    body = answer.read()
                    self.assertEqual(answer.headers["Content-Type"], kind)
                    self.assertEqual(answer.headers["Content-Encoding"], encoding)
                    self.assertEqual(answer.headers["Cache-Control"], "no-cache")
                with open(os.path.join(SITE, name.split("?")[0]), "rb") as f:
                    whole = f.read()
                unpacked = {"br": lambda b: subprocess.run(["brotli", "-d", "-c"], input=b,
                                                            capture_output=True).stdout,
                            "gzip": gzip.decompress, None: lambda b: b}[encoding](body)
                self.assertEqual(unpacked, whole)
        with self.assertRaises(urllib.error.HTTPError):
            urllib.request.urlopen(self.site.url("kuoppa.wasm.br"))

    def test_each_build_is_a_new_service_worker(self):
        # The worker's version is a digest of the site: a changed file makes a new worker, with
        # a cache of its own, that lists every file but online play's client, which only online
        # pages load (with the network their broker needs).
        copy = tempfile.mkdtemp(prefix="kuoppala-site-")
        self.addCleanup(shutil.rmtree, copy, True)
        for name in ("index.html", "site.js", "online.js"):
            shutil.copy(os.path.join(SITE, name), copy)
        finish = [sys.executable, os.path.join(ROOT, "tools", "web", "finish_site.py"), copy,
                  os.path.join(ROOT, "web", "service-worker.js")]
        workers = []
        for change in ("", "// changed\n"):
            with open(os.path.join(copy, "site.js"), "a") as f:
                f.write(change)
            subprocess.run(finish, check=True)
            with open(os.path.join(copy, "service-worker.js")) as f:
                workers.append(f.read())
        self.assertNotEqual(workers[0], workers[1])
        self.assertIn('const files = ["./", "index.html", "site.js"];', workers[1])
        self.assertTrue(os.path.exists(os.path.join(copy, "site.js.br")))

    def test_two_tabs_keep_each_others_files_and_statistics(self):
        b = self.browser
        editor = b.session
        self.open("vallimo.html")
        b.pump(0.5)
        self.save_course("AAA")
        game = b.new_tab()
        self.open("kuoppa.html", "*SUORA")
        play_opening(self.browser)
        b.use(editor)
        self.save_course("CCC")
        b.use(game)
        self.finish_game("Eka")
        stored = b.evaluate(STORED)
        for name in ("AAA.kv2", "AAA.kv1", "CCC.kv2", "CCC.kv1"):
            self.assertEqual(stored.get(name), 56018, name)
        self.assertIn("* Eka ", stored.get("tilasto.dat", ""))

        # The editor's next save keeps the statistics it never wrote, and its file list shows
        # them.
        b.use(editor)
        self.save_course("DDD")
        stored = b.evaluate(STORED)
        self.assertEqual(stored.get("DDD.kv1"), 56018)
        self.assertIn("* Eka ", stored.get("tilasto.dat", ""))
        b.evaluate("document.getElementById('files-toggle').click()")
        listed = b.evaluate("[...document.querySelectorAll('#file-list a')]"
                            ".map((a) => a.download)")
        self.assertIn("tilasto.dat", listed)

        # Two games started before either ends: both players' lines stay.
        second = b.new_tab()
        self.open("kuoppa.html", "*SUORA")
        play_opening(self.browser)
        third = b.new_tab()
        self.open("kuoppa.html", "*SUORA")
        play_opening(self.browser)
        b.use(second)
        self.finish_game("Toka")
        b.use(third)
        self.finish_game("Kolmas")
        statistics = b.evaluate(STORED)["tilasto.dat"]
        for name in ("Eka", "Toka", "Kolmas"):
            self.assertEqual(statistics.count(f"* {name} "), 1, statistics)
        self.assertEqual(statistics.count("\r\n"), 3, statistics)

    def test_two_tabs_appending_at_once_both_keep_their_lines(self):
        # Each tab appends to the statistics before either has written them back, as two games
        # ending together would: the second write-back puts its line after the first one's.
        append = ("(() => {{ const s = FS.open('/kuoppala/tilasto.dat', 'a'); "
                  "FS.write(s, new TextEncoder().encode('{0}\\r\\n'), 0, {1}); FS.close(s); }})()")
        b = self.browser
        first = b.session
        self.open("kuoppa.html")
        second = b.new_tab()
        self.open("kuoppa.html")
        b.evaluate(append.format("toinen", 8))
        b.use(first)
        b.evaluate(append.format("ensimmainen", 13))
        b.evaluate("kuoppalaStorage.keepFiles()")
        b.use(second)
        b.evaluate("kuoppalaStorage.keepFiles()")
        # (A waiting program writes back whenever it wakes: whichever tab went first, both
        # lines stay, and both tabs' folders end as the storage.)
        stored = b.evaluate(STORED).get("tilasto.dat")
        self.assertIn(stored, ("ensimmainen\r\ntoinen\r\n", "toinen\r\nensimmainen\r\n"))
        self.assertEqual(folder_file(b, "tilasto.dat"), stored)
        b.use(first)
        b.pump(0.5)
        self.assertEqual(folder_file(b, "tilasto.dat"), stored)

    def test_a_write_back_the_storage_refuses_is_made_again_with_the_next(self):
        # The storage refuses one write-back (as when it is full): the file stays noted, is
        # not replaced by what another tab keeps meanwhile, and goes with the next write-back.
        b = self.browser
        first = b.session
        self.open("kuoppa.html")
        kept = b.evaluate("""(() => {
            const transaction = IDBDatabase.prototype.transaction;
            IDBDatabase.prototype.transaction = function (...args) {
              IDBDatabase.prototype.transaction = transaction;
              if (args[1] === 'readwrite') throw new DOMException('full', 'QuotaExceededError');
              return transaction.apply(this, args);
            };
            FS.writeFile('/kuoppala/oma.txt', 'oma');
            return kuoppalaStorage.keepFiles();
          })()""")
        self.assertFalse(kept)
        self.assertNotIn("oma.txt", b.evaluate(STORED))
        b.new_tab()
        self.open("kuoppa.html")
        b.evaluate("FS.writeFile('/kuoppala/oma.txt', 'toisen'); kuoppalaStorage.keepFiles()")
        b.use(first)
        b.pump(0.5)
        self.assertEqual(folder_file(b, "oma.txt"), "oma")
        self.assertTrue(b.evaluate("kuoppalaStorage.keepFiles()"))
        self.assertEqual(b.evaluate(STORED).get("oma.txt"), 3)

    def test_after_one_visit_the_game_is_installable_and_plays_offline(self):
        b = self.browser
        self.open("kuoppa.html")
        b.wait_for("navigator.serviceWorker.ready.then((r) => !!r.active)", timeout=30,
                   what="the site to be kept")
        # The browser would install it: manifest, icons and worker as it wants them.
        self.assertEqual(b.page("Page.getInstallabilityErrors")["installabilityErrors"], [])
        self.site.stop()
        try:
            self.open("kuoppa.html")
            self.stroke_is_native()
            # Online play needs the network for its broker: its client (online.js) is not kept,
            # and an online page says that it did not load.
            b.open(self.site.url("kuoppa.html?huone=" + "0" * 32))
            b.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the answer")
            self.assertIn("online.js ei latautunut",
                          b.evaluate("document.getElementById('ended-text').textContent"))
        finally:
            self.site.start()

    def test_blocked_storage_is_said_and_the_game_plays_on(self):
        blockers = {
            "no IndexedDB": "Object.defineProperty(window, 'indexedDB', { value: undefined });",
            "IndexedDB throws": "Object.defineProperty(window, 'indexedDB', { get() {"
                                " throw new DOMException('denied', 'SecurityError'); } });",
            "open refused": "IDBFactory.prototype.open = function () {"
                            " throw new DOMException('denied', 'InvalidStateError'); };",
        }
        for what, script in blockers.items():
            with self.subTest(what):
                tab = self.browser.new_tab()
                self.browser.page("Page.addScriptToEvaluateOnNewDocument", source=script)
                self.open("kuoppa.html")
                self.assertTrue(self.browser.evaluate(
                    "!document.getElementById('storage-notice').hidden"))
                self.stroke_is_native()
                self.browser.use(tab)

    def test_a_broken_course_upload_is_refused_and_named(self):
        with open(os.path.join(web_test.DIST, "VINO.kv2"), "rb") as f:
            upper = f.read()
        # A lower half too short for its stated length, and one whose block claims 320 rows,
        # which would not fit below row 175.
        tall = upper[:9] + (320).to_bytes(2, "little") + upper[11:]
        files = {"OMA.kv2": upper, "RIKKI.kv1": b"x" * 9, "ISO.kv1": tall}
        b = self.browser
        self.open("kuoppa.html")
        status = upload(self, b, files)
        self.assertIn("Tallennettu: OMA.kv2.", status)
        self.assertIn("RIKKI.kv1 hylätty: ei ole radan kuvatiedosto tai on väärän pituinen "
                      "(virhe 54: Bad file mode).", status)
        self.assertIn("ISO.kv1 hylätty: kuva ei sovi radan paikalle (virhe 5: Illegal function "
                      "call).", status)
        self.assertIsNone(folder_file(b, "RIKKI.kv1"))
        self.assertIsNone(folder_file(b, "ISO.kv1"))
        self.assertEqual(sorted(n for n in b.evaluate(STORED) if n in files), ["OMA.kv2"])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: webapp_test.py SITE_DIR NATIVE_DIST_DIR")
    SITE = os.path.abspath(sys.argv[1])
    web_test.DIST = os.path.abspath(sys.argv[2])
    result = unittest.main(argv=[sys.argv[0], *sys.argv[3:]], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
