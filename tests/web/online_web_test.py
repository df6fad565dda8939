#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Online play in the page, as served by `./kuoppala.sh serve` (tools/web/serve_online.sh:
nginx and nats-server on private ports), in headless Chromium with real key and mouse events:

  online_web_test.py SITE_DIR NATIVE_BUILD_DIR

Two pages (seats 1 and 2, each its own browser) and a native headless spectator (kuoppaverkko)
play a two-hole game. Seat 2's keys in seat 1's turn count for nothing (pressed in its page, or
signed and written straight to the broker), seat 2's page is reloaded mid-game and rejoins its
seat, and a spectator's page comes after the first hole: the course is the same picture, pixel
for pixel, in the pages and the native spectator, and all four end with the same tilasto.dat
and the same last screen, and so does the spectators' link replaying the finished room. Bad
links, a missing room, another build's room, a taken seat and a broker that is down each get
their clear answer, and the broker refuses to remove the rooms' stream. The broker stopped and
started again mid-game is shown, and the game goes on to the same end. On a three-node cluster
behind the site, seat 1's page plays the turns of a seat 2 that never comes, its node (the
stream's leader) is killed mid-game, and it, a spectator's page and the native spectator end
identical."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
from browser import Browser, ServedSite  # noqa: E402
from web_test import differing_pixels, read_indexed_png, upload  # noqa: E402

SITE = None
BUILD = None
# What a wait that timed out reports of a page: its state, the room as it shows it, how its
# broker client reads the room (with its last errors) and on which node.
DESCRIBE_PAGE = """JSON.stringify({
  state: window.kuoppalaPage && kuoppalaPage.state,
  status: window.kuoppalaPage && kuoppalaPage.status,
  room: window.kuoppalaPage && Object.assign({}, kuoppalaPage.room, {links: undefined}),
  shown: ['room-message', 'room-connection', 'room-seats', 'ended-text'].map(
    (id) => document.getElementById(id) && document.getElementById(id).textContent),
  reading: window.kuoppalaOnline && kuoppalaOnline.broker.reading(),
  node: window.kuoppalaOnline && kuoppalaOnline.broker.server(),
  address: location.href})"""
PORT = int(os.environ.get("KUOPPALA_ONLINE_TEST_PORT", "18850"))  # the site; the broker the next two
CLOCK = "2026-12-24 12:00:00"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# The game's statistics lines after their times: seat 1 holes REIKA1 in one and REIKA2 in two,
# seat 2 both in one (code page 437 bytes as latin-1).
STATISTICS_TAILS = [" * Voittaja       Reiki\x84:  2  Ly\x94ntej\x84:  3 \r\n",
                    " * Toinen       Reiki\x84:  2  Ly\x94ntej\x84:  2 \r\n"]


class Served:
    """tools/web/serve_online.sh on PORT (the broker on PORT+1, its WebSocket at /nats), or in
    front of a cluster's nodes (a Cluster)."""

    def __init__(self, port=None, cluster=None, first=None):
        self.port = port or PORT
        self.run_dir = tempfile.mkdtemp(prefix="kuoppala-online-serve-")
        self.restarted = None
        nodes = cluster.websockets(first) if cluster else []
        self.process = subprocess.Popen(
            [os.path.join(ROOT, "tools", "web", "serve_online.sh"), SITE, str(self.port),
             self.run_dir, *nodes], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = [self.process.stdout.readline() for _ in range(2)]
        if "served at" not in lines[-1]:
            self.close()
            raise RuntimeError("serve did not start: " + "".join(lines))
        self.broker = cluster.url if cluster else f"nats://127.0.0.1:{self.port + 1}"

    def url(self, page):
        return f"http://127.0.0.1:{self.port}/{page}"

    def stop_broker(self):
        """Stops the broker that serve started (its own process, found by its configuration)."""
        config = os.path.join(self.run_dir, "nats", "nats.conf")
        found = subprocess.run(["pgrep", "-f", "nats-server -c " + config],
                               stdout=subprocess.PIPE, text=True).stdout.split()
        for pid in found:
            os.kill(int(pid), signal.SIGTERM)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and subprocess.run(
                ["pgrep", "-f", "nats-server -c " + config],
                stdout=subprocess.DEVNULL).returncode == 0:
            time.sleep(0.05)

    def start_broker(self):
        """Starts the broker again, with the same configuration and data."""
        self.restarted = subprocess.Popen(
            ["nats-server", "-c", os.path.join(self.run_dir, "nats", "nats.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        if self.restarted:
            self.restarted.terminate()
            self.restarted.wait(timeout=20)
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=20)
            self.process.stdout.close()
            self.process = None
        shutil.rmtree(self.run_dir, ignore_errors=True)


class Cluster:
    """Three nodes of packaging/nats/cluster-node.conf, n1-n3: their client ports from `port` on,
    then their cluster ports, then their WebSocket listeners; the rooms' stream on all three."""

    NAMES = ("n1", "n2", "n3")

    def __init__(self, port):
        self.dir = tempfile.mkdtemp(prefix="kuoppala-online-cluster-")
        self.clients = [port + i for i in range(3)]
        routes = [port + 3 + i for i in range(3)]
        self.ws = [port + 6 + i for i in range(3)]
        self.url = ",".join(f"nats://127.0.0.1:{p}" for p in self.clients)
        self.processes = {}
        for i, name in enumerate(self.NAMES):
            env = dict(os.environ, KUOPPALA_NODE_NAME=name,
                       KUOPPALA_NODE_PORT=str(self.clients[i]),
                       KUOPPALA_NODE_WS_PORT=str(self.ws[i]),
                       KUOPPALA_ROUTE_PORT=str(routes[i]),
                       KUOPPALA_NODE_STORE=os.path.join(self.dir, name),
                       **{f"KUOPPALA_ROUTE_{r + 1}": f"nats-route://127.0.0.1:{routes[r]}"
                          for r in range(3)})
            with open(os.path.join(self.dir, name + ".log"), "wb") as log:
                self.processes[name] = subprocess.Popen(
                    ["nats-server", "-c", os.path.join(ROOT, "packaging", "nats",
                                                       "cluster-node.conf")],
                    env=env, stdout=log, stderr=subprocess.STDOUT)

    def leader(self):
        """The node that leads the rooms' stream (made where missing), once one does."""
        return subprocess.run([os.path.join(BUILD, "tests", "online_web_fixture"), "leader",
                               self.url], check=True, stdout=subprocess.PIPE, text=True,
                              timeout=60).stdout.strip()

    def websockets(self, first=None):
        """The nodes' WebSocket addresses, `first`'s first."""
        order = sorted(range(3), key=lambda i: self.NAMES[i] != first)
        return [f"127.0.0.1:{self.ws[i]}" for i in order]

    def kill(self, name):
        """SIGKILL, as a crash would."""
        self.processes[name].kill()
        self.processes[name].wait()

    def close(self):
        for process in self.processes.values():
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=20)
        shutil.rmtree(self.dir, ignore_errors=True)


def room(browser, what):
    return browser.evaluate(f"kuoppalaPage.room.{what}")


def wait_owner(browser, seat, timeout=30):
    browser.wait_for(f"window.kuoppalaPage && kuoppalaPage.room && "
                     f"kuoppalaPage.room.owner === {seat} && kuoppalaPage.room.live === true",
                     timeout=timeout, what=f"seat {seat}'s moment")


def statistics_offered(browser):
    """The bytes of the tilasto.dat the page offers for download at the end."""
    return browser.evaluate("""(async () => {
        const link = document.getElementById('room-statistics-link');
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        return Array.from(bytes, (b) => String.fromCharCode(b)).join('');
    })()""").encode("latin-1")


def settled_picture(browser):
    """The page's picture once it stays the same for a moment (a ball at rest)."""
    picture = browser.canvas_rgb()
    for _ in range(30):
        browser.pump(0.3)
        previous, picture = picture, browser.canvas_rgb()
        if picture == previous:
            return picture
    raise TimeoutError("the picture keeps changing")


def wait_console(browser, text, count, timeout=30):
    """Waits until the page's console holds `count` lines with `text`."""
    deadline = time.monotonic() + timeout
    while sum(text in line for line in browser.console) < count:
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout} s for '{text}' {count} times; console: "
                               + " | ".join(browser.console[-10:]))
        browser.pump(0.05)


def standings_and_seat_1s_name(one):
    """Seat 1 ends the standings and gives its name."""
    wait_owner(one, 1)
    one.pump(4.0)
    one.enter()
    one.pump(1.0)
    one.type("Voittaja")
    one.enter()


def click_canvas(browser, x, y):
    """A left click on the picture's pixel (x, y), the picture shown at scale 1."""
    left, top = browser.evaluate(
        "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
        " return [r.left, r.top]; })()")
    browser.click(left + x + 0.5, top + y + 0.5)


class OnlineInThePage(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.served = Served()
        cls.fixture = tempfile.mkdtemp(prefix="kuoppala-online-files-")
        subprocess.run([os.path.join(BUILD, "tests", "online_web_fixture"), "files",
                        cls.fixture], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.served.close()
        shutil.rmtree(cls.fixture, ignore_errors=True)

    def setUp(self):
        self.browsers = []
        self.work = tempfile.mkdtemp(prefix="kuoppala-online-test-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def tearDown(self):
        # Where a failed run leaves the pages' pictures, when asked (KUOPPALA_TEST_SHOTS=DIR).
        shots = os.environ.get("KUOPPALA_TEST_SHOTS")
        for number, browser in enumerate(self.browsers, 1):
            if shots:
                browser.screenshot(os.path.join(shots, f"online-page{number}.png"))
                with open(os.path.join(shots, f"online-page{number}.txt"), "w") as f:
                    f.write("\n".join(browser.console))
            browser.close()

    def browser(self):
        browser = Browser(width=1200, height=720)
        browser.describe = DESCRIBE_PAGE
        self.browsers.append(browser)
        return browser

    def open(self, browser, query):
        browser.open(self.served.url("kuoppa.html?scale=1&" + query))

    def create_room(self, browser, seats=2, query=""):
        """Seat 1's page: the two-hole game's files uploaded to the browser's folder, then a
        room made for them (with the page's further `query`). Returns the room's links by seat
        (0: the spectators')."""
        self.open(browser, "args=%3F")  # the game's help: a page that only shows the files
        browser.evaluate("document.getElementById('files-toggle').click()")
        files = {}
        for name in sorted(os.listdir(self.fixture)):
            with open(os.path.join(self.fixture, name), "rb") as f:
                files[name] = f.read()
        self.assertIn("Tallennettu", upload(self, browser, files))
        self.open(browser, f"verkko={seats}&args=kaksi.dat&clock={CLOCK.replace(' ', '%20')}"
                           + query)
        browser.wait_for(f"Object.keys(kuoppalaPage.room.links).length === {seats + 1}",
                         timeout=20, what="the invite links")
        links = {int(k): v for k, v in room(browser, "links").items()}
        # The page's address is now seat 1's own link, for a reload.
        self.assertEqual(browser.evaluate("location.href"), links[1])
        return links

    def native_spectator(self, link):
        """kuoppaverkko watching headless, in its own folder; native_picture() shows its
        screen."""
        where = os.path.join(self.work, "native")
        os.makedirs(where)
        env = dict(os.environ, KUOPPALA_DEVICE="headless", KUOPPALA_VERKKO=self.served.broker,
                   KUOPPALA_INPUT=os.devnull,
                   KUOPPALA_SIGNAL_SHOT=os.path.join(where, "shot.png"))
        process = subprocess.Popen([os.path.join(BUILD, "dist", "kuoppaverkko"), "--liity", link],
                                   cwd=where, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process, where

    def ends_alike(self, pages, spectator, native_dir, links):
        """The end of the two-hole game: each page holds the last screen (the statistics) until
        its player presses a key. The native spectator ends by itself, every page with status
        0 and no mismatch said; all keep the same tilasto.dat (the game's two lines), the pages
        show the same picture, and each prints the screen the native spectator prints. Returns
        that picture, the screen's lines and the statistics."""
        out, err = spectator.communicate(timeout=60)
        self.assertEqual(spectator.returncode, 0, err)
        pictures = []
        for page in pages:
            page.pump(1.0)
            # A page behind the others (after a node's loss, a cluster may keep a reader
            # waiting for the stream for tens of seconds) gets its key once it shows the end.
            deadline = time.monotonic() + 90
            while (pictures and page.canvas_rgb() != pictures[0]
                   and time.monotonic() < deadline):
                page.pump(0.5)
            pictures.append(page.canvas_rgb())
            page.enter()
            page.wait_for("kuoppalaPage.state === 'ended'", timeout=30, what="the game's end")
        with open(os.path.join(native_dir, "verkko", links[0].split("huone=")[1], "katsoja",
                               "tilasto.dat"), "rb") as f:
            native_statistics = f.read()
        statistics = []
        for page in pages:
            self.assertEqual(page.evaluate("kuoppalaPage.status"), 0)
            self.assertEqual(page.evaluate("document.getElementById('room-message').textContent"
                                           ".includes('EROTUS')"), False)
            statistics.append(statistics_offered(page))
        self.assertEqual(statistics, [native_statistics] * len(pages))
        lines = native_statistics.decode("latin-1").split("\n")
        self.assertEqual([line[21:] + "\n" for line in lines[:2]], STATISTICS_TAILS)
        for picture in pictures[1:]:
            self.assertIsNone(differing_pixels(pictures[0], picture))
        native_screen = out.decode("utf-8").rstrip("\n").split("\n")
        self.assertIn("Toinen", out.decode("utf-8"))
        for page in pages:
            self.assertEqual(page.console[-len(native_screen):], native_screen)
        return pictures[0], native_screen, native_statistics

    def native_picture(self, process, where):
        """The native spectator's screen as it is now: the shot it writes when signalled."""
        shot = os.path.join(where, "shot.png")
        if os.path.exists(shot):
            os.remove(shot)
        process.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(shot):
                with open(shot, "rb") as f:
                    if f.read().endswith(b"IEND\xaeB`\x82"):  # written to its end
                        return read_indexed_png(shot)
            time.sleep(0.05)
        raise TimeoutError("no shot from the native spectator")

    def test_the_game_goes_on_after_the_broker_stops_and_starts_again(self):
        # A broker of this test's own, stopped while seat 1 aims and started again.
        served = self.served = Served(PORT + 10)
        self.addCleanup(served.close)
        one = self.browser()
        links = self.create_room(one, seats=1)
        spectator, native_dir = self.native_spectator(links[0])
        wait_owner(one, 1)
        one.pump(1.0)
        one.type(" ")
        one.pump(1.0)
        served.stop_broker()
        connection = "document.getElementById('room-connection').textContent"
        one.wait_for(f"{connection}.includes('katkesi')", timeout=20, what="the lost connection")
        served.start_broker()
        one.wait_for(f"{connection}.includes('Yhteydessä')", timeout=30, what="the connection")
        for wait in (1.0, 4.0, 1.0, 4.0):  # hole 1, the standings, hole 2, the standings
            one.pump(wait)
            one.enter()
        one.pump(1.5)
        one.type("Yksin")
        one.enter()
        out, err = spectator.communicate(timeout=90)
        self.assertEqual(spectator.returncode, 0, err)
        one.pump(1.0)
        one.enter()
        one.wait_for("kuoppalaPage.state === 'ended'", timeout=30, what="the game's end")
        with open(os.path.join(native_dir, "verkko", links[0].split("huone=")[1], "katsoja",
                               "tilasto.dat"), "rb") as f:
            native_statistics = f.read()
        self.assertIn(b"Yksin", native_statistics)
        self.assertEqual(statistics_offered(one), native_statistics)
        native_screen = out.decode("utf-8").rstrip("\n").split("\n")
        self.assertEqual(one.console[-len(native_screen):], native_screen)

    def test_seat_1_plays_an_absent_seat_on_a_cluster_that_loses_its_leader(self):
        # Three nodes behind the site as a host deploys them, the pages' /nats proxied to them
        # by nginx, which gives the first page's connection to the first node it lists: the
        # stream's leader, which dies mid-game under seat 1's page.
        cluster = Cluster(PORT + 21)
        self.addCleanup(cluster.close)
        leader = cluster.leader()
        served = self.served = Served(PORT + 20, cluster, first=leader)
        self.addCleanup(served.close)
        one = self.browser()
        # Seat 2 never comes: seat 1 plays its moments after half a second of silence.
        links = self.create_room(one, query="&hand_over_s=0.5")
        watcher = self.browser()
        watcher.open(links[0].replace("kuoppa.html?", "kuoppa.html?scale=1&"))
        watcher.wait_for("kuoppalaPage.room.seat === 0", timeout=20, what="watching")
        spectator, native_dir = self.native_spectator(links[0])
        handed_over = 0

        def seat_2s_moment():
            """Seat 2 is shown away; seat 1's page is told that it plays for it, and its
            keys count once its hand-over record is in the log."""
            nonlocal handed_over
            wait_owner(one, 2)
            self.assertEqual(one.evaluate(
                "document.querySelector('#room-seats li:nth-child(2)').dataset.state"), "a")
            handed_over += 1
            wait_console(one, "pelaaja 2 on poissa; paikka 1 pelaa", handed_over)
            self.assertIn("paikka 1 pelaa hänen vuoronsa",
                          one.evaluate("document.getElementById('room-message').textContent"))
            one.pump(0.5)

        wait_owner(one, 1)
        one.pump(1.0)
        one.type(" ")
        one.pump(1.0)
        one.enter()  # seat 1 holes REIKA1 in one
        seat_2s_moment()
        one.enter()  # and so does seat 2
        wait_owner(one, 1)
        one.pump(4.0)
        one.enter()
        # The stream's leader dies as hole 2 begins: seat 1's page loses its node, says so and
        # reaches another through the site.
        node = "kuoppalaOnline.broker.server()"
        self.assertEqual(one.evaluate(node), leader)
        cluster.kill(leader)
        wait_console(one, "yhteys välittäjään katkesi", 1)
        wait_console(one, "yhteys välittäjään palasi", 1)
        self.assertNotIn(one.evaluate(node), ("", leader))
        one.pump(1.0)
        for _ in range(4):
            one.type("s")
        one.enter()
        one.pump(0.5)
        for _ in range(4):
            one.type("w")
        one.enter()
        seat_2s_moment()
        one.enter()
        standings_and_seat_1s_name(one)
        seat_2s_moment()
        one.type("Toinen")
        one.enter()

        self.ends_alike((one, watcher), spectator, native_dir, links)

    def test_two_pages_and_a_native_spectator_play_a_game_and_end_identical(self):
        one, two = self.browser(), self.browser()
        links = self.create_room(one)
        two.open(links[2].replace("kuoppa.html?", "kuoppa.html?scale=1&"))
        two.wait_for("kuoppalaPage.room.seat === 2", timeout=20, what="seat 2 taken")
        spectator, native_dir = self.native_spectator(links[0])

        # Hole 1: seat 1 ends the title and holes in one with the keys; seat 2 with the mouse
        # (a press on the course strikes).
        wait_owner(one, 1)
        one.pump(1.0)
        one.type(" ")
        one.pump(1.0)
        one.enter()
        wait_owner(two, 2)
        two.pump(1.0)
        click_canvas(two, 400, 200)
        # The standings: seat 1 goes on. A spectator's page comes after the first hole.
        wait_owner(one, 1)
        late = self.browser()
        late.open(links[0].replace("kuoppa.html?", "kuoppa.html?scale=1&"))
        late.wait_for("kuoppalaPage.room.seat === 0", timeout=20, what="watching")
        one.pump(4.0)
        one.enter()
        # Hole 2: seat 2's keys in seat 1's turn count for nothing (its Enter would strike at
        # the power that holes in one); seat 1 strikes softly, then again.
        one.pump(1.0)
        for key in ("w", "a"):
            two.type(key)
        two.enter()
        # ... and so does an Enter of seat 2 written straight to the broker, signed with its
        # own key and numbered as its next record.
        room_id = links[0].split("huone=")[1]
        seed = two.evaluate(f"localStorage.getItem('kuoppala-avain-{room_id}-2')").strip()
        subprocess.run([os.path.join(BUILD, "tests", "online_web_fixture"), "out-of-turn",
                        self.served.broker, room_id, "2", seed], check=True)
        two.pump(1.0)
        for _ in range(4):
            one.type("s")
        one.enter()
        # Once the ball has stopped, the course is the same picture, pixel for pixel, in seat
        # 1's page, in the spectator's page and in the native spectator. (Seat 2's page shows
        # its own mouse pointer over it. The game's last screen, the statistics, is the
        # character screen, which a page shows in nine-pixel cells smoothed to its canvas: it
        # is compared as text below.)
        course = settled_picture(one)
        for picture in (late.canvas_rgb(), self.native_picture(spectator, native_dir)):
            self.assertIsNone(differing_pixels(course, picture))
        for _ in range(4):
            one.type("w")
        one.enter()
        # Seat 2's page reloads and rejoins its seat.
        two.evaluate("window.reloaded = true")
        two.page("Page.reload")
        two.wait_for("!window.reloaded && window.kuoppalaPage && kuoppalaPage.room &&"
                     " kuoppalaPage.room.seat === 2", timeout=30, what="seat 2 rejoined")
        wait_owner(two, 2, timeout=60)
        two.pump(1.5)
        two.enter()
        # The standings, then each player's name.
        standings_and_seat_1s_name(one)
        wait_owner(two, 2)
        two.pump(1.0)
        two.type("Toinen")
        two.enter()

        picture, native_screen, native_statistics = self.ends_alike(
            (one, two, late), spectator, native_dir, links)

        # The spectators' link of the finished room replays the game to the same end.
        one.open(links[0].replace("kuoppa.html?", "kuoppa.html?scale=1&"))
        one.wait_for("kuoppalaPage.room.seat === 0", timeout=20, what="watching")
        deadline = time.monotonic() + 30
        while one.canvas_rgb() != picture and time.monotonic() < deadline:
            one.pump(0.5)
        self.assertIsNone(differing_pixels(one.canvas_rgb(), picture))
        one.enter()
        one.wait_for("kuoppalaPage.state === 'ended'", timeout=30, what="the replay's end")
        self.assertEqual(one.console[-len(native_screen):], native_screen)
        self.assertEqual(statistics_offered(one), native_statistics)


    def test_bad_links_rooms_seats_and_brokers_get_a_clear_answer(self):
        other_build = subprocess.run(
            [os.path.join(BUILD, "tests", "online_web_fixture"), "other-build",
             self.served.broker], check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
        one, two, third = self.browser(), self.browser(), self.browser()
        links = self.create_room(one)
        # Seat 2's page on a slow device (its processor at a fiftieth) still takes its seat,
        # though seat 1's page writes the log many times a second meanwhile.
        two.open(links[2])
        two.page("Emulation.setCPUThrottlingRate", rate=50)
        two.wait_for("kuoppalaPage.room.seat === 2", timeout=120, what="seat 2 taken")
        two.page("Emulation.setCPUThrottlingRate", rate=1)
        # The seat's link opened elsewhere: the seat is taken, the page watches instead.
        third.open(links[2])
        third.wait_for("kuoppalaPage.room.seat === 0", timeout=20, what="watching")
        self.assertIn("on jo varattu",
                      third.evaluate("document.getElementById('room-message').textContent"))
        third.wait_for("kuoppalaPage.room.live === true", timeout=20, what="the live game")

        down = ServedSite(SITE, PORT + 3)  # the site without its broker
        self.addCleanup(down.close)
        cases = [
            (self.served.url("kuoppa.html?huone=123"), "virheellinen linkki"),
            (self.served.url("kuoppa.html?huone=" + "0" * 32), "ei ole"),
            (self.served.url("kuoppa.html?huone=" + other_build), "eri versio"),
            (down.url(links[0].split("/")[-1]), "ei saada yhteyttä"),
        ]
        for link, answer in cases:
            with self.subTest(link=link):
                third.open(link)
                third.wait_for("kuoppalaPage.state === 'ended'", timeout=20, what="the answer")
                self.assertIn(answer,
                              third.evaluate("document.getElementById('ended-text').textContent"))
                self.assertEqual(third.evaluate("kuoppalaPage.status"), 2)
        # Whoever reaches the site reaches its broker, but may not remove the rooms' stream.
        self.assertEqual(subprocess.run([os.path.join(BUILD, "tests", "online_web_fixture"),
                                         "delete-stream", self.served.broker]).returncode, 0)
        # The real room is none the worse: seat 1 still has its moment.
        self.assertEqual(room(one, "owner"), 1)
        self.assertEqual(one.evaluate("kuoppalaPage.state"), "running")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: online_web_test.py SITE_DIR NATIVE_BUILD_DIR")
    SITE, BUILD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    result = unittest.main(argv=[sys.argv[0], *sys.argv[3:]], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
