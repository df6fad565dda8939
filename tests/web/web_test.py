# SPDX-License-Identifier: GPL-2.0-or-later
"""The browser edition in headless Chromium, driven with real key and mouse events:

  python3 tests/web/web_test.py SITE_DIR NATIVE_DIST_DIR

The pages' pictures are read back from the canvas and compared, pixel for pixel, with shots
of the native programs run headless on the same keys; files are checked in the page's
persistent folder, also after a reload."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

# The Chromium driver is a tool of its own (tools/web/), which the screenshots use too.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
from browser import Browser, Site  # noqa: E402

SITE = None
DIST = None
CLOCK = "2026-12-24 12:00:00"
CLOCK_QUERY = "clock=" + CLOCK.replace(" ", "%20")

# The stored files (what a reload reads): their sizes, and the statistics as text (whose
# bytes the storage may hold signed).
STORED = """new Promise((resolve, reject) => {
  const request = indexedDB.open('/kuoppala');
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const out = {};
    const cursor = request.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) { request.result.close(); resolve(out); return; }
      const name = at.key.replace('/kuoppala/', '');
      const bytes = at.value.contents;
      if (bytes) out[name] = name === 'tilasto.dat'
          ? Array.from(bytes, (b) => String.fromCharCode(b & 255)).join('') : bytes.length;
      at.continue();
    };
  };
})"""


def read_indexed_png(path):
    """Width, height and RGB bytes of an 8-bit indexed PNG as the native shots write them."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 3), "an 8-bit indexed picture"
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows, previous, stride = [], bytearray(width), width + 1
    for y in range(height):
        kind, row = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(width):
            a = row[x - 1] if x else 0
            b, c = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    rgb = bytearray()
    for row in rows:
        for index in row:
            rgb += palette[3 * index:3 * index + 3]
    return width, height, bytes(rgb)


def native_shot(program, args, script, files=()):
    """Runs a native program headless in a scratch copy of the distribution; the script's
    last line must be `shot final.png`. Returns the shot's width, height and RGB bytes."""
    return native_run(program, args, script, files, "final.png")


def native_run(program, args, script, files=(), shot=None, written=None, shots=()):
    """The exit status and standard output of a native headless run, or its shot, or the
    bytes of a file it wrote, or the shots named in `shots` and that file's bytes."""
    work = tempfile.mkdtemp(prefix="kuoppala-native-")
    try:
        for name in os.listdir(DIST):
            if os.path.isfile(os.path.join(DIST, name)):
                shutil.copy(os.path.join(DIST, name), work)
        for name, data in files:
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        with open(os.path.join(work, "input.script"), "w") as f:
            f.write(script)
        env = dict(os.environ, KUOPPALA_DEVICE="headless", KUOPPALA_INPUT="input.script",
                   KUOPPALA_CLOCK=CLOCK)
        run = subprocess.run([os.path.join(work, program), *args], cwd=work, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        if shots:
            with open(os.path.join(work, written), "rb") as f:
                return [read_indexed_png(os.path.join(work, name)) for name in shots], f.read()
        if shot:
            return read_indexed_png(os.path.join(work, shot))
        if written:
            with open(os.path.join(work, written), "rb") as f:
                return f.read()
        return run.returncode, run.stdout.decode("utf-8")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def differing_pixels(a, b):
    (wa, ha, pa), (wb, hb, pb) = a, b
    if (wa, ha) != (wb, hb):
        return f"sizes differ: {wa}x{ha} against {wb}x{hb}"
    wrong = [i // 3 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3]]
    if not wrong:
        return None
    first = wrong[0]
    return f"{len(wrong)} pixels differ, the first at ({first % wa}, {first // wa})"


def folder_file(browser, name):
    """A file of the page's persistent folder as text (latin-1 keeps every byte), or None."""
    return browser.evaluate(f"""(() => {{
        try {{ return Array.from(FS.readFile('/kuoppala/{name}'),
                                 (b) => String.fromCharCode(b)).join(''); }}
        catch (e) {{ return null; }} }})()""")


def program_url(site, page, args=None):
    """A program's page at scale 1 on the tests' clock, with its command line."""
    url = site.url(f"{page}?scale=1&{CLOCK_QUERY}")
    return url + "&args=" + args if args else url


def open_program(test, browser, site, page, args=None):
    """Opens a program's page (program_url) and checks that the program runs."""
    browser.open(program_url(site, page, args))
    test.assertEqual(browser.evaluate("kuoppalaPage.state"), "running", browser.console)


def play_opening(browser):
    """One player, the title screen ended by a key, a second to settle."""
    browser.pump(0.5)
    browser.type("1")
    browser.enter()
    browser.pump(1.0)
    browser.type(" ")
    browser.pump(1.0)


def hole_suora(browser, name):
    """Holes the one stroke of *SUORA, gives `name` for the statistics, and waits for the
    game's end."""
    browser.type("a" * 34 + "w" * 8)  # 170 degrees, power 13: in the hole
    browser.enter()
    browser.pump(8)
    browser.enter()  # the standings
    browser.pump(1.5)
    browser.type(name)
    browser.enter()
    browser.pump(2)
    browser.type(" ")  # the statistics screen stays up until a key
    browser.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the game to end")


def upload(test, browser, files):
    """Uploads `files` (name -> bytes) through the page's file input and waits for its
    answer, which it returns."""
    folder = tempfile.mkdtemp(prefix="kuoppala-upload-")
    test.addCleanup(shutil.rmtree, folder, True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    status = "document.getElementById('files-status').textContent"
    browser.evaluate(f"{status} = ''")
    browser.choose_files("#upload", [os.path.join(folder, name) for name in files])
    browser.wait_for(status, timeout=10, what="the upload")
    return browser.evaluate(status)


class WebEdition(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="kuoppala-profile-")
        self.browsers = []

    def tearDown(self):
        for browser in self.browsers:
            browser.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def browser(self):
        """A browser on this test's profile: a second one sees what the first one kept."""
        for earlier in self.browsers:
            earlier.close()
        self.browsers = [Browser(profile=self.profile)]
        return self.browsers[0]

    def open(self, browser, page, args=None):
        open_program(self, browser, self.site, page, args)

    def test_a_stroke_in_the_page_is_the_native_picture(self):
        browser = self.browser()
        self.open(browser, "kuoppa.html")
        browser.pump(0.5)
        browser.keypad(1, num_lock=True)  # the number of players from the keypad
        browser.enter()
        browser.pump(1.0)
        browser.type(" ")
        browser.pump(1.0)
        browser.enter()
        browser.pump(4.0)
        page = browser.canvas_rgb()
        native = native_shot("kuoppa", [], "numlock on\nkey Kp1\nkey Enter\n+1 key Space\n"
                                           "+1 key Enter\n+4 shot final.png\n")
        self.assertIsNone(differing_pixels(page, native))

    def test_the_mouse_sets_power_and_direction_and_strikes_as_natively(self):
        # Three presses on the power bar (power 8), six on the dial (30 degrees anticlockwise)
        # and one on the course, which strikes; then the pointer leaves the picture.
        presses = [(165, 407)] * 3 + [(30, 405)] * 6 + [(300, 100)]
        browser = self.browser()
        self.open(browser, "kuoppa.html")
        play_opening(browser)
        left, top = browser.evaluate("(() => { const r = document.getElementById('canvas')"
                                     ".getBoundingClientRect(); return [r.x, r.y]; })()")
        for x, y in presses:
            browser.click(left + x + 0.5, top + y + 0.5)
        browser.page("Input.dispatchMouseEvent", type="mouseMoved", x=left + 700, y=top + 10)
        browser.pump(4.0)
        script = "type 1\nkey Enter\n+1 key Space\n+1 wait 0\n"
        for x, y in presses:
            script += f"mouse {x} {y} 1\nmouse {x} {y} 0\n"
        native = native_shot("kuoppa", [], script + "+4 shot final.png\n")
        self.assertIsNone(differing_pixels(browser.canvas_rgb(), native))

    def test_a_game_of_ten_strokes_is_the_native_game(self):
        # Ten strokes on HAARA with the keys alone, into the water and off the walls, at 45
        # degrees among others, the tenth ending the turn at the stroke limit: the pictures
        # after strokes 3, 6 and 9 and the standings are the native game's, and so is the
        # statistics record but for the time of day, which in a page runs on the real clock.
        # Each wait outlasts the roll, so no key waits in the queue while the ball rolls.
        strokes = [("a" * 9, 1.8), ("w" * 3, 2.4), ("q" * 4, 2.4), ("a" * 15 + "s" * 2, 2.0),
                   ("a" * 20, 2.0), ("w" * 3 + "q" * 7, 2.6), ("q" * 32, 2.6), ("s" * 4, 1.8),
                   ("q" * 9 + "w" * 6, 2.8), ("a" * 3, 6.0)]
        shown_after = (3, 6, 9, 10)
        script = "type 1\nkey Enter\n+1 key Space\n+1 wait 0\n"
        browser = self.browser()
        self.open(browser, "kuoppa.html", "*HAARA")
        play_opening(browser)
        pictures = []
        for number, (keys, roll_s) in enumerate(strokes, 1):
            script += f"type {keys}\nkey Enter\n+{roll_s} wait 0\n"
            browser.type(keys)
            browser.enter()
            browser.pump(roll_s + 0.5)
            if number in shown_after:
                script += f"shot after{number}.png\n"
                pictures.append(browser.canvas_rgb())
        browser.enter()  # the standings
        browser.pump(2)
        browser.type("Testi")
        browser.enter()
        browser.pump(2)
        browser.type(" ")
        browser.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the game to end")
        script += "key Enter\n+2 type Testi\nkey Enter\n+2 key Space\n"
        native_pictures, native_statistics = native_run(
            "kuoppa", ["*HAARA"], script, written="tilasto.dat",
            shots=[f"after{number}.png" for number in shown_after])
        for number, page, native in zip(shown_after, pictures, native_pictures):
            self.assertIsNone(differing_pixels(page, native), f"after stroke {number}")
        statistics = folder_file(browser, "tilasto.dat").encode("latin-1")
        without_time = lambda record: record[:13] + record[21:]  # noqa: E731
        self.assertIn(b"Testi       Reiki\x84:  1  Ly\x94ntej\x84:  12 \r\n", native_statistics)
        self.assertEqual(without_time(statistics), without_time(native_statistics))

    def test_a_whole_game_keeps_its_statistics_across_a_reload(self):
        browser = self.browser()
        self.open(browser, "kuoppa.html", "*SUORA")
        play_opening(browser)
        hole_suora(browser, "S\u00e4l\u00e4in")  # typed letters reach the program in code page 437
        self.assertEqual(browser.evaluate("kuoppalaPage.status"), 0)
        self.assertTrue(browser.evaluate("!document.getElementById('ended').hidden"))
        record = "12-24-2026 * 12:00:"
        statistics = folder_file(browser, "tilasto.dat")
        self.assertIsNotNone(statistics)
        self.assertIn(record, statistics)
        self.assertIn("* S\x84l\x84in       Reiki\x84:  1  Ly\x94ntej\x84:  1 \r\n", statistics)

        browser = self.browser()  # a new browser on the same storage: a reload
        self.open(browser, "kuoppa.html")
        self.assertEqual(folder_file(browser, "tilasto.dat"), statistics)

    def test_a_course_drawn_in_the_editor_plays_in_the_game_and_can_be_downloaded(self):
        # A wall from (105,105) to (205,105) and a hole at (205,155), saved as TESTI; the
        # cursor moves down and right with the keypad (Num Lock off) and the PgDn key.
        editor = "+0.5 key Kp3 *10\nkey PgDn *10\nkey +\nkey Right *20\nkey +\n" \
                 "key Down *10\nkey 1\nkey t\ntype TESTI\nkey Enter\n"
        browser = self.browser()
        self.open(browser, "vallimo.html")
        browser.pump(0.5)
        for _ in range(10):
            browser.keypad(3, num_lock=False)
        for _ in range(10):
            browser.key("PageDown", "PageDown", None, 34)
        browser.key("+", "Minus", "+", 187)
        browser.arrow("Right", 20)
        browser.key("+", "Minus", "+", 187)
        browser.arrow("Down", 10)
        browser.type("1t")
        browser.pump(0.5)
        browser.type("TESTI")
        browser.enter()
        browser.pump(1.0)
        native_editor = native_shot("vallimo", [], editor + "+1 shot final.png\n")
        self.assertIsNone(differing_pixels(browser.canvas_rgb(), native_editor))
        browser.escape()
        browser.type("k")
        browser.pump(1.0)
        browser.type(" ")  # the closing screen stays up until a key, as in a native window
        browser.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the editor to end")
        saved = {name: folder_file(browser, name) for name in ("TESTI.kv2", "TESTI.kv1")}
        for name, data in saved.items():
            self.assertEqual(len(data or ""), 56018, name)

        # The game page plays it, as the native game plays the same files.
        game = "type 1\nkey Enter\n+1 key Space\n+1 shot final.png\n"
        course = [(name, data.encode("latin-1")) for name, data in saved.items()]
        browser = self.browser()
        self.open(browser, "kuoppa.html", "*TESTI")
        play_opening(browser)
        self.assertIsNone(differing_pixels(browser.canvas_rgb(),
                                           native_shot("kuoppa", ["*TESTI"], game, course)))

        # The file list, opened below the picture, offers both halves for download, with the
        # bytes of the folder, beside the shipped files.
        browser.evaluate("document.getElementById('files-toggle').click()")
        downloads = browser.evaluate("""Promise.all(
            [...document.querySelectorAll('#file-list a[download]')].map(async (a) =>
              [a.download, (await (await fetch(a.href)).arrayBuffer()).byteLength]))""")
        offered = dict(downloads)
        self.assertEqual(offered.get("TESTI.kv1"), 56018, offered)
        self.assertEqual(offered.get("TESTI.kv2"), 56018, offered)
        self.assertIn("radat.dat", offered)

    def test_a_list_composed_in_the_course_list_editor_plays_in_the_game(self):
        # The first course of the listing and the one to its right, saved as the list "omat".
        browser = self.browser()
        self.open(browser, "vallimo.html", "%23")
        browser.pump(0.5)
        browser.type(" ")
        browser.arrow("Right")
        browser.type(" ")
        browser.escape()
        browser.pump(0.3)
        browser.type("omat")
        browser.enter()
        browser.pump(1.0)
        browser.type(" ")  # the closing screen with its hint stays up until a key
        browser.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the editor to end")
        native_list = native_run("vallimo", ["#"], "+0.5 key Space\nkey Right\nkey Space\n"
                                 "key Esc\n+0.3 type omat\nkey Enter\n+0.5 shot final.txt\n",
                                 written="omat")
        composed = folder_file(browser, "omat")
        self.assertEqual(composed.encode("latin-1"), native_list)
        self.assertEqual(folder_file(browser, "#temppi#.dir"), None)

        game = "type 1\nkey Enter\n+1 key Space\n+1 shot final.png\n"
        browser = self.browser()
        self.open(browser, "kuoppa.html", "omat")
        play_opening(browser)
        self.assertIsNone(differing_pixels(browser.canvas_rgb(), native_shot(
            "kuoppa", ["omat"], game, [("omat", native_list)])))

    def test_uploads_play_or_fail_as_natively_stay_and_the_shipped_files_come_back(self):
        with open(os.path.join(DIST, "VINO.kv2"), "rb") as f:
            upper = f.read()
        with open(os.path.join(DIST, "VINO.kv1"), "rb") as f:
            lower = f.read()
        files = {"OMA.kv2": upper, "OMA.kv1": lower, "RIKKI.kv2": upper, "radat.dat": b"VINO\r\n"}
        browser = self.browser()
        self.open(browser, "kuoppa.html")
        self.assertIn("OMA.kv1", upload(self, browser, files))
        # A broken half the upload would refuse, as it may come from elsewhere (an older page).
        browser.evaluate("FS.writeFile('/kuoppala/RIKKI.kv1', 'x'.repeat(9)); "
                         "kuoppalaStorage.keepFiles()")

        game = "type 1\nkey Enter\n+1 key Space\n+1 shot final.png\n"
        browser = self.browser()
        self.open(browser, "kuoppa.html", "*OMA")
        # The user's own radat.dat outlives the copying in of the shipped files at a reload.
        self.assertEqual(folder_file(browser, "radat.dat"), "VINO\r\n")
        play_opening(browser)
        pair = [("OMA.kv2", files["OMA.kv2"]), ("OMA.kv1", files["OMA.kv1"])]
        self.assertIsNone(differing_pixels(browser.canvas_rgb(),
                                           native_shot("kuoppa", ["*OMA"], game, pair)))

        # The broken pair: the game's error screen (54, a short file), a key, and the end, as
        # natively; the page stays whole.
        browser = self.browser()
        self.open(browser, "kuoppa.html", "*RIKKI")
        play_opening(browser)
        self.assertEqual(browser.evaluate("kuoppalaPage.state"), "running")
        browser.type("x")
        browser.pump(1.0)
        browser.type("x")  # the last text screen stays up until a key, as in a native window
        browser.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the game to end")
        pair = [("RIKKI.kv2", files["RIKKI.kv2"]), ("RIKKI.kv1", b"x" * 9)]
        status, output = native_run("kuoppa", ["*RIKKI"],
                                    "type 1\nkey Enter\n+1 key Space\n+1 key x\n", pair)
        self.assertEqual(browser.evaluate("kuoppalaPage.status"), status)
        self.assertEqual(browser.console[-1], output.strip())
        self.assertTrue(browser.evaluate("!document.getElementById('ended').hidden"))

        # "Restore the shipped files" puts the shipped radat.dat back and keeps the user's own.
        browser.evaluate("document.getElementById('restore').click()")
        browser.wait_for("document.getElementById('files-status').textContent.includes("
                         "'palautettu')", timeout=20, what="the restore")
        with open(os.path.join(DIST, "radat.dat"), "rb") as f:
            self.assertEqual(folder_file(browser, "radat.dat").encode("latin-1"), f.read())
        self.assertEqual(folder_file(browser, "OMA.kv1").encode("latin-1"), lower)
        browser = self.browser()
        self.open(browser, "kuoppa.html")
        with open(os.path.join(DIST, "radat.dat"), "rb") as f:
            self.assertEqual(folder_file(browser, "radat.dat").encode("latin-1"), f.read())

    def test_a_program_that_cannot_start_shows_its_reason(self):
        # A setting the program refuses ends it at once with status 2 and a line saying why.
        browser = self.browser()
        browser.open(self.site.url("kuoppa.html?clock=eilen"))
        browser.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the game to end")
        self.assertEqual(browser.evaluate("kuoppalaPage.status"), 2)
        self.assertEqual(browser.evaluate("document.getElementById('ended-text').textContent"),
                         "Peli päättyi virheeseen (tila 2): kuoppa: KUOPPALA_CLOCK is 'eilen'; "
                         "it must be a time YYYY-MM-DD HH:MM:SS")

    def test_a_scale_larger_than_fits_is_lowered_and_the_title_keeps_the_site(self):
        # The window is 900 x 760: only scale 1 fits the picture above the bar.
        browser = self.browser()
        for scale in (3, 1):
            with self.subTest(scale=scale):
                browser.open(self.site.url(f"kuoppa.html?scale={scale}"))
                self.assertEqual(browser.evaluate("getComputedStyle(document.getElementById("
                                                  "'canvas')).width"), "640px")
                self.assertIn("Kuoppala", browser.evaluate("document.title"))

    def test_a_whole_game_by_touch_alone_on_a_phone(self):
        # Portrait phone, touch only: the player count on the on-screen digits, the title ended
        # by the on-screen Enter, the dial turned to 170 degrees by on-screen keys and taps,
        # power 15 by taps on the bar and back to 13 by two long presses, the stroke by a tap
        # on the course (a hole in one), the standings by a tap, the name through the text
        # field as the phone's keyboard types it, and the record in the browser's storage.
        browser = self.browser()
        browser.emulate_phone(390, 844)
        browser.open(self.site.url(f"kuoppa.html?args=*SUORA&{CLOCK_QUERY}"))
        browser.pump(0.5)
        keys = "[...document.querySelectorAll('#keys button[data-key]')].map((b) => b.dataset.key)"
        self.assertIn("1", browser.evaluate(keys))
        browser.touch_key("1")
        browser.touch_key("Enter")
        browser.pump(1.0)
        self.assertEqual(browser.evaluate(keys), ["w", "a", "s", "q", "Enter", "Esc"])
        browser.touch_key("Enter")  # the title screen's "any key"
        browser.pump(1.0)

        def on_picture(x, y):
            left, top, width = browser.evaluate(
                "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                " return [r.x, r.y, r.width]; })()")
            scale = width / 640
            return left + (x + 0.5) * scale, top + (y + 0.5) * scale

        for _ in range(30):
            browser.touch_key("a")
        for _ in range(4):
            browser.touch(*on_picture(30, 407))  # a tap on the dial: 5 degrees anticlockwise
        for _ in range(10):
            browser.touch(*on_picture(165, 407))  # a tap on the power bar: one up
        for _ in range(2):
            browser.touch(*on_picture(165, 407), hold=0.8)  # a long press: one down
        browser.touch(*on_picture(300, 100))  # a tap on the course strikes
        browser.pump(8)
        browser.touch(*on_picture(300, 100))  # the standings go on at a tap as at a click
        browser.pump(1.5)
        browser.wait_for("kuoppalaTouch.set === 'type'", timeout=10, what="the name prompt")
        browser.touch(*browser.centre("#type-field"))
        self.assertEqual(browser.evaluate("document.activeElement.id"), "type-field")
        browser.page("Input.insertText", text="S\u00e4l\u00e4in")
        browser.pump(0.3)
        browser.touch_key("Enter")
        browser.pump(2)
        browser.touch_key("Enter")  # the statistics screen stays up until a key
        browser.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the game to end")
        stored = browser.evaluate(STORED).get("tilasto.dat")
        self.assertIsNotNone(stored)
        self.assertIn("12-24-2026 * 12:0", stored)
        self.assertIn("* S\x84l\x84in       Reiki\x84:  1  Ly\x94ntej\x84:  1 \r\n", stored)

    def test_the_editors_on_screen_pad_and_tools_draw_as_its_keys(self):
        # Landscape phone: a wall and a hole drawn with the on-screen pad and tool keys give
        # the picture the native editor draws from the same keys.
        browser = self.browser()
        browser.emulate_phone(844, 390)
        browser.open(self.site.url(f"vallimo.html?{CLOCK_QUERY}"))
        browser.pump(0.5)
        # From (55, 55) round the eight moves back to row 55, a wall to (130, 55), a hole below.
        presses = [("PgDn", 10), ("+", 1), ("Right", 4), ("Home", 2), ("End", 2), ("PgUp", 2),
                   ("PgDn", 2), ("Up", 1), ("Down", 1), ("Left", 1), ("Right", 12), ("+", 1),
                   ("Down", 11), ("1", 1)]
        for key, count in presses:
            for _ in range(count):
                browser.touch_key(key, hold=0.03)
        browser.pump(0.5)
        script = "+0.5 wait 0\n" + "".join(f"key {key} *{count}\n" for key, count in presses)
        native = native_shot("vallimo", [], script + "+1 shot final.png\n")
        page = browser.canvas_rgb()
        self.assertIsNone(differing_pixels(page, native))
        at = (55 * 640 + 110) * 3
        self.assertEqual(page[2][at:at + 3], bytes([170, 170, 170]), "the wall, colour 7")

    def test_tab_leaves_the_picture_and_reaches_every_control(self):
        browser = self.browser()
        self.open(browser, "vallimo.html")
        browser.pump(0.5)
        canvas = browser.evaluate("(() => { const c = document.getElementById('canvas');"
                                  " return [document.activeElement === c, c.getAttribute('role'),"
                                  " c.getAttribute('aria-label')]; })()")
        self.assertEqual(canvas[:2], [True, "application"])
        self.assertTrue(canvas[2])
        before = browser.canvas_rgb()

        def tab(shift=False):
            browser.key("Tab", "Tab", None, 9, modifiers=8 if shift else 0)
            return browser.evaluate("document.activeElement.id ||"
                                    " document.activeElement.getAttribute('href')")

        self.assertEqual([tab(), tab(), tab()], ["index.html", "fullscreen", "files-toggle"])
        browser.enter()  # opens the file list, and the editor never sees the key
        browser.type("1")  # nor this one, its hole tool
        self.assertFalse(browser.evaluate("document.getElementById('files').hidden"))
        self.assertEqual([tab(), tab()], ["upload", "restore"])
        self.assertTrue(tab().startswith("blob:"), "a file's download link")
        self.assertEqual([tab(shift=True) for _ in range(6)],
                         ["restore", "upload", "files-toggle", "fullscreen", "index.html",
                          "canvas"])
        browser.pump(0.3)
        self.assertIsNone(differing_pixels(browser.canvas_rgb(), before))
        browser.type("1")  # back on the picture the keys are the editor's again
        browser.pump(0.3)
        self.assertIsNotNone(differing_pixels(browser.canvas_rgb(), before))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: web_test.py SITE_DIR NATIVE_DIST_DIR")
    SITE, DIST = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    result = unittest.main(argv=[sys.argv[0], *sys.argv[3:]], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
