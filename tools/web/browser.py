# SPDX-License-Identifier: GPL-2.0-or-later
"""Headless Chromium driven over the DevTools protocol on a pipe, with real key and mouse
events, and the site served on 127.0.0.1 from this process. Only Python's standard library."""

import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import threading
import time
import functools
import http.server
import urllib.request


def find_chromium():
    for name in (os.environ.get("KUOPPALA_CHROMIUM"), "chromium", "chromium-browser",
                 "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no chromium on PATH (set KUOPPALA_CHROMIUM)")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Site:
    """The site folder served on a loopback port until close(): the one given, else the one
    that KUOPPALA_WEB_TEST_PORT names (on a machine where ports are shared out), else a free
    one."""

    def __init__(self, folder, port=0):
        handler = functools.partial(QuietHandler, directory=folder)
        port = port or int(os.environ.get("KUOPPALA_WEB_TEST_PORT", "0"))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, page):
        return f"http://127.0.0.1:{self.port}/{page}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# For the benchmarks: every present of SDL's software renderer is one putImageData on the
# canvas, noted in window.kuoppalaPresents (a page script, added before the page loads).
PRESENT_PROBE = """
  window.kuoppalaPresents = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    window.kuoppalaPresents.push(performance.now());
    return result;
  };
"""


class ServedSite:
    """The site served by the real `serve` (tools/web/serve.sh, nginx) on `port`, which can be
    stopped and started again."""

    def __init__(self, folder, port):
        self.folder, self.port = folder, port
        self.run_dir = tempfile.mkdtemp(prefix="kuoppala-serve-")
        self.process = None
        self.start()

    def start(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                              "web", "serve.sh")
        self.process = subprocess.Popen([script, self.folder, str(self.port), self.run_dir],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        line = self.process.stdout.readline()
        if "served at" not in line:
            self.process.wait(timeout=10)
            raise RuntimeError("serve did not start: " + line + self.process.stdout.read())
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen(self.url("index.html"), timeout=1):
                    return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("serve does not answer")

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process.stdout.close()
            self.process = None

    def url(self, page):
        return f"http://127.0.0.1:{self.port}/{page}"

    def close(self):
        self.stop()
        shutil.rmtree(self.run_dir, ignore_errors=True)


class Browser:
    """One headless Chromium with one page; its storage lives in a folder of its own, so a
    second Browser on the same profile folder sees what the first one kept."""

    def __init__(self, profile=None, width=900, height=760):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="kuoppala-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [find_chromium(), "--headless=new", "--remote-debugging-pipe",
                f"--user-data-dir={self.profile}", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-quic", "--mute-audio",
                "--autoplay-policy=no-user-gesture-required",
                f"--window-size={width},{height}", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def child_pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=child_pipes,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.console = []
        # A JavaScript expression whose value a timed-out wait_for reports: what the page shows.
        self.describe = None
        self.session = None
        self.new_tab()

    def new_tab(self):
        """Opens another tab of this browser and makes it the one the calls go to; returns it
        for use()."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.page("Page.enable")
        self.page("Runtime.enable")
        # Each tab behaves as the one in front, so that none is throttled as hidden.
        self.page("Emulation.setFocusEmulationEnabled", enabled=True)
        return self.session

    def use(self, tab):
        self.session = tab
        self.page("Page.bringToFront")

    # ---- the protocol

    def _read_message(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from chromium")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise RuntimeError("chromium closed its pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, timeout=30, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message(timeout)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self._note_event(reply)

    def _note_event(self, event):
        if event.get("method") == "Runtime.consoleAPICalled":
            args = event["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                         for a in args))
        elif event.get("method") == "Runtime.exceptionThrown":
            details = event["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        self.events.append(event)

    def page(self, method, timeout=30, **params):
        return self.call(method, session=self.session, timeout=timeout, **params)

    def evaluate(self, expression, timeout=30):
        result = self.page("Runtime.evaluate", timeout=timeout, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def pump(self, seconds):
        """Lets the page run for `seconds`, collecting its events."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            try:
                self._note_event(self._read_message(left))
            except TimeoutError:
                return

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            self.pump(0.05)
        state = ""
        if self.describe:
            try:
                state = "; page: " + str(self.evaluate(self.describe, timeout=5))
            except Exception as error:  # the page itself may be what hangs
                state = f"; page not described ({error})"
        raise TimeoutError(f"waited {timeout} s for {what or expression}{state}; console: "
                           + " | ".join(self.console[-10:]))

    # ---- the page

    def open(self, url):
        self.page("Page.navigate", url=url)
        self.wait_for("window.kuoppalaPage && window.kuoppalaPage.state !== 'loading'",
                      timeout=60, what="the program to start")

    def key(self, key, code=None, text=None, key_code=None, modifiers=0, location=0):
        code = code or key
        params = {"key": key, "code": code, "modifiers": modifiers, "location": location,
                  "windowsVirtualKeyCode": key_code or 0, "nativeVirtualKeyCode": key_code or 0}
        if text is not None:
            self.page("Input.dispatchKeyEvent", type="keyDown", text=text,
                      unmodifiedText=text, **params)
        else:
            self.page("Input.dispatchKeyEvent", type="rawKeyDown", **params)
        self.pump(0.03)
        self.page("Input.dispatchKeyEvent", type="keyUp", **params)
        self.pump(0.03)

    def type(self, text):
        for ch in text:
            if ch.isdigit():
                self.key(ch, "Digit" + ch, ch, ord(ch))
            elif ch.isalpha() and ch.isascii():
                self.key(ch, "Key" + ch.upper(), ch, ord(ch.upper()))
            elif ch == " ":
                self.key(" ", "Space", " ", 32)
            else:
                self.key(ch, "", ch, 0)

    def keypad(self, digit, num_lock):
        """A key of the numeric keypad as a keyboard sends it with Num Lock on or off."""
        off = {0: ("Insert", 45), 1: ("End", 35), 2: ("ArrowDown", 40), 3: ("PageDown", 34),
               4: ("ArrowLeft", 37), 5: ("Clear", 12), 6: ("ArrowRight", 39), 7: ("Home", 36),
               8: ("ArrowUp", 38), 9: ("PageUp", 33)}
        if num_lock:
            self.key(str(digit), f"Numpad{digit}", str(digit), 96 + digit, location=3)
        else:
            self.key(off[digit][0], f"Numpad{digit}", None, off[digit][1], location=3)

    def enter(self):
        self.key("Enter", "Enter", "\r", 13)

    def escape(self):
        self.key("Escape", "Escape", None, 27)

    def arrow(self, direction, count=1):
        codes = {"Left": 37, "Up": 38, "Right": 39, "Down": 40}
        for _ in range(count):
            self.key("Arrow" + direction, "Arrow" + direction, None, codes[direction])

    def click(self, x, y, button="left"):
        """A press and release at page coordinates (CSS pixels)."""
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            params = {"type": kind, "x": x, "y": y}
            if kind != "mouseMoved":
                params.update(button=button, clickCount=1)
            self.page("Input.dispatchMouseEvent", **params)
            self.pump(0.03)

    def choose_files(self, selector, paths):
        """Chooses files in the page's file input, as the user's file dialog would."""
        document = self.page("DOM.getDocument")["root"]["nodeId"]
        node = self.page("DOM.querySelector", nodeId=document, selector=selector)["nodeId"]
        self.page("DOM.setFileInputFiles", nodeId=node, files=paths)

    # ---- a phone: its viewport and touch only

    def emulate_phone(self, width, height, scale=2):
        """A touch-only device of `width` x `height` CSS pixels (landscape when wider)."""
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=True,
                  screenOrientation={"type": "landscapePrimary" if width > height
                                     else "portraitPrimary", "angle": 90 if width > height else 0})
        self.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.page("Emulation.setEmitTouchEventsForMouse", enabled=True, configuration="mobile")

    def touch(self, x, y, hold=0.05):
        """A finger down at page coordinates (CSS pixels), held `hold` seconds, lifted."""
        point = [{"x": x, "y": y, "id": 1}]
        self.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.pump(hold)
        self.page("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        self.pump(0.15)

    def centre(self, selector):
        """The centre of the first element matching `selector`, in CSS pixels, or None."""
        return self.evaluate(f"""(() => {{
            const e = document.querySelector({json.dumps(selector)});
            if (!e || !e.getClientRects().length) return null;
            const r = e.getBoundingClientRect();
            return [r.x + r.width / 2, r.y + r.height / 2]; }})()""")

    def touch_key(self, key, hold=0.05):
        """A touch on the on-screen key that sends `key`."""
        where = self.centre(f'#keys button[data-key="{key}"]')
        if where is None:
            raise RuntimeError(f"no on-screen key {key}; shown: " + str(self.evaluate(
                "[...document.querySelectorAll('#keys button[data-key]')]"
                ".map((b) => b.dataset.key)")))
        self.touch(*where, hold=hold)

    def canvas_rgb(self, canvas_id="canvas"):
        """A canvas' own pixels (the program's unless named), width, height and RGB bytes."""
        value = self.evaluate(f"""(() => {{
            const c = document.getElementById({canvas_id!r});
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 4)
                s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
            return [c.width, c.height, btoa(s)];
        }})()""")
        return value[0], value[1], base64.b64decode(value[2])

    def screenshot(self, path):
        data = self.page("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
