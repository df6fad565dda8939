#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The page's broker client (the site's online.js: web/online.js over @nats-io/nats-core) on
its own, in headless Chromium, through `serve`'s broker (tools/web/serve_online.sh: nginx and
nats-server with the site's permissions), as src/online/broker_browser.cpp calls it:

  online_client_test.py SITE_DIR

The JetStream it speaks over core NATS: the rooms' stream made once, the log's writes under
the expected last sequence (a stale one refused), the hash subject's, the last log record's
sequence, a room read from its first record in the stream's order and live, read again from a
sequence, a room larger than the broker sends unasked (its flow control answered), and the
ordered consumer made again after the broker was stopped and started again."""

import json
import os
import shutil
import socket
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
from browser import Browser  # noqa: E402
import online_web_test as online  # noqa: E402

SITE = None
PORT = int(os.environ.get("KUOPPALA_ONLINE_CLIENT_TEST_PORT", "18880"))  # the broker: the next two

PAGE = """<!doctype html>
<meta charset="utf-8">
<title>online.js</title>
<script src="online.js"></script>
<script>
  // The page's side of broker_browser.cpp: the next message, waited for at most `ms` (a wait
  // ends early at a change of the connection too).
  const broker = kuoppalaOnline.broker;
  const text = (bytes) => new TextDecoder().decode(bytes);
  const bytes = (s) => new TextEncoder().encode(s);
  async function next(ms) {
    const until = performance.now() + ms;
    while (broker.nextLength() < 0) {
      if (performance.now() >= until) return null;
      await broker.waitMessage(until - performance.now());
    }
    const m = broker.take();
    return { text: text(m.data), length: m.data.length, first: m.data[0],
             last: m.data[m.data.length - 1], seq: m.seq, onLog: m.onLog };
  }
  async function nextMessages(count, ms) {
    const got = [];
    while (got.length < count) {
      const m = await next(ms);
      if (!m) break;
      got.push(m);
    }
    return got;
  }
  const limits = { maxBytes: 128 * 1024, maxPerSubject: 200000, maxAgeS: 7 * 24 * 3600 };
  const room = () => Array.from(crypto.getRandomValues(new Uint8Array(16)),
                                (b) => b.toString(16).padStart(2, '0')).join('');
</script>
"""


def stream_info(port):
    """The rooms' stream's info, asked of the broker in NATS's own text protocol."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        reader = s.makefile("rb")
        reader.readline()  # INFO
        s.sendall(b'CONNECT {"verbose":false}\r\nSUB _INBOX.probe 1\r\n'
                  b"PUB $JS.API.STREAM.INFO.KUOPPALA_ROOMS _INBOX.probe 0\r\n\r\n")
        while True:
            line = reader.readline().decode()
            if line.startswith("MSG"):
                return json.loads(reader.read(int(line.split()[-1]) + 2))
            if line.startswith("PING"):
                s.sendall(b"PONG\r\n")


class OnlineClient(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        # A site of one page and the built client, served with the broker as `serve` does.
        cls.site = tempfile.mkdtemp(prefix="kuoppala-online-client-")
        shutil.copy(os.path.join(SITE, "online.js"), cls.site)
        with open(os.path.join(cls.site, "index.html"), "w", encoding="utf-8") as f:
            f.write(PAGE)
        online.SITE = cls.site
        cls.served = online.Served(PORT)

    @classmethod
    def tearDownClass(cls):
        cls.served.close()
        shutil.rmtree(cls.site, ignore_errors=True)

    def setUp(self):
        self.page = Browser()
        self.addCleanup(self.page.close)
        self.page.page("Page.navigate", url=self.served.url("index.html"))
        self.page.wait_for("window.kuoppalaOnline !== undefined && typeof next === 'function'",
                           what="the page")
        url = f"ws://127.0.0.1:{self.served.port}/nats"
        self.assertTrue(self.page.evaluate(f"broker.connect('{url}')"),
                        self.page.evaluate("broker.lastError"))
        self.assertTrue(self.page.evaluate("broker.ensureStream(limits)"),
                        self.page.evaluate("broker.lastError"))

    def run_js(self, body, timeout=60):
        return self.page.evaluate(f"(async () => {{ {body} }})()", timeout=timeout)

    def test_the_log_is_written_in_one_order_and_read_back(self):
        result = self.run_js("""
            const r = room(), out = {};
            out.ensuredAgain = await broker.ensureStream(limits);
            out.emptyLast = await broker.lastLogSeq(r);
            const first = await broker.publishLog(r, bytes('eka'), 0, 2000);
            out.staleFirst = (await broker.publishLog(r, bytes('toinen?'), 0, 2000)).status;
            const second = await broker.publishLog(r, bytes('toinen'), first.seq, 2000);
            out.stale = (await broker.publishLog(r, bytes('vanha'), first.seq, 2000)).status;
            out.hash = await broker.publish('kuoppala.room.' + r + '.hash', bytes('tiiviste'));
            out.statuses = [first.status, second.status];
            out.seqs = [first.seq, second.seq];
            out.last = await broker.lastLogSeq(r);
            out.followed = await broker.follow(r);
            out.history = await nextMessages(3, 5000);
            const third = await broker.publishLog(r, bytes('kolmas'), second.seq, 2000);
            out.third = third;
            out.live = await next(5000);
            out.nothingMore = await next(300);
            out.readAgain = await broker.readAgainFrom(second.seq);
            out.again = await nextMessages(3, 5000);
            out.connected = broker.connected();
            return out;""")
        self.assertTrue(result["ensuredAgain"])
        self.assertEqual(result["emptyLast"], 0)
        self.assertEqual(result["statuses"], [0, 0])
        first, second = result["seqs"]
        self.assertGreater(second, first)
        self.assertEqual(result["staleFirst"], 1)  # the log was not empty: someone wrote first
        self.assertEqual(result["stale"], 1)
        self.assertTrue(result["hash"])
        self.assertEqual(result["last"], second)  # the log's, not the hash subject's
        self.assertTrue(result["followed"])
        self.assertEqual([(m["text"], m["seq"], m["onLog"]) for m in result["history"]],
                         [("eka", first, True), ("toinen", second, True),
                          ("tiiviste", second + 1, False)])
        self.assertEqual(result["third"]["status"], 0)
        third = result["third"]["seq"]
        self.assertEqual((result["live"]["text"], result["live"]["seq"]), ("kolmas", third))
        self.assertIsNone(result["nothingMore"])
        self.assertTrue(result["readAgain"])
        self.assertEqual([m["text"] for m in result["again"]], ["toinen", "tiiviste", "kolmas"])
        self.assertTrue(result["connected"])
        # Caught up, the reader follows the stream's live copies: no consumer stays behind.
        info = stream_info(self.served.port + 1)
        self.assertEqual(info["config"].get("republish", {}).get("dest"), "kuoppala.live.>")
        deadline = time.monotonic() + 5
        while info["state"]["consumer_count"] and time.monotonic() < deadline:
            time.sleep(0.1)
            info = stream_info(self.served.port + 1)
        self.assertEqual(info["state"]["consumer_count"], 0)

    def test_a_room_larger_than_the_broker_sends_unasked_is_read_whole(self):
        # 60 records of 100 KB: the consumer's flow control asks for answers on the way.
        count = 60
        result = self.run_js(f"""
            const r = room();
            let seq = 0;
            for (let i = 0; i < {count}; ++i) {{
              const data = new Uint8Array(100 * 1024).fill(65 + i % 26);
              const written = await broker.publishLog(r, data, seq, 5000);
              if (written.status !== 0) return 'write ' + i + ': ' + broker.lastError;
              seq = written.seq;
            }}
            const started = performance.now();
            await broker.follow(r);
            const got = [];
            for (let i = 0; i < {count}; ++i) {{
              const m = await next(15000);
              if (!m) break;
              got.push([m.length, m.first, m.last, m.seq]);
            }}
            return {{ got, last: seq, ms: performance.now() - started }};""", timeout=120)
        self.assertIsInstance(result, dict, result)
        got = result["got"]
        self.assertEqual(len(got), count)
        for i, (length, first, last, _) in enumerate(got):
            self.assertEqual((length, first, last), (100 * 1024, 65 + i % 26, 65 + i % 26))
        seqs = [m[3] for m in got]
        self.assertEqual(seqs, sorted(seqs))
        self.assertEqual(seqs[-1], result["last"])
        print(f"\n{count} records of 100 KB read in {result['ms']:.0f} ms", file=sys.stderr)

    def test_the_room_is_read_on_after_the_broker_stops_and_starts_again(self):
        result = self.run_js("""
            window.r = room();
            const first = await broker.publishLog(r, bytes('ennen'), 0, 2000);
            window.seq = first.seq;
            await broker.follow(r);
            return (await next(5000)).text;""")
        self.assertEqual(result, "ennen")
        self.served.stop_broker()
        self.page.wait_for("!broker.connected()", timeout=20, what="the lost connection")
        self.served.start_broker()
        self.page.wait_for("broker.connected()", timeout=30, what="the connection again")
        # The restarted broker has its stream on file, not the consumer it kept in memory: a
        # record written now comes only through a consumer made again.
        deadline = time.monotonic() + 30
        written = None
        while time.monotonic() < deadline:
            written = self.run_js(
                "return await broker.publishLog(r, bytes('jälkeen'), seq, 2000);")
            if written["status"] == 0:
                break
            time.sleep(0.25)
        self.assertEqual(written["status"], 0, self.page.evaluate("broker.lastError"))
        # Well before the page's own look at the stream (keepFollowing, which is not called here)
        # or two missed heartbeats would make one.
        result = self.run_js("const m = await next(8000); return m && [m.text, m.seq];")
        self.assertEqual(result, ["jälkeen", written["seq"]])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: online_client_test.py SITE_DIR")
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
